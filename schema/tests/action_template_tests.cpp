// Action definitions (Actions\<type>\<category>\<name>.xml) and code templates
// (Templates\<language>\<name><language>.xml).

#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/xml/xmldom.h"
#include "schematest.h"

namespace zv::schema::test {

namespace {

// The fixture adds nothing to SchemaFolder; it only groups the action tests.
class Actions : public SchemaFolder {};

// One property, one event and a Code section, each checked by name in the reading test.
const char kAction[] =
    "<Action name=\"SetVariable\" caption=\"Set Variable\" description=\"Gives a variable a value.\">"
    "<Properties><Property name=\"variable\" required=\"true\"/></Properties>"
    "<Events><Event name=\"AfterSet\"/></Events><Code>x</Code></Action>";

TEST_F(Actions, PathIsTypeThenCategoryThenName)
{
    write("Actions/Server/Common/SetVariable.xml", kAction);
    // This file sits directly in the type folder, which tests the empty-category case.
    write("Actions/Server/Plain.xml", "<Action name=\"Plain\"/>");
    // clang-format off
    struct Case {
        const char* name;
        const char* cat;
        const char* type;
        HRESULT hr;
    } cases[] = {
        {"SetVariable", "Common", "Server", S_OK},
        {"setvariable", "COMMON", "server", S_OK},  // other case than on disk
        {"SetVariable", "Server", "Common", E_FAIL},  // the third argument names the outer folder
        {"Plain", "", "Server", S_OK},               // an empty category reads from the type's folder
        {"Missing", "Common", "Server", E_FAIL},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.cat + "/" + c.name);
        // hr starts at E_UNEXPECTED, so a call that never writes it fails the expectation.
        HRESULT hr = E_UNEXPECTED;
        auto a = action(c.name, c.cat, c.type, &hr);
        EXPECT_EQ(hr, c.hr);
        const std::string error = text(a.get(), &ISchemaAction::get__parsingError);
        // The parsing error must be empty exactly when the load succeeded, so every failure
        // carries a reason.
        EXPECT_EQ(error.empty(), c.hr == S_OK) << error;
    }
}

TEST_F(Actions, ReadsNameDescriptionAndSectionsButNoCaption)
{
    write("Actions/Server/Common/SetVariable.xml", kAction);
    HRESULT hr = E_UNEXPECTED;
    auto a = action("SetVariable", "Common", "Server", &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(nameOf(a.get()), "SetVariable");
    // kAction has a caption attribute, yet the caption comes back empty because the action reader
    // does not take it.
    EXPECT_EQ(captionOf(a.get()), "");
    EXPECT_EQ(text(a.get(), &ISchemaAction::get_Description), "Gives a variable a value.");
    EXPECT_EQ(names(propertiesOf(a.get()).get()), (Strings{"variable"}));
    ComPtr<ISchemaElements> events;
    ASSERT_EQ(a->get_ServerEvents(events.put()), S_OK);
    EXPECT_EQ(names(events.get()), (Strings{"AfterSet"}));

    // The whole document reaches clients through XML.
    ComPtr<IDispatch> xml;
    ASSERT_EQ(a->get_XML(xml.put()), S_OK);
    ASSERT_TRUE(xml);
    EXPECT_EQ(zv::disp::get(xml.get(), u"nodeName").toUtf8(), "Action");
    // The relative path Code selects the Code child of the Action root that XML returned.
    Variant code = zv::disp::call(xml.get(), u"selectSingleNode", {Variant("Code")});
    ASSERT_EQ(code.vt(), VT_DISPATCH);
    EXPECT_EQ(zv::disp::get(code.pdispVal(), u"text").toUtf8(), "x");
}

TEST_F(Actions, XmlOfAnActionThatNeverLoaded)
{
    ComPtr<ISchemaAction> fresh;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaAction", &fresh), S_OK);
    ComPtr<IDispatch> xml;
    // An action that never loaded has no document, so XML fails and leaves the out pointer null. A
    // null out pointer gives E_POINTER instead.
    EXPECT_EQ(fresh->get_XML(xml.put()), E_FAIL);
    EXPECT_FALSE(xml);
    EXPECT_EQ(fresh->get_XML(nullptr), E_POINTER);

    // hr starts at S_OK here, so the E_FAIL check proves that action wrote it.
    HRESULT hr = S_OK;
    auto missing = action("Missing", "Common", "Server", &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(missing->get_XML(xml.put()), E_FAIL);
    EXPECT_FALSE(xml);
}

TEST_F(Actions, DebugModeReloadsXmlFromDiskValidated)
{
    write("Actions/Server/Common/SetVariable.xml", kAction);
    auto a = action("SetVariable", "Common", "Server");
    ComPtr<IDispatch> before;
    ASSERT_EQ(a->get_XML(before.put()), S_OK);

    // Without debugging, XML answers the document read by Initialize.
    write("Actions/Server/Common/SetVariable.xml", "<Action name=\"Changed\"/>");
    ComPtr<IDispatch> same;
    ASSERT_EQ(a->get_XML(same.put()), S_OK);
    // IsSameObject compares COM identities: the same node comes back, and the rewritten file is
    // not read.
    EXPECT_TRUE(IsSameObject(before.get(), same.get()));

    setDebugMode("True");
    ComPtr<IDispatch> fresh;
    // With debug mode on, each XML call reads the file again, so the name Changed appears.
    ASSERT_EQ(a->get_XML(fresh.put()), S_OK);
    EXPECT_EQ(zv::disp::call(fresh.get(), u"getAttribute", {Variant("name")}).toUtf8(), "Changed");

    // A document that does not conform to its own DTD fails, keeping the held root.
    write("Actions/Server/Common/action.dtd", "<!ELEMENT Action EMPTY><!ATTLIST Action name CDATA #REQUIRED>");
    write("Actions/Server/Common/SetVariable.xml",
          "<!DOCTYPE Action SYSTEM \"action.dtd\"><Action name=\"x\"><Child/></Action>");
    ComPtr<IDispatch> invalid;
    // The DTD declares Action EMPTY, so the <Child/> element fails validation.
    EXPECT_EQ(a->get_XML(invalid.put()), E_FAIL);
    EXPECT_FALSE(invalid);
    EXPECT_FALSE(text(a.get(), &ISchemaAction::get__parsingError).empty());
    setDebugMode("false");
    // With debug mode off again, XML answers the root kept from the last good reload, the Changed
    // document, not the one read by Initialize.
    ASSERT_EQ(a->get_XML(invalid.put()), S_OK);
    EXPECT_EQ(zv::disp::call(invalid.get(), u"getAttribute", {Variant("name")}).toUtf8(), "Changed");
}

class Templates : public SchemaFolder {};

// The stylesheet prints a dollar sign and then the root's v attribute as text, so v="count" yields
// $count.
const char kStylesheet[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/><xsl:template match=\"/*\">$<xsl:value-of select=\"@v\"/></xsl:template>"
    "</xsl:stylesheet>";

TEST_F(Templates, SearchUpdateAndStylesheet)
{
    // The whitespace around the CDATA is plain text, which the reader skips, so Search is exactly
    // "$x = ".
    write("Templates/PHP/SetVariablePHP.xml",
          std::string("<CodeTemplate><Search>\n  <![CDATA[$x = ]]>\n</Search><Update><![CDATA[$x = 1;]]></Update>"
                      "<Template>") +
              kStylesheet + "</Template></CodeTemplate>");
    HRESULT hr = E_UNEXPECTED;
    auto t = codeTemplate("SetVariable", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(text(t.get(), &ISchemaTemplate::get_Search), "$x = ");
    EXPECT_EQ(text(t.get(), &ISchemaTemplate::get_Update), "$x = 1;");
    EXPECT_EQ(text(t.get(), &ISchemaTemplate::get__parsingError), "");
    ComPtr<IDispatch> sheet;
    ASSERT_EQ(t->get_Template(sheet.put()), S_OK);
    EXPECT_EQ(zv::disp::get(sheet.get(), u"nodeName").toUtf8(), "xsl:stylesheet");

    // The stylesheet works on a model element as the code generator would run it.
    ComPtr<IDispatch> doc = zv::xml::makeDocumentObject();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(doc.as<IZVXMLDOMDocument>()->loadXML(Bstr("<Action v=\"count\"/>"), &ok), S_OK);
    // The template node itself serves as the stylesheet for transformNode, as in code generation.
    EXPECT_EQ(zv::disp::call(doc.get(), u"transformNode", {Variant(sheet.get())}).toUtf8(), "$count");
}

TEST_F(Templates, TextReader)
{
    struct Case {
        const char* search;
        const char* expected;
    } cases[] = {
        {"<Search>plain text only</Search>", ""},
        {"<Search>text before <![CDATA[cdata]]> after <![CDATA[second]]></Search>", "cdata"},
        {"<Search/>", ""},
        {"<Search><!-- note --><![CDATA[ spaced ]]></Search>", " spaced "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        // Every case rewrites the same file and reads it into a new template object.
        write("Templates/PHP/TPHP.xml", std::string("<CodeTemplate>") + c.search + "</CodeTemplate>");
        auto t = codeTemplate("T", "PHP");
        EXPECT_EQ(text(t.get(), &ISchemaTemplate::get_Search), c.expected);
    }
}

TEST_F(Templates, MissingPartsAndFailedLoads)
{
    write("Templates/PHP/TPHP.xml", std::string("<CodeTemplate><Search><![CDATA[s]]></Search></CodeTemplate>"));
    HRESULT hr = E_UNEXPECTED;
    auto t = codeTemplate("T", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(text(t.get(), &ISchemaTemplate::get_Update), "");
    ComPtr<IDispatch> sheet;
    EXPECT_EQ(t->get_Template(sheet.put()), S_FALSE);
    EXPECT_FALSE(sheet);

    // A malformed file leaves the fields as they were.
    write("Templates/PHP/UPHP.xml", "<CodeTemplate><Search><![CDATA[broken");
    EXPECT_EQ(t->Initialize(Bstr("U"), Bstr("PHP")), E_FAIL);
    // The text from T survives the failed load of U.
    EXPECT_EQ(text(t.get(), &ISchemaTemplate::get_Search), "s");
    EXPECT_FALSE(text(t.get(), &ISchemaTemplate::get__parsingError).empty());

    // A second file replaces only what it provides; the stylesheet is taken anew.
    write("Templates/PHP/VPHP.xml", std::string("<CodeTemplate><Update><![CDATA[u]]></Update><Template>") +
                                        kStylesheet + "</Template></CodeTemplate>");
    EXPECT_EQ(t->Initialize(Bstr("V"), Bstr("PHP")), S_OK);
    EXPECT_EQ(text(t.get(), &ISchemaTemplate::get_Search), "s");
    EXPECT_EQ(text(t.get(), &ISchemaTemplate::get_Update), "u");
    EXPECT_EQ(t->get_Template(sheet.put()), S_OK);
    // Going back to T, which has no Template section, clears the stylesheet while the Search and
    // Update texts stay.
    EXPECT_EQ(t->Initialize(Bstr("T"), Bstr("PHP")), S_OK);
    EXPECT_EQ(t->get_Template(sheet.put()), S_FALSE);
}

}  // namespace

}  // namespace zv::schema::test
