// Inserts a Label: a text from a field or an expression.
zvPage.InsertComponent("Label", "", "<span zvid=\"{id}\">{name}</span>");
