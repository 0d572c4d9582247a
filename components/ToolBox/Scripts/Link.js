// Inserts a Link to another page.
zvPage.InsertComponent("Link", "", "<a zvid=\"{id}\" href=\"#\">{name}</a>");
