// Inserts a Text Area: a multi-line input.
zvPage.InsertComponent("TextArea", "", "<textarea zvid=\"{id}\" name=\"{name}\" rows=\"4\" cols=\"40\"></textarea>");
