// Component definitions: the root's attributes, the type rules, the actions,
// includes and compatibility readers, and what Initialize answers.

#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/text/text.h"
#include "schematest.h"

namespace zv::schema::test {

namespace {

// read writes a definition together with an empty PHP part, so a component that is not an object
// answers S_OK instead of S_FALSE.
class Components : public SchemaFolder {
protected:
    // Writes X.xml with these root attributes and an empty PHP part, and reads it.
    ComPtr<ISchemaComponent> read(const std::string& rootAttributes, const std::string& body = "",
                                  HRESULT* hr = nullptr)
    {
        write("X.xml", definition(rootAttributes, body));
        write("CodeTemplates/PHP/XPHP.xml", "<CodeTemplate/>");
        return component("X", "PHP", hr);
    }
};

TEST_F(Components, TypeRules)
{
    struct Case {
        const char* attributes;
        ComponentType type;
    } cases[] = {
        {"name=\"Site\" type=\"Container\"", zvComponentType_Site},
        {"name=\"site\"", zvComponentType_Site},
        {"name=\"page\" type=\"Object\"", zvComponentType_Page},
        {"name=\"Grid\" type=\"Container\"", zvComponentType_Container},
        {"name=\"Grid\" type=\"container\"", zvComponentType_Container},
        {"name=\"Label\" type=\"SIMPLE\"", zvComponentType_Simple},
        {"name=\"Field\" type=\"object\"", zvComponentType_Object},
        {"name=\"Odd\" type=\"Widget\"", zvComponentType_Simple},
        {"name=\"Odd\" type=\"Collection\"", zvComponentType_Simple},
        {"name=\"Untyped\"", zvComponentType_NotDefined},
        {"name=\"Untyped\" type=\"\"", zvComponentType_NotDefined},
        {"type=\"Container\"", zvComponentType_NotDefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        HRESULT hr = E_UNEXPECTED;
        auto comp = read(c.attributes, "", &hr);
        // Every case loads, including one without a name.
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(value(comp.get(), &ISchemaComponent::get_Type), c.type);
    }
}

TEST_F(Components, RootAttributes)
{
    // clang-format off
    struct Case {
        const char* attributes;
        const char* caption;
        ComponentTemplateType templateType;
        ComponentDesignType designType;
        bool editable;
        const char* editDialog;
    } cases[] = {
        {"name=\"G\" caption=\"Grid\" templateType=\"Block\" designType=\"ZVID\" editable=\"TRUE\" "
         "editDialog=\"Dialogs\\G.html\"",
         "Grid", zvComponentTemplateType_Block, zvComponentDesignType_ZVID, true, "Dialogs\\G.html"},
        {"name=\"G\" templateType=\"simple\" designType=\"span\" editable=\"yes\"", "G",
         zvComponentTemplateType_Simple, zvComponentDesignType_Span, false, ""},
        {"name=\"G\" caption=\"\" designType=\"img\"", "G", zvComponentTemplateType_None, zvComponentDesignType_Image,
         false, ""},
        {"name=\"G\" designType=\"comment\"", "G", zvComponentTemplateType_None, zvComponentDesignType_Comment, false,
         ""},
        {"name=\"G\" designType=\"imgplus\" templateType=\"blocks\"", "G", zvComponentTemplateType_None,
         zvComponentDesignType_ImagePlus, false, ""},
        // Once a file has loaded, an absent or unknown design type is none.
        {"name=\"G\" designType=\"other\"", "G", zvComponentTemplateType_None, zvComponentDesignType_None, false, ""},
        {"", "", zvComponentTemplateType_None, zvComponentDesignType_None, false, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto comp = read(c.attributes);
        EXPECT_EQ(captionOf(comp.get()), c.caption);
        EXPECT_EQ(value(comp.get(), &ISchemaComponent::get_templateType), c.templateType);
        EXPECT_EQ(value(comp.get(), &ISchemaComponent::get_designType), c.designType);
        EXPECT_EQ(flag(comp.get(), &ISchemaComponent::get_editable), c.editable);
        EXPECT_EQ(text(comp.get(), &ISchemaComponent::get_editDialog), c.editDialog);
    }
}

TEST_F(Components, BeforeInitialize)
{
    ComPtr<ISchemaComponent> c;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
    // Before Initialize the design type is Comment. A loaded file without a design type gives None
    // instead.
    EXPECT_EQ(value(c.get(), &ISchemaComponent::get_designType), zvComponentDesignType_Comment);
    EXPECT_EQ(value(c.get(), &ISchemaComponent::get_Type), zvComponentType_NotDefined);
    EXPECT_EQ(text(c.get(), &ISchemaComponent::get_beginningImage), "");
    EXPECT_EQ(nameOf(c.get()), "");
    EXPECT_EQ(countOf(propertiesOf(c.get()).get()), 0);
    // A null Bstr pointer makes each getter answer E_POINTER.
    Bstr* none = nullptr;
    EXPECT_EQ(c->get_Name(none), E_POINTER);
    EXPECT_EQ(c->get_editDialog(none), E_POINTER);
}

TEST_F(Components, InitializeResults)
{
    write("Full.xml", definition("name=\"Full\"", "<Properties><Property name=\"a\"/></Properties>"));
    write("CodeTemplates/PHP/FullPHP.xml", "<CodeTemplate/>");
    write("Field.xml", definition("name=\"Field\" type=\"Object\""));
    write("Bad.xml", "<Component name=\"Bad\">");

    // clang-format off
    struct Case {
        const char* name;
        const char* lang;
        HRESULT hr;
        bool nameIsReason;  // the parse error's reason replaced the Name
    } cases[] = {
        {"Full", "PHP", S_OK, false},
        {"full", "php", S_OK, false},       // files in other case than asked
        {"Full", "VBS", S_FALSE, true},     // no code template part
        {"Field", "VBS", S_OK, false},      // objects read no part
        {"Missing", "PHP", E_FAIL, true},
        {"Bad", "PHP", E_FAIL, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.lang);
        HRESULT hr = E_UNEXPECTED;
        auto comp = component(c.name, c.lang, &hr);
        EXPECT_EQ(hr, c.hr);
        const std::string name = nameOf(comp.get());
        if (c.nameIsReason) {
            // A reason is checked only by its length, over ten characters, so its wording may
            // change.
            EXPECT_GT(name.size(), 10u) << name;
        } else {
            // Names are compared without case because the files may be found in another case.
            EXPECT_EQ(zv::text::toLower(name), zv::text::toLower(c.name));
        }
    }
    // Without its part, the definition file is still fully read.
    HRESULT hr = E_UNEXPECTED;
    auto partless = component("Full", "VBS", &hr);
    EXPECT_EQ(names(propertiesOf(partless.get()).get()), (Strings{"a"}));
    // The S_FALSE reason in Name names the missing part file, FullVBS.xml.
    EXPECT_NE(nameOf(partless.get()).find("FullVBS.xml"), std::string::npos) << nameOf(partless.get());
}

TEST_F(Components, EmptyLanguageReadsThePartBesideTheLanguages)
{
    write("Y.xml", definition("name=\"Y\""));
    write("CodeTemplates/Y.xml", "<CodeTemplate><Includes><Include url=\"y.inc\"/></Includes></CodeTemplate>");
    // Both an empty Bstr and one made from null read CodeTemplates/Y.xml, the part outside any
    // language folder.
    for (const char* lang : {"", static_cast<const char*>(nullptr)}) {
        ComPtr<ISchemaComponent> c;
        ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
        ASSERT_EQ(c->Initialize(Bstr("Y"), Bstr(lang)), S_OK);
        ComPtr<ISchemaElements> includes;
        ASSERT_EQ(c->get_includes(includes.put()), S_OK);
        EXPECT_EQ(names(includes.get()), (Strings{"y.inc"}));
    }
}

TEST_F(Components, ActionsAndIncludesFromDefinitionThenPart)
{
    write("A.xml", definition("name=\"A\"",
                              "<Actions><Action name=\"Custom Code\" value=\"CustomCode\"/><Action name=\"Same\"/>"
                              "<Action value=\"nameless\"/><Action name=\"Empty\" value=\"\"/></Actions>"
                              "<Includes><Include url=\"a.php\"/><Include/></Includes>"));
    write("CodeTemplates/PHP/APHP.xml",
          "<CodeTemplate name=\"ignored\" type=\"Object\">"
          "<Actions><Action name=\"FromPart\"/></Actions>"
          "<Includes><Include url=\"part.php\"/></Includes></CodeTemplate>");
    HRESULT hr = E_UNEXPECTED;
    auto a = component("A", "PHP", &hr);
    ASSERT_EQ(hr, S_OK);
    // The part's root attributes are ignored, so Name and Type come from the definition alone.
    EXPECT_EQ(nameOf(a.get()), "A");  // the part's root attributes are not read
    EXPECT_EQ(value(a.get(), &ISchemaComponent::get_Type), zvComponentType_NotDefined);

    ComPtr<ISchemaElements> actions;
    ASSERT_EQ(a->get_actions(actions.put()), S_OK);
    // Actions without a name are dropped. A missing value takes the name, as Same shows, while an
    // empty value stays empty. Actions from the part follow those from the definition.
    EXPECT_EQ(names(actions.get()), (Strings{"Custom Code", "Same", "Empty", "FromPart"}));
    EXPECT_EQ(values(actions.get()), (Strings{"CustomCode", "Same", "", "FromPart"}));
    Variant item;
    ASSERT_EQ(actions->get_Item(1, &item), S_OK);
    // Item is indexed from 1 here, and an action's Data is empty.
    EXPECT_EQ(zv::disp::get(item.pdispVal(), u"Data").vt(), VT_EMPTY);

    ComPtr<ISchemaElements> includes;
    ASSERT_EQ(a->get_includes(includes.put()), S_OK);
    ASSERT_EQ(countOf(includes.get()), 3);
    Variant v;
    ASSERT_EQ(includes->get_Item(2, &v), S_OK);
    // An Include without a url keeps its place as VT_NULL. Includes from the part come after those
    // from the definition, so part.php is third.
    EXPECT_EQ(v.vt(), VT_NULL);
    EXPECT_EQ(names(includes.get())[2], "part.php");
}

TEST_F(Components, CompatibilityList)
{
    write("TypeLib.xml",
          "<TypeLib><List name=\"Containers\"><Item name=\"Grid\"/><Item name=\"Record\"/>"
          "<Item value=\"nameless\"/><Item name=\"Panel\"/></List></TypeLib>");
    struct Case {
        const char* body;
        Strings expected;
    } cases[] = {
        {"<Compatibility list=\"Containers\"/>", {"Record", "Panel"}},  // never itself
        {"<Compatibility list=\"Containers\"><Component name=\"Panel\"/><Component name=\"Grid\"/>"
         "<Component/></Compatibility>",
         {"Record", "Panel", "Panel"}},
        {"<Compatibility><Component name=\"Label\"/></Compatibility>"
         "<Compatibility><Component name=\"Second\"/></Compatibility>",
         {"Label"}},
        {"<Compatibility list=\"NoSuchList\"/>", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto grid = read("name=\"Grid\"", c.body);
        ComPtr<ISchemaElements> compatible;
        ASSERT_EQ(grid->get_compatibilityList(compatible.put()), S_OK);
        EXPECT_EQ(names(compatible.get()), c.expected);
    }
}

TEST_F(Components, SecondInitializeAddsToTheFirst)
{
    write("A.xml", definition("name=\"A\"", "<Properties><Property name=\"a\"/></Properties>"));
    write("B.xml", definition("name=\"B\" type=\"Container\"", "<Properties><Property name=\"b\"/></Properties>"));
    write("CodeTemplates/PHP/APHP.xml", "<CodeTemplate/>");
    write("CodeTemplates/PHP/BPHP.xml", "<CodeTemplate/>");
    auto c = component("A", "PHP");
    ASSERT_EQ(c->Initialize(Bstr("B"), Bstr("PHP")), S_OK);
    EXPECT_EQ(nameOf(c.get()), "B");
    // A second Initialize on the same object replaces Name but appends the new properties to the
    // old.
    EXPECT_EQ(names(propertiesOf(c.get()).get()), (Strings{"a", "b"}));
}

TEST_F(Components, DispatchFaceAnswersAsTheInterface)
{
    write("G.xml", definition("name=\"G\" type=\"Container\" caption=\"Grid\"",
                              "<Properties><Property name=\"p\" controlType=\"ListBox\"/></Properties>"));
    write("CodeTemplates/PHP/GPHP.xml", "<CodeTemplate/>");
    ComPtr<IDispatch> g;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &g), S_OK);
    // Initialize called through IDispatch returns no value, so the result is VT_EMPTY.
    EXPECT_EQ(zv::disp::call(g.get(), u"Initialize", {Variant("G"), Variant("PHP")}).vt(), VT_EMPTY);
    EXPECT_EQ(zv::disp::get(g.get(), u"type").toInt(), zvComponentType_Container);
    EXPECT_EQ(zv::disp::get(g.get(), u"Caption").toUtf8(), "Grid");
    Variant props = zv::disp::get(g.get(), u"Properties");
    ASSERT_EQ(props.vt(), VT_DISPATCH);
    EXPECT_EQ(zv::disp::get(props.pdispVal(), u"Count").toInt(), 1);
    Variant first = zv::disp::get(props.pdispVal(), u"Item", {Variant(1)});
    ASSERT_EQ(first.vt(), VT_DISPATCH);
    // controlType ListBox gives the property type zvPropList.
    EXPECT_EQ(zv::disp::get(first.pdispVal(), u"Type").toInt(), zvPropList);
    Variant p = zv::disp::get(g.get(), u"Property", {Variant("p")});
    ASSERT_EQ(p.vt(), VT_DISPATCH);
    // Looking up Property by name returns the same object that the collection holds.
    EXPECT_TRUE(IsSameObject(p.pdispVal(), first.pdispVal()));
    // Item 2 of a one-element collection fails, and disp::get raises that failure as ComError.
    EXPECT_THROW(zv::disp::get(props.pdispVal(), u"Item", {Variant(2)}), ComError);
}

}  // namespace

}  // namespace zv::schema::test
