// Inserts a Panel: a container whose contents can be shown or hidden as one.
zvPage.InsertComponent("Panel", "", "<div zvid=\"{id}\" class=\"zvPanel\"></div>\n");
