// The server as clients meet it: every class by its ProgIDs, and the shipped
// components folder read whole through the creatable classes.

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/xml/xmldom.h"
#include "schematest.h"

namespace fs = std::filesystem;

namespace zv::schema::test {

namespace {

// Reads the real components folder under the build root. Private hives hide any configured folder,
// so the options store falls back to this one.
class Shipped : public ::testing::Test {
protected:
    // With no configured folder the options store answers the installation's.
    fs::path components() const { return zv::test::buildRoot() / "Components"; }

    // Returns the stems of .xml files directly in folder, without recursing, sorted so test output
    // is in a stable order.
    std::vector<std::string> filesIn(const fs::path& folder) const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && e.path().extension() == ".xml") out.push_back(e.path().stem().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> definitionNames() const
    {
        std::vector<std::string> out = filesIn(components());
        // TypeLib.xml holds only shared lists and is not a component definition.
        std::erase(out, "TypeLib");
        return out;
    }

    zv::test::PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
};

// Both the plain and the ".1" ProgID must map to the class's CLSID. Only the three top-level
// classes are creatable, both directly and from pages.
TEST_F(Shipped, ProgIdsNameTheClasses)
{
    struct Case {
        const char* className;
        CLSID clsid;
        bool creatable;
    } cases[] = {
        {"SchemaComponent", CLSID_SchemaComponent, true},
        {"SchemaAction", CLSID_SchemaAction, true},
        {"SchemaTemplate", CLSID_SchemaTemplate, true},
        {"SchemaCollection", CLSID_SchemaCollection, false},
        {"SchemaCollectionObject", CLSID_SchemaCollectionObject, false},
        {"SchemaProperty", CLSID_SchemaProperty, false},
        {"SchemaElements", CLSID_SchemaElements, false},
        {"SchemaElement", CLSID_SchemaElement, false},
        {"SchemaEvent", CLSID_SchemaEvent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        for (const std::string& progid :
             {std::string("ZVSchema.") + c.className, std::string("ZVSchema.") + c.className + ".1"}) {
            CLSID clsid{};
            EXPECT_EQ(CLSIDFromProgID(std::string_view(progid), &clsid), S_OK) << progid;
            EXPECT_EQ(clsid, c.clsid) << progid;
        }
        ComPtr<IUnknown> object;
        HRESULT hr = zv::createInstance(c.clsid, &object);
        // On a mismatch the HRESULT is printed in hex.
        EXPECT_EQ(SUCCEEDED(hr), c.creatable) << std::hex << hr;
        EXPECT_EQ(zv::isCreatableFromPages(c.clsid), c.creatable);
    }
}

// List("Language") is answered before any Initialize call. Captions are the names; language codes
// are the values.
TEST_F(Shipped, CodeLanguages)
{
    ComPtr<IDispatch> c;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
    Variant langs = zv::disp::get(c.get(), u"List", {Variant("Language")});
    ASSERT_EQ(langs.vt(), VT_DISPATCH);
    ComPtr<ISchemaElements> l = ComPtr<IDispatch>(langs.pdispVal()).as<ISchemaElements>();
    EXPECT_EQ(names(l.get()), (Strings{"ASP (VBScript)", "PHP"}));
    EXPECT_EQ(values(l.get()), (Strings{"VBS", "PHP"}));
}

// Every list source a property names is a list of its definition, a shared
// list, or one of the named sources the properties window fills itself.
void checkListSources(ISchemaObject* definition, const std::string& where)
{
    // These sources are filled by the properties window itself, so they need no list in the
    // definition.
    static const std::set<std::string> named = {"ZVDatabasesList", "ZVConnections", "ZVDataSource",   "ZVDataField",
                                                "ZVAllFields",     "ZVLookupField", "ZVChildrenList", "ZVTopLevelList",
                                                "ZVSiblingsList",  "ZVParentsList", "ZVActionsList",  "XPathQuery",
                                                "ZVSiteLanguage",  "Language"};
    ComPtr<ISchemaElements> props = propertiesOf(definition);
    for (LONG i = 1; i <= countOf(props.get()); ++i) {
        Variant item;
        ASSERT_EQ(props->get_Item(i, &item), S_OK);
        ComPtr<ISchemaProperty> p = ComPtr<IDispatch>(item.pdispVal()).as<ISchemaProperty>();
        const std::string name = text(p.get(), &ISchemaProperty::get_Name);
        // Every property must have a non-empty caption, whatever its source.
        EXPECT_FALSE(text(p.get(), &ISchemaProperty::get_Caption).empty()) << where << "." << name;
        const std::string source = text(p.get(), &ISchemaProperty::get_Source);
        // An empty source means the property has no list to check.
        if (source.empty() || named.count(source)) continue;
        ComPtr<ISchemaElements> l = list(definition, source);
        // A list that exists but holds no items counts as a failure here.
        EXPECT_TRUE(l && countOf(l.get()) > 0) << where << "." << name << ": no list " << source;
    }
}

TEST_F(Shipped, EveryDefinitionReadsInEveryLanguage)
{
    const std::vector<std::string> definitions = definitionNames();
    const std::set<std::string> known(definitions.begin(), definitions.end());
    // These definitions must always be present, whatever else the folder holds.
    for (const char* required : {"Site", "Page", "Grid", "Record", "Label", "TextBox", "ListBox", "Link", "Column"})
        EXPECT_TRUE(known.count(required)) << required;

    for (const std::string& name : definitions) {
        for (const char* lang : {"PHP", "VBS"}) {
            SCOPED_TRACE(name + " in " + lang);
            ComPtr<ISchemaComponent> c;
            ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
            // Initialize must succeed in both languages. On failure, the Name read so far is
            // printed.
            ASSERT_EQ(c->Initialize(Bstr(name), Bstr(lang)), S_OK) << nameOf(c.get());
            EXPECT_EQ(nameOf(c.get()), name);
            // Every definition must declare a component type that is recognized.
            const ComponentType type = value(c.get(), &ISchemaComponent::get_Type);
            EXPECT_NE(type, zvComponentType_NotDefined);
            checkListSources(c.get(), name);

            // Every collection named is read, from a definition file that exists.
            ComPtr<ISchemaElements> collections = collectionsOf(c.get());
            for (const std::string& collectionName : names(collections.get())) {
                ComPtr<ISchemaCollection> coll = collection(c.get(), collectionName);
                ASSERT_TRUE(coll) << collectionName;
                ComPtr<ISchemaCollectionObject> object = objectOf(coll.get());
                // The object's name comes from its file's root name attribute, so it must match
                // the stem of some definition file.
                EXPECT_TRUE(known.count(nameOf(object.get()))) << collectionName;
                // Each collection object must contribute at least one property.
                EXPECT_GT(countOf(propertiesOf(object.get()).get()), 0) << collectionName;
                checkListSources(object.get(), name + "." + collectionName);
            }
            // Actions name action files; compatibility lists name components.
            ComPtr<ISchemaElements> actions;
            ASSERT_EQ(c->get_actions(actions.put()), S_OK);
            // Action values are file names, searched at any depth under Actions.
            for (const std::string& action : values(actions.get())) {
                bool found = false;
                // The loop does not stop early; found only accumulates once a match is seen.
                for (const auto& e : fs::recursive_directory_iterator(components() / "Actions"))
                    found = found || e.path().filename() == action + ".xml";
                EXPECT_TRUE(found) << action;
            }
            ComPtr<ISchemaElements> compatible;
            ASSERT_EQ(c->get_compatibilityList(compatible.put()), S_OK);
            for (const std::string& other : names(compatible.get())) {
                EXPECT_TRUE(known.count(other)) << other;
                // A component never lists itself as compatible.
                EXPECT_NE(other, name);
            }
        }
    }
}

TEST_F(Shipped, ComponentsTheDataLayerReadsHaveTheirCollections)
{
    // Both components must expose all six collections and three properties.
    for (const char* name : {"Grid", "Record"}) {
        ComPtr<ISchemaComponent> c;
        ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
        ASSERT_EQ(c->Initialize(Bstr(name), Bstr("PHP")), S_OK);
        for (const char* coll :
             {"Fields", "JoinTables", "JoinLinks", "TableParameters", "SQLParameters", "SPParameters"})
            EXPECT_TRUE(collection(c.get(), coll)) << name << "." << coll;
        for (const char* prop : {"connection", "sourceType", "dataSource"})
            EXPECT_TRUE(property(c.get(), prop)) << name << "." << prop;
    }
}

TEST_F(Shipped, EveryActionReads)
{
    size_t read = 0;
    for (const char* type : {"Server", "Client"}) {
        // Actions lie at Actions/<Server|Client>/<category>/<name>.xml. Initialize takes the name,
        // the category folder name and the type.
        for (const auto& category : fs::directory_iterator(components() / "Actions" / type)) {
            for (const std::string& name : filesIn(category.path())) {
                SCOPED_TRACE(std::string(type) + "/" + category.path().filename().string() + "/" + name);
                ComPtr<IDispatch> a;
                ASSERT_EQ(zv::createInstance("ZVSchema.SchemaAction", &a), S_OK);
                zv::disp::call(a.get(), u"Initialize",
                               {Variant(name), Variant(category.path().filename().string()), Variant(type)});
                EXPECT_EQ(zv::disp::get(a.get(), u"Name").toUtf8(), name);
                EXPECT_FALSE(zv::disp::get(a.get(), u"Description").toUtf8().empty());
                // XML exposes the action's definition as a DOM node, queried below through
                // IDispatch.
                Variant xml = zv::disp::get(a.get(), u"XML");
                ASSERT_EQ(xml.vt(), VT_DISPATCH);
                // The code template an action names exists in every language.
                Variant tmpl = zv::disp::call(xml.pdispVal(), u"selectSingleNode", {Variant("CodeTemplate")});
                // An action without a CodeTemplate child is not checked for templates.
                if (tmpl.vt() == VT_DISPATCH && tmpl.pdispVal()) {
                    const std::string templateName =
                        zv::disp::call(tmpl.pdispVal(), u"getAttribute", {Variant("name")}).toUtf8();
                    for (const char* lang : {"PHP", "VBS"}) {
                        ComPtr<ISchemaTemplate> t;
                        ASSERT_EQ(zv::createInstance("ZVSchema.SchemaTemplate", &t), S_OK);
                        // The template name must initialize in both PHP and VBS.
                        EXPECT_EQ(t->Initialize(Bstr(templateName), Bstr(lang)), S_OK) << templateName << lang;
                    }
                }
                checkListSources(ComPtr<IDispatch>(a.get()).as<ISchemaObject>().get(), name);
                ++read;
            }
        }
    }
    // Requiring at least five actions keeps a missing or misplaced Actions folder from passing
    // with nothing read.
    EXPECT_GE(read, 5u);
}

TEST_F(Shipped, EveryTemplateTransformsAModelElement)
{
    // One model element carries every attribute the templates may read, so each stylesheet has
    // something to transform.
    ComPtr<IDispatch> doc = zv::xml::makeDocumentObject();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(doc.as<IZVXMLDOMDocument>()->loadXML(
                  Bstr("<Item name=\"Main\" variable=\"v\" sourceType=\"URL\" source=\"id\" page=\"p.php\" "
                       "component=\"Grid1\" control=\"Name\" message=\"m\" connectionType=\"ODBC\" "
                       "connectionString=\"dsn\" login=\"u\" comment=\"c\"/>"),
                  &ok),
              S_OK);
    for (const char* lang : {"PHP", "VBS"}) {
        const std::vector<std::string> files = filesIn(components() / "Templates" / lang);
        EXPECT_GE(files.size(), 4u) << lang;
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            // The stem must be longer than the language suffix, so the cut below leaves a
            // non-empty name.
            ASSERT_GT(file.size(), std::string(lang).size());
            // Strips the language suffix: "GridPHP" is 7 characters minus 3 for "PHP", and
            // substr(0, 4) gives "Grid".
            const std::string name = file.substr(0, file.size() - std::string(lang).size());
            ComPtr<IDispatch> t;
            ASSERT_EQ(zv::createInstance("ZVSchema.SchemaTemplate", &t), S_OK);
            zv::disp::call(t.get(), u"Initialize", {Variant(name), Variant(lang)});
            EXPECT_FALSE(zv::disp::get(t.get(), u"Search").toUtf8().empty());
            EXPECT_FALSE(zv::disp::get(t.get(), u"Update").toUtf8().empty());
            // Template is the stylesheet. Applying it to the model document must produce non-empty
            // code.
            Variant sheet = zv::disp::get(t.get(), u"Template");
            ASSERT_EQ(sheet.vt(), VT_DISPATCH);
            const std::string code = zv::disp::call(doc.get(), u"transformNode", {sheet}).toUtf8();
            EXPECT_FALSE(code.empty());
        }
    }
}

}  // namespace

}  // namespace zv::schema::test
