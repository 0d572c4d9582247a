// Inserts a horizontal line.
zvPage.InsertHTML("<hr>\n");
