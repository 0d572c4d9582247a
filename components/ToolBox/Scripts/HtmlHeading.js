// Inserts a heading.
zvPage.InsertHTML("<h2>Heading</h2>\n");
