// Inserts a Check Box: a yes or no input.
zvPage.InsertComponent("CheckBox", "", "<input zvid=\"{id}\" type=\"checkbox\" name=\"{name}\" value=\"1\">");
