// Inserts an Image from a file or a field.
zvPage.InsertComponent("Image", "", "<img zvid=\"{id}\" src=\"\" alt=\"{name}\">");
