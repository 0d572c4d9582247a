// Inserts a Button that submits its form.
zvPage.InsertComponent("Button", "", "<input zvid=\"{id}\" type=\"submit\" name=\"{name}\" value=\"{name}\">");
