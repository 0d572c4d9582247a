// Inserts a plain HTML table of two rows and two columns.
zvPage.InsertHTML("<table border=\"1\">\n  <tr><td>&nbsp;</td><td>&nbsp;</td></tr>\n  <tr><td>&nbsp;</td><td>&nbsp;</td></tr>\n</table>\n");
