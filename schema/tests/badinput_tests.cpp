// Bad input: malformed files, unexpected roots, missing attributes, huge and
// crowded definitions. Each gives the documented result, never a crash.

#include <string>

#include "platform/com/classregistry.h"
#include "platform/text/text.h"
#include "schematest.h"

namespace zv::schema::test {

namespace {

// The fixture adds nothing to SchemaFolder; it only groups the bad-input tests.
class BadInput : public SchemaFolder {};

TEST_F(BadInput, MalformedDefinitionsKeepTheParsersReason)
{
    struct Case {
        const char* content;
        const char* reasonPart;  // a word of libxml2's own message
    } cases[] = {
        {"<Component name=\"X\">", "end"},
        {"<Component name=\"X\"><Properties></Component>", "mismatch"},
        {"", "empty"},
        {"\xFF\xFE<\0C\0", ""},
        {"<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e SYSTEM \"/etc/passwd\">]><Component name=\"&e;\"/>", ""},
    };
    // A case that fails must carry a reason containing its reasonPart, and an empty reasonPart
    // matches any reason. A case that loads is only checked for file content leaking into the
    // name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        write("X.xml", c.content);
        HRESULT hr = S_OK;
        auto x = component("X", "PHP", &hr);
        // Name is read even on failure, because a failed component puts the reason there.
        const std::string reason = nameOf(x.get());
        if (hr == E_FAIL) {
            EXPECT_FALSE(reason.empty());
            EXPECT_NE(zv::text::toLower(reason).find(c.reasonPart), std::string::npos) << reason;
        } else {
            // The external entity is never read: whatever loads holds no file content.
            EXPECT_EQ(reason.find("root:"), std::string::npos) << reason;
        }
    }
}

TEST_F(BadInput, UnexpectedShapesReadWhatFits)
{
    // Any root name; sections at the wrong level or with the wrong names are not read.
    write("X.xml",
          "<html name=\"X\" type=\"Simple\"><body><Properties><Property name=\"deep\"/></Properties></body>"
          "<Property name=\"loose\"/><properties><property name=\"lower\"/></properties>"
          "<Properties><Item name=\"wrong\"/><Property name=\"right\"/></Properties>"
          "<Collections><Collection/></Collections></html>");
    // Text inside the part's Properties contains no Property elements, so it adds none.
    write("CodeTemplates/PHP/XPHP.xml", "<nonsense><Properties>text only</Properties></nonsense>");
    HRESULT hr = E_UNEXPECTED;
    auto x = component("X", "PHP", &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(value(x.get(), &ISchemaComponent::get_Type), zvComponentType_Simple);
    // Only a Property that is a direct child of a top-level Properties element counts, so deep,
    // loose, lower-case and Item entries are all dropped.
    EXPECT_EQ(names(propertiesOf(x.get()).get()), (Strings{"right"}));
    // A collection without name and object names the file ".xml", which is not there.
    EXPECT_EQ(countOf(collectionsOf(x.get()).get()), 0);
}

TEST_F(BadInput, MissingAttributesEverywhere)
{
    write("X.xml",
          "<C><Lists><List><Item/></List></Lists><Properties><Property/></Properties>"
          "<Events><Event/></Events><Actions><Action/></Actions><Includes><Include/></Includes>"
          "<Compatibility><Component/></Compatibility></C>");
    HRESULT hr = E_UNEXPECTED;
    auto x = component("X", "PHP", &hr);
    EXPECT_EQ(hr, S_FALSE);  // no part for the language: the definition itself was read
    EXPECT_EQ(value(x.get(), &ISchemaComponent::get_Type), zvComponentType_NotDefined);
    // A Property with no attributes is still kept, while Event, Action and Compatibility entries
    // without names are dropped.
    EXPECT_EQ(countOf(propertiesOf(x.get()).get()), 1);
    ComPtr<ISchemaElements> events, actions, includes, compatible;
    ASSERT_EQ(x->get_ServerEvents(events.put()), S_OK);
    ASSERT_EQ(x->get_actions(actions.put()), S_OK);
    ASSERT_EQ(x->get_includes(includes.put()), S_OK);
    ASSERT_EQ(x->get_compatibilityList(compatible.put()), S_OK);
    EXPECT_EQ(countOf(events.get()), 0);
    EXPECT_EQ(countOf(actions.get()), 0);
    EXPECT_EQ(names(includes.get()), (Strings{"<vt 1>"}));  // VT_NULL
    EXPECT_EQ(countOf(compatible.get()), 0);
}

TEST_F(BadInput, ThousandsOfProperties)
{
    std::string body = "<Properties>";
    // i % 4000 repeats the names p0 to p999 for i from 4000 to 4999. All 5000 entries are kept,
    // and a lookup by name finds the first, so p10 gives c10 rather than c4010.
    for (int i = 0; i < 5000; ++i)
        body += "<Property name=\"p" + std::to_string(i % 4000) + "\" caption=\"c" + std::to_string(i) +
                "\" controlType=\"TextBox\"/>";
    body += "</Properties>";
    write("X.xml", definition("name=\"X\"", body));
    write("CodeTemplates/PHP/XPHP.xml", "<CodeTemplate/>");
    auto x = component("X", "PHP");
    EXPECT_EQ(countOf(propertiesOf(x.get()).get()), 5000);
    EXPECT_EQ(text(property(x.get(), "p10").get(), &ISchemaProperty::get_Caption), "c10");  // the first of the name
    EXPECT_EQ(text(property(x.get(), "p3999").get(), &ISchemaProperty::get_Caption), "c3999");
}

TEST_F(BadInput, HugeFile)
{
    // Far beyond any definition: a long text and deep nesting are parsed or refused, not crashed on.
    std::string big = "<Component name=\"X\"><Properties><Property name=\"p\" description=\"" +
                      std::string(8 << 20, 'x') + "\"/></Properties>";
    for (int i = 0; i < 5000; ++i) big += "<a>";
    write("X.xml", big);
    HRESULT hr = S_OK;
    auto x = component("X", "PHP", &hr);
    EXPECT_EQ(hr, E_FAIL);
    // The failure reason lands in Name, so Name is not empty.
    EXPECT_FALSE(nameOf(x.get()).empty());
}

TEST_F(BadInput, FilesInOtherCase)
{
    // Each file differs in case from the name asked for: an .XML extension, COLUMN, a php folder
    // and typelib.
    write("grid.XML", definition("name=\"Grid\"",
                                 "<Collections><Collection name=\"Cols\" object=\"column\"/>"
                                 "</Collections>"));
    write("COLUMN.xml", "<Column name=\"Column\"/>");
    write("CodeTemplates/php/GRIDphp.xml", "<CodeTemplate/>");
    write("typelib.xml", "<T><List name=\"L\"><Item name=\"i\"/></List></T>");
    write("C2.xml", definition("name=\"C2\"", "<Properties><Property name=\"p\" listSource=\"L\"/></Properties>"));
    HRESULT hr = E_UNEXPECTED;
    auto grid = component("Grid", "PHP", &hr);
    EXPECT_EQ(hr, S_OK) << nameOf(grid.get());
    EXPECT_EQ(names(collectionsOf(grid.get()).get()), (Strings{"Cols"}));
    auto c2 = component("C2", "PHP");
    // listSource L is found in typelib.xml despite the lower-case file name.
    EXPECT_EQ(names(list(c2.get(), "L").get()), (Strings{"i"}));
}

TEST_F(BadInput, DebugModeValidatesAgainstTheDtdBeside)
{
    write("component.dtd",
          "<!ELEMENT Component (Properties?)><!ATTLIST Component name CDATA #REQUIRED>"
          "<!ELEMENT Properties (Property*)><!ELEMENT Property EMPTY>"
          "<!ATTLIST Property name CDATA #REQUIRED>");
    write("V.xml",
          "<!DOCTYPE Component SYSTEM \"component.dtd\"><Component name=\"V\"><Properties>"
          "<Property caption=\"no name\"/></Properties></Component>");
    write("CodeTemplates/PHP/VPHP.xml", "<!DOCTYPE CodeTemplate SYSTEM \"missing.dtd\"><CodeTemplate/>");
    struct Case {
        const char* debugMode;
        HRESULT hr;
    } cases[] = {{"", S_OK}, {"false", S_OK}, {"TRUE", E_FAIL}, {"true ", S_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debugMode);
        setDebugMode(c.debugMode);
        HRESULT hr = E_UNEXPECTED;
        auto v = component("V", "PHP", &hr);
        EXPECT_EQ(hr, c.hr) << nameOf(v.get());
    }
}

}  // namespace

}  // namespace zv::schema::test
