// Inserts a plain HTML form.
zvPage.InsertHTML("<form method=\"post\" action=\"\">\n</form>\n");
