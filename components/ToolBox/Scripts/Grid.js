// Inserts a Grid: a table of database rows. Its data source is set in the properties window.
zvPage.InsertComponent("Grid", "",
    "<table zvid=\"{id}\" class=\"zvGrid\" border=\"1\">\n" +
    "  <tr><th>{name}</th></tr>\n" +
    "  <tr><td>&nbsp;</td></tr>\n" +
    "</table>\n");
