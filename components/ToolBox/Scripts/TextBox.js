// Inserts a Text Box: a one-line input.
zvPage.InsertComponent("TextBox", "", "<input zvid=\"{id}\" type=\"text\" name=\"{name}\">");
