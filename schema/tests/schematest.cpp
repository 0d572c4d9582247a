/*
 * The SchemaFolder fixture and the free reader helpers. Before each test the fixture builds a
 * minimal components folder in a temporary directory and points the options store at it; after the
 * test it checks that no UI was shown. Schema objects are created by ProgID and initialized right
 * away. The readers walk element lists through the 1-based Item and Count interface into vectors
 * of strings. Unexpected HRESULTs are reported through gtest EXPECTs, except where the caller
 * passes an hr out-parameter or the helper deliberately ignores the result.
 */
#include "schematest.h"

#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace zv::schema::test {

namespace {
// The base options key. Subkey names such as "paths" and "generator" are appended to it.
const std::string kOptions = "Software\\Brenvale\\ZorvaneStudio\\Options\\";
}

// The body runs after every member is constructed, so dir exists and ui is already installed by
// scope.
SchemaFolder::SchemaFolder()
{
    // What makes a folder a components folder for the options store.
    write("Site.xml", "<Component name=\"Site\"/>\n");
    write("Translations/IDE/English.txt", "Hello=Hello\n");
    fs::create_directories(components() / "CodeTemplates");
    // Stores the absolute folder path, so component lookups resolve inside this test's own
    // directory.
    zv::reg::setString(HKEY_CURRENT_USER, kOptions + "paths", "components", components().string());
}

// Any box or dialog the schema raised during the test shows up as a recorded call on the scripted
// UI.
SchemaFolder::~SchemaFolder()
{
    // The schema shows nothing: no box, no dialog.
    EXPECT_TRUE(ui.calls().empty());
}

void SchemaFolder::write(const std::string& relative, std::string_view content) const
{
    // Every relative path is placed under Components inside the temporary directory.
    dir.write("Components/" + relative, content);
}

void SchemaFolder::copyFixture(const std::string& name) const
{
    fs::path from = zv::test::sourceDir() / "schema/tests/fixtures" / name;
    ASSERT_TRUE(fs::is_directory(from)) << from;
    // Overwrites on purpose, so fixture files replace the ones the constructor wrote, such as
    // Site.xml.
    fs::copy(from, components(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void SchemaFolder::setDebugMode(const std::string& value) const
{
    zv::reg::setString(HKEY_CURRENT_USER, kOptions + "generator", "debugmode", value);
}

// hr is set only when creation succeeds. On a failed creation the caller's hr keeps its initial
// value.
ComPtr<ISchemaComponent> SchemaFolder::component(const std::string& name, const std::string& lang, HRESULT* hr)
{
    ComPtr<ISchemaComponent> c;
    EXPECT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
    if (!c) return c;
    HRESULT r = c->Initialize(Bstr(name), Bstr(lang));
    if (hr) *hr = r;
    return c;
}

ComPtr<ISchemaAction> SchemaFolder::action(const std::string& name, const std::string& cat, const std::string& type,
                                           HRESULT* hr)
{
    ComPtr<ISchemaAction> a;
    EXPECT_EQ(zv::createInstance("ZVSchema.SchemaAction", &a), S_OK);
    if (!a) return a;
    HRESULT r = a->Initialize(Bstr(name), Bstr(cat), Bstr(type));
    if (hr) *hr = r;
    return a;
}

ComPtr<ISchemaTemplate> SchemaFolder::codeTemplate(const std::string& name, const std::string& lang, HRESULT* hr)
{
    ComPtr<ISchemaTemplate> t;
    EXPECT_EQ(zv::createInstance("ZVSchema.SchemaTemplate", &t), S_OK);
    if (!t) return t;
    HRESULT r = t->Initialize(Bstr(name), Bstr(lang));
    if (hr) *hr = r;
    return t;
}

std::string definition(const std::string& rootAttributes, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<Component " + rootAttributes + ">" + body + "</Component>\n";
}

std::string nameOf(IDispatch* schemaObject) { return zv::disp::get(schemaObject, u"Name").toUtf8(); }

std::string captionOf(IDispatch* schemaObject) { return zv::disp::get(schemaObject, u"Caption").toUtf8(); }

std::vector<std::string> names(ISchemaElements* list)
{
    std::vector<std::string> out;
    if (!list) return out;
    // Count is read once. Items run from 1 to n inclusive.
    for (LONG i = 1, n = countOf(list); i <= n; ++i) {
        Variant item;
        EXPECT_EQ(list->get_Item(i, &item), S_OK);
        // Lists may hold objects (by their Name) or plain strings. Any other variant type is
        // recorded as "<vt N>", so a comparison shows what came back.
        if (item.vt() == VT_DISPATCH)
            out.push_back(nameOf(item.pdispVal()));
        else if (item.vt() == VT_BSTR)
            out.push_back(item.bstrVal().toUtf8());
        else
            out.push_back("<vt " + std::to_string(item.vt()) + ">");
    }
    return out;
}

std::vector<std::string> values(ISchemaElements* list)
{
    std::vector<std::string> out;
    if (!list) return out;
    for (LONG i = 1, n = countOf(list); i <= n; ++i) {
        Variant item;
        EXPECT_EQ(list->get_Item(i, &item), S_OK);
        // Assumes every item is an object with a Value property.
        out.push_back(zv::disp::get(item.pdispVal(), u"Value").toUtf8());
    }
    return out;
}

LONG countOf(ISchemaElements* list)
{
    // Starting at -1 means a failed get_Count yields -1, not an uninitialized value.
    LONG n = -1;
    EXPECT_EQ(list->get_Count(&n), S_OK);
    return n;
}

ComPtr<ISchemaProperty> property(ISchemaObject* definition, const std::string& name)
{
    ComPtr<ISchemaProperty> p;
    // The result is not checked: a miss gives a null pointer, which tests assert on directly.
    definition->get_Property(Bstr(name), p.put());
    return p;
}

ComPtr<ISchemaElements> list(ISchemaObject* definition, const std::string& name, HRESULT* hr)
{
    ComPtr<ISchemaElements> l;
    // The HRESULT is passed out, so tests can tell an absent list (S_FALSE) from an error.
    HRESULT r = definition->get_List(Bstr(name), l.put());
    if (hr) *hr = r;
    return l;
}

ComPtr<ISchemaCollection> collection(ISchemaObject* definition, const std::string& name)
{
    ComPtr<ISchemaCollection> c;
    definition->get_Collection(Bstr(name), c.put());
    return c;
}

ComPtr<ISchemaElements> propertiesOf(ISchemaObject* definition)
{
    ComPtr<ISchemaElements> l;
    EXPECT_EQ(definition->get_Properties(l.put()), S_OK);
    return l;
}

ComPtr<ISchemaElements> collectionsOf(ISchemaObject* definition)
{
    ComPtr<ISchemaElements> l;
    EXPECT_EQ(definition->get_Collections(l.put()), S_OK);
    return l;
}

ComPtr<ISchemaCollectionObject> objectOf(ISchemaCollection* collection)
{
    ComPtr<ISchemaCollectionObject> o;
    EXPECT_EQ(collection->get_Object(o.put()), S_OK);
    return o;
}

}  // namespace zv::schema::test
