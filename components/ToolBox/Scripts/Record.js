// Inserts a Record: a form that shows and edits one database row.
zvPage.InsertComponent("Record", "",
    "<form zvid=\"{id}\" name=\"{name}\" method=\"post\">\n" +
    "  <table class=\"zvRecord\" border=\"1\">\n" +
    "    <tr><th colspan=\"2\">{name}</th></tr>\n" +
    "  </table>\n" +
    "</form>\n");
