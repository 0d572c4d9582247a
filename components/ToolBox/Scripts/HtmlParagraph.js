// Inserts a paragraph of text.
zvPage.InsertHTML("<p>Text</p>\n");
