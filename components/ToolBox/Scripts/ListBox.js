// Inserts a List Box: a list of choices, from a table or fixed values.
zvPage.InsertComponent("ListBox", "", "<select zvid=\"{id}\" name=\"{name}\"></select>");
