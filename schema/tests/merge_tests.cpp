// Merging a code template part into a component definition: lists replaced,
// properties found or appended and made language-dependent, text fields
// replaced, flags only ever set, collections known by name, events updated.

#include "platform/com/classregistry.h"
#include "schematest.h"

namespace zv::schema::test {

namespace {

class Merge : public SchemaFolder {
protected:
    // A component "M" read from definitionBody, merged with partBody.
    ComPtr<ISchemaComponent> merged(const std::string& definitionBody, const std::string& partBody)
    {
        // Every call rewrites the same two files and reads "M" anew, so each looped case sees only
        // its own content. The read must answer S_OK, meaning the part was found.
        write("M.xml", definition("name=\"M\" type=\"Container\"", definitionBody));
        write("CodeTemplates/PHP/MPHP.xml", "<CodeTemplate>" + partBody + "</CodeTemplate>");
        HRESULT hr = E_UNEXPECTED;
        ComPtr<ISchemaComponent> c = component("M", "PHP", &hr);
        EXPECT_EQ(hr, S_OK);
        return c;
    }
    static bool dependentProps(ISchemaObject* o) { return flag(o, &ISchemaObject::get_HasDependentProps); }
};

// Sets every text field, both type attributes and all four flags, so the merge below can show
// which of them it replaces and which it keeps.
const char kFullProperty[] =
    "<Properties><Property name=\"p\" caption=\"C\" description=\"D\" listSource=\"L\" dialogPath=\"x.html\" "
    "validationRule=\"r\" validationMessage=\"m\" default=\"1\" dependsFrom=\"q\" dialogParameters=\"dp\" "
    "defaultFilter=\"f\" XPathQuery=\"//x\" required=\"true\" readOnly=\"true\" customDialog=\"true\" "
    "fromListOnly=\"true\" controlType=\"ListBox\" dataType=\"Number\"/></Properties>";

TEST_F(Merge, PropertyFieldsReplacedFlagsOnlySet)
{
    // The part names "p" with only required="no" and isVisible="FALSE". Everything it leaves out
    // is judged by the rules checked below.
    auto m =
        merged(kFullProperty, "<Properties><Property name=\"p\" required=\"no\" isVisible=\"FALSE\"/></Properties>");
    ComPtr<ISchemaProperty> p = property(m.get(), "p");
    ASSERT_TRUE(p);
    using P = ISchemaProperty;
    // Replaced: an absent attribute empties the field.
    for (auto getter :
         {&P::get_Caption, &P::get_Description, &P::get_Source, &P::get_DialogPath, &P::get_ValidationRule,
          &P::get_ValidationMessage, &P::get_Default, &P::get_DialogParams, &P::get_DefaultFilter})
        EXPECT_EQ(text(p.get(), getter), "");
    // Kept from the definition file.
    EXPECT_EQ(text(p.get(), &P::get_DependsFrom), "q");
    EXPECT_EQ(text(p.get(), &P::get_XPathQuery), "//x");
    // Never cleared by a template.
    EXPECT_TRUE(flag(p.get(), &P::get_Required));
    EXPECT_TRUE(flag(p.get(), &P::get_ReadOnly));
    EXPECT_TRUE(flag(p.get(), &P::get_CustomDialog));
    EXPECT_TRUE(flag(p.get(), &P::get_FromListOnly));
    // Replaced from the template's (absent) attributes.
    EXPECT_EQ(value(p.get(), &P::get_Type), zvPropNotDefined);
    EXPECT_EQ(value(p.get(), &P::get_DataType), zvDTNotDefined);
    EXPECT_FALSE(flag(p.get(), &P::get_Visible));
    EXPECT_TRUE(flag(p.get(), &P::get_IsLanguageDependent));
    // A hidden property does not make the definition language-dependent.
    EXPECT_FALSE(dependentProps(m.get()));
}

// isVisible="false" and "FALSE" hide the property, while "no" does not. A property hidden in the
// definition stays hidden when the part is silent, yet still counts toward HasDependentProps.
// required="TRUE" leaves the property visible and dependent.
TEST_F(Merge, VisibilityAndDependentProps)
{
    struct Case {
        const char* definitionAttributes;
        const char* partAttributes;
        bool visible;
        bool dependent;
    } cases[] = {
        {"", "isVisible=\"false\"", false, false},
        {"isVisible=\"false\"", "", false, true},  // keeps hidden, yet counts as dependent
        {"", "isVisible=\"no\"", true, true},
        {"", "required=\"TRUE\"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definitionAttributes) + " / " + c.partAttributes);
        auto m = merged("<Properties><Property name=\"p\" " + std::string(c.definitionAttributes) + "/></Properties>",
                        "<Properties><Property name=\"p\" " + std::string(c.partAttributes) + "/></Properties>");
        ComPtr<ISchemaProperty> p = property(m.get(), "p");
        EXPECT_EQ(flag(p.get(), &ISchemaProperty::get_Visible), c.visible);
        EXPECT_EQ(dependentProps(m.get()), c.dependent);
    }
}

TEST_F(Merge, PropertiesFoundOrAppended)
{
    // "new" is appended after a and b, and "a" is updated where it stands.
    auto m = merged("<Properties><Property name=\"a\" caption=\"A\"/><Property name=\"b\"/></Properties>",
                    "<Properties><Property name=\"new\" caption=\"N\" controlType=\"TextBox\"/>"
                    "<Property name=\"a\" caption=\"A2\"/></Properties>");
    EXPECT_EQ(names(propertiesOf(m.get()).get()), (Strings{"a", "b", "new"}));
    EXPECT_EQ(text(property(m.get(), "a").get(), &ISchemaProperty::get_Caption), "A2");
    // b is not named by the part and stays language-independent. The appended property is
    // dependent, and its TextBox control type maps to zvPropText.
    EXPECT_FALSE(flag(property(m.get(), "b").get(), &ISchemaProperty::get_IsLanguageDependent));
    ComPtr<ISchemaProperty> added = property(m.get(), "new");
    EXPECT_TRUE(flag(added.get(), &ISchemaProperty::get_IsLanguageDependent));
    EXPECT_EQ(value(added.get(), &ISchemaProperty::get_Type), zvPropText);
}

TEST_F(Merge, HandedOutPropertyChangesInPlace)
{
    write("M.xml", definition("name=\"M\"", "<Properties><Property name=\"a\" caption=\"before\"/></Properties>"));
    ComPtr<ISchemaComponent> c;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
    // The first Initialize finds no part and answers S_FALSE. The second, on the same component
    // once the part exists, answers S_OK.
    ASSERT_EQ(c->Initialize(Bstr("M"), Bstr("PHP")), S_FALSE);  // no part yet
    ComPtr<ISchemaProperty> held = property(c.get(), "a");
    write("CodeTemplates/PHP/MPHP.xml",
          "<CodeTemplate><Properties><Property name=\"a\" caption=\"after\"/></Properties></CodeTemplate>");
    ASSERT_EQ(c->Initialize(Bstr("M"), Bstr("PHP")), S_OK);
    // The property handed out before the second Initialize now shows "after", so the merge updates
    // the existing property object rather than replacing it.
    EXPECT_EQ(text(held.get(), &ISchemaProperty::get_Caption), "after");
}

TEST_F(Merge, Lists)
{
    // L is replaced by x and y, and the item with no name is dropped. Keep is untouched. Emptied
    // is replaced by an empty list that still exists. The nameless list adds nothing, and Added is
    // new.
    auto m = merged(
        "<Lists><List name=\"L\"><Item name=\"old\"/></List><List name=\"Keep\"><Item name=\"k\"/></List>"
        "<List name=\"Emptied\"><Item name=\"e\"/></List></Lists>",
        "<Lists><List name=\"L\"><Item name=\"x\" value=\"1\"/><Item value=\"unnamed\"/><Item name=\"y\"/></List>"
        "<List name=\"Emptied\"/><List><Item name=\"nameless list\"/></List>"
        "<List name=\"Added\"><Item name=\"a\"/></List></Lists>");
    EXPECT_EQ(names(list(m.get(), "L").get()), (Strings{"x", "y"}));
    EXPECT_EQ(names(list(m.get(), "Keep").get()), (Strings{"k"}));
    ComPtr<ISchemaElements> emptied = list(m.get(), "Emptied");
    ASSERT_TRUE(emptied);
    EXPECT_EQ(countOf(emptied.get()), 0);
    EXPECT_EQ(names(list(m.get(), "Added").get()), (Strings{"a"}));
}

TEST_F(Merge, ReplacedListLeavesAHeldCopyAlone)
{
    write("M.xml", definition("name=\"M\"", "<Lists><List name=\"L\"><Item name=\"old\"/></List></Lists>"));
    ComPtr<ISchemaComponent> c;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
    ASSERT_EQ(c->Initialize(Bstr("M"), Bstr("PHP")), S_FALSE);
    ComPtr<ISchemaElements> held = list(c.get(), "L");
    write("CodeTemplates/PHP/MPHP.xml",
          "<CodeTemplate><Lists><List name=\"L\"><Item name=\"new\"/></List></Lists></CodeTemplate>");
    ASSERT_EQ(c->Initialize(Bstr("M"), Bstr("PHP")), S_OK);
    // The copy held from before keeps "old" while the component answers the new list, so a
    // replaced list is a new object.
    EXPECT_EQ(names(held.get()), (Strings{"old"}));
    EXPECT_EQ(names(list(c.get(), "L").get()), (Strings{"new"}));
}

TEST_F(Merge, MergedListSourceLooksInTypeLibOnlyForLists)
{
    write("TypeLib.xml",
          "<TypeLib><List name=\"A\"><Item name=\"a\"/></List><List name=\"B\"><Item name=\"b\"/>"
          "</List><List name=\"T\"><Item name=\"t\"/></List></TypeLib>");
    // ComboBox and ListBox properties pull their listSource lists from TypeLib.xml. The TextBox
    // property's source T is not loaded although TypeLib.xml defines it.
    auto m = merged("",
                    "<Properties><Property name=\"p\" controlType=\"ComboBox\" listSource=\"A\"/>"
                    "<Property name=\"q\" controlType=\"ListBox\" listSource=\"B\"/>"
                    "<Property name=\"r\" controlType=\"TextBox\" listSource=\"T\"/></Properties>");
    EXPECT_EQ(names(list(m.get(), "A").get()), (Strings{"a"}));
    EXPECT_EQ(names(list(m.get(), "B").get()), (Strings{"b"}));
    EXPECT_FALSE(list(m.get(), "T"));
}

TEST_F(Merge, Collections)
{
    write("Column.xml",
          "<Column name=\"Column\"><Properties><Property name=\"width\" caption=\"W\"/></Properties>"
          "</Column>");
    auto m = merged("<Collections><Collection name=\"Columns\" object=\"Column\"/></Collections>",
                    "<Collections><Collection name=\"Columns\"><Properties><Property name=\"width\" caption=\"W2\"/>"
                    "</Properties></Collection>"
                    "<Collection name=\"Extra\" object=\"ExtraObject\"><Properties><Property name=\"e\"/>"
                    "</Properties></Collection></Collections>");
    ComPtr<ISchemaCollection> columns = collection(m.get(), "Columns");
    ASSERT_TRUE(columns);
    // The part's caption "W2" shows both on the collection and on its object, and the collection
    // counts as having dependent properties.
    EXPECT_EQ(text(property(columns.get(), "width").get(), &ISchemaProperty::get_Caption), "W2");
    EXPECT_EQ(text(property(objectOf(columns.get()).get(), "width").get(), &ISchemaProperty::get_Caption), "W2");
    EXPECT_TRUE(flag(columns.get(), &ISchemaObject::get_HasDependentProps));

    // Known by name only.
    EXPECT_EQ(names(collectionsOf(m.get()).get()), (Strings{"Columns"}));
    // "Extra" exists only in the part and is left out of the listing, but lookup by name finds it.
    // Its object is named ExtraObject and carries the part's property e, though no ExtraObject.xml
    // exists.
    ComPtr<ISchemaCollection> extra = collection(m.get(), "Extra");
    ASSERT_TRUE(extra);
    EXPECT_EQ(nameOf(extra.get()), "Extra");
    EXPECT_EQ(nameOf(objectOf(extra.get()).get()), "ExtraObject");
    EXPECT_EQ(names(propertiesOf(objectOf(extra.get()).get()).get()), (Strings{"e"}));
}

TEST_F(Merge, Events)
{
    // The part updates the server BeforeShow's description but not its caption. A second
    // BeforeShow typed Client goes to the client events. An untyped "Added" is appended to the
    // server events, and the nameless event is dropped.
    auto m = merged("<Events><Event name=\"BeforeShow\" caption=\"Before Show\" description=\"old\"/></Events>",
                    "<Events><Event name=\"BeforeShow\" caption=\"ignored\" description=\"new\"/>"
                    "<Event name=\"BeforeShow\" type=\"Client\" description=\"client one\"/>"
                    "<Event name=\"Added\"/><Event description=\"nameless\"/></Events>");
    ComPtr<ISchemaEvent> e;
    ASSERT_EQ(m->get_ServerEvent(Bstr("BeforeShow"), e.put()), S_OK);
    EXPECT_EQ(text(e.get(), &ISchemaEvent::get_Description), "new");
    EXPECT_EQ(text(e.get(), &ISchemaEvent::get_Caption), "Before Show");
    ComPtr<ISchemaElements> server, client;
    ASSERT_EQ(m->get_ServerEvents(server.put()), S_OK);
    ASSERT_EQ(m->get_ClientEvents(client.put()), S_OK);
    EXPECT_EQ(names(server.get()), (Strings{"BeforeShow", "Added"}));
    EXPECT_EQ(names(client.get()), (Strings{"BeforeShow"}));
    ASSERT_EQ(m->get_ClientEvent(Bstr("BeforeShow"), e.put()), S_OK);
    EXPECT_EQ(text(e.get(), &ISchemaEvent::get_Description), "client one");
}

}  // namespace

}  // namespace zv::schema::test
