// Inserts a Hidden value of a form.
zvPage.InsertComponent("Hidden", "", "<input zvid=\"{id}\" type=\"hidden\" name=\"{name}\" value=\"\">");
