// The four sections every definition may hold (value lists, properties,
// collections, events) and the shared lists of TypeLib.xml.

#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/xml/xmldom.h"
#include "schematest.h"

namespace zv::schema::test {

namespace {

// Fixture whose read helper overwrites C.xml with one definition body, writes an empty PHP code
// template for C, and initializes a fresh component "C" in PHP, so every call, including each loop
// iteration of a test, reads its own file anew.
class Readers : public SchemaFolder {
protected:
    // A component "C" whose definition holds body; an empty code template part.
    ComPtr<ISchemaComponent> read(const std::string& body, const std::string& rootAttributes = "name=\"C\"")
    {
        write("C.xml", definition(rootAttributes, body));
        // The template path joins the component name and the language: component C in PHP gives
        // CodeTemplates/PHP/CPHP.xml.
        write("CodeTemplates/PHP/CPHP.xml", "<CodeTemplate/>");
        // Seeded with E_UNEXPECTED because component() leaves hr untouched when creation itself
        // fails, so that case still fails the S_OK check.
        HRESULT hr = E_UNEXPECTED;
        ComPtr<ISchemaComponent> c = component("C", "PHP", &hr);
        EXPECT_EQ(hr, S_OK) << nameOf(c.get());
        return c;
    }
};

// Each text attribute must land in exactly one getter, and every other text getter must still read
// empty.
TEST_F(Readers, PropertyTextAttributesFillTheirFields)
{
    using P = ISchemaProperty;
    // Pairs an XML attribute with the getter that exposes it; several names differ between the two
    // (listSource maps to get_Source, dialogParameters to get_DialogParams).
    struct Case {
        const char* attribute;
        HRESULT (P::*getter)(Bstr*);
    } cases[] = {
        {"caption", &P::get_Caption},
        {"description", &P::get_Description},
        {"listSource", &P::get_Source},
        {"dialogPath", &P::get_DialogPath},
        {"validationRule", &P::get_ValidationRule},
        {"validationMessage", &P::get_ValidationMessage},
        {"default", &P::get_Default},
        {"dependsFrom", &P::get_DependsFrom},
        {"dialogParameters", &P::get_DialogParams},
        {"defaultFilter", &P::get_DefaultFilter},
        {"XPathQuery", &P::get_XPathQuery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // The value holds the attribute's own name, so no two cases share a value. It ends with a
        // space and two bytes above 0x7F, so it must survive the UTF-8 to BSTR round trip
        // unchanged, trailing space included.
        const std::string value = std::string("v-") + c.attribute + " \xC3\xA4";
        auto comp =
            read("<Properties><Property name=\"p\" " + std::string(c.attribute) + "=\"" + value + "\"/></Properties>");
        ComPtr<P> p = property(comp.get(), "p");
        ASSERT_TRUE(p);
        // text() also expects S_OK and a non-null BSTR.
        EXPECT_EQ(text(p.get(), c.getter), value);
        // Every other text field stays empty.
        for (const Case& other : cases)
            if (&other != &c) {
                // Empty here means an empty string, not null, since text() rejects a null BSTR.
                EXPECT_EQ(text(p.get(), other.getter), "") << other.attribute;
            }
    }
}

TEST_F(Readers, PropertyWithoutAttributesReadsCreationValues)
{
    // A Property element with no attributes at all is still kept as one entry.
    auto comp = read("<Properties><Property/></Properties>");
    ComPtr<ISchemaElements> props = propertiesOf(comp.get());
    ASSERT_EQ(countOf(props.get()), 1);
    // With no name attribute, the property is stored under the empty string and found by it.
    ComPtr<ISchemaProperty> p = property(comp.get(), "");  // entered under the empty name
    ASSERT_TRUE(p);
    EXPECT_EQ(text(p.get(), &ISchemaProperty::get_Name), "");
    // Missing type attributes read as the NotDefined enum values, not as zero-initialized garbage.
    EXPECT_EQ(value(p.get(), &ISchemaProperty::get_Type), zvPropNotDefined);
    EXPECT_EQ(value(p.get(), &ISchemaProperty::get_DataType), zvDTNotDefined);
    // Visible is the only flag that defaults to true; every other flag defaults to false.
    EXPECT_TRUE(flag(p.get(), &ISchemaProperty::get_Visible));
    EXPECT_FALSE(flag(p.get(), &ISchemaProperty::get_Required));
    EXPECT_FALSE(flag(p.get(), &ISchemaProperty::get_ReadOnly));
    EXPECT_FALSE(flag(p.get(), &ISchemaProperty::get_CustomDialog));
    EXPECT_FALSE(flag(p.get(), &ISchemaProperty::get_FromListOnly));
    EXPECT_FALSE(flag(p.get(), &ISchemaProperty::get_IsLanguageDependent));
}

// A flag is true only for the text "true" in any letter case, so "yes" and "1" read false.
// isVisible works the other way round: it goes false only on "false" in any case, and "no" or an
// empty value keeps it true.
TEST_F(Readers, PropertyFlags)
{
    using P = ISchemaProperty;
    // clang-format off
    struct Case {
        const char* attributes;
        HRESULT (P::*getter)(VARIANT_BOOL*);
        bool expected;
    } cases[] = {
        {"required=\"True\"", &P::get_Required, true},
        {"required=\"yes\"", &P::get_Required, false},
        {"readOnly=\"TRUE\"", &P::get_ReadOnly, true},
        {"customDialog=\"true\"", &P::get_CustomDialog, true},
        {"customDialog=\"1\"", &P::get_CustomDialog, false},
        {"fromListOnly=\"tRuE\"", &P::get_FromListOnly, true},
        {"isVisible=\"false\"", &P::get_Visible, false},
        {"isVisible=\"FALSE\"", &P::get_Visible, false},
        {"isVisible=\"no\"", &P::get_Visible, true},
        {"isVisible=\"\"", &P::get_Visible, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto comp = read("<Properties><Property name=\"p\" " + std::string(c.attributes) + "/></Properties>");
        // property() returns null on a miss, so the attribute must leave the property name intact
        // for this lookup to work.
        EXPECT_EQ(flag(property(comp.get(), "p").get(), c.getter), c.expected);
    }
}

// Control and data types are matched without regard to case ("combobox", "BOOLEAN"). Unknown names
// ("Slider", "Date"), empty values and a value with a leading space (" Text") all read as
// NotDefined, so nothing is trimmed.
TEST_F(Readers, PropertyControlAndDataTypes)
{
    struct Case {
        const char* controlType;
        PropertyType type;
        const char* dataType;
        PropertyDataType data;
    } cases[] = {
        {"TextBox", zvPropText, "Text", zvDTText},
        {"combobox", zvPropCombo, "number", zvDTNumber},
        {"listbox", zvPropList, "BOOLEAN", zvDTBoolean},
        {"CheckBox", zvPropCheck, "Name", zvDTName},
        {"Password", zvPropPassword, "Date", zvDTNotDefined},
        {"Slider", zvPropNotDefined, "", zvDTNotDefined},
        {"", zvPropNotDefined, " Text", zvDTNotDefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlType);
        // Both attributes are always written, even when empty, so the empty-value case really
        // reaches the reader.
        auto comp = read("<Properties><Property name=\"p\" controlType=\"" + std::string(c.controlType) +
                         "\" dataType=\"" + c.dataType + "\"/></Properties>");
        ComPtr<ISchemaProperty> p = property(comp.get(), "p");
        EXPECT_EQ(value(p.get(), &ISchemaProperty::get_Type), c.type);
        EXPECT_EQ(value(p.get(), &ISchemaProperty::get_DataType), c.data);
    }
}

// The ordered list keeps duplicate names, but a lookup by name returns the first one, and names
// compare case-sensitively.
TEST_F(Readers, PropertyTableKeepsTheFirstOfOneNameAndComparesExactly)
{
    auto comp = read(
        "<Properties><Property name=\"Caption\" caption=\"first\"/><Property name=\"Caption\" caption=\"second\"/>"
        "</Properties>");
    // Both Caption entries appear, in document order.
    EXPECT_EQ(names(propertiesOf(comp.get()).get()), (Strings{"Caption", "Caption"}));
    EXPECT_EQ(text(property(comp.get(), "Caption").get(), &ISchemaProperty::get_Caption), "first");
    ComPtr<ISchemaProperty> none;
    // A lookup that misses returns S_FALSE, not an error, and leaves the out pointer null.
    EXPECT_EQ(comp->get_Property(Bstr("caption"), none.put()), S_FALSE);
    EXPECT_FALSE(none);
}

TEST_F(Readers, ValueLists)
{
    // Covers a duplicate list name, an item with no name, an item with an empty name, a List with
    // no name, and a List with no items.
    auto comp = read(
        "<Lists>"
        "<List name=\"YesNo\"><Item name=\"Yes\" value=\"1\"/><Item name=\"No\" value=\"0\" filter=\"f\"/></List>"
        "<List name=\"YesNo\"><Item name=\"Other\"/></List>"
        "<List name=\"Broken\"><Item name=\"a\"/><Item value=\"b\"/></List>"
        "<List name=\"EmptyName\"><Item name=\"\"/></List>"
        "<List><Item name=\"nameless\"/></List>"
        "<List name=\"Empty\"/>"
        "</Lists>");
    ComPtr<ISchemaElements> yesNo = list(comp.get(), "YesNo");
    ASSERT_TRUE(yesNo);
    // For lists, the first of one name wins entirely: the items of the second YesNo are not merged
    // in.
    EXPECT_EQ(names(yesNo.get()), (Strings{"Yes", "No"}));  // the second list of one name is dropped
    EXPECT_EQ(values(yesNo.get()), (Strings{"1", "0"}));
    Variant item;
    // get_Item is 1-based, so index 1 is "Yes".
    ASSERT_EQ(yesNo->get_Item(1, &item), S_OK);
    // Without a filter attribute, Data is VT_NULL rather than an empty string.
    EXPECT_EQ(zv::disp::get(item.pdispVal(), u"Data").vt(), VT_NULL);  // no filter attribute
    ASSERT_EQ(yesNo->get_Item(2, &item), S_OK);
    // An item's filter attribute is exposed as its Data property.
    EXPECT_EQ(zv::disp::get(item.pdispVal(), u"Data").toUtf8(), "f");

    // One item without a name, or with an empty name, makes the whole list absent. "yesno" misses
    // only because lookups are case-sensitive.
    for (const char* absent : {"Broken", "EmptyName", "yesno"}) {
        HRESULT hr = E_UNEXPECTED;
        EXPECT_FALSE(list(comp.get(), absent, &hr)) << absent;
        // Absent lists answer S_FALSE, the same result as an unknown name.
        EXPECT_EQ(hr, S_FALSE) << absent;
    }
    // A List with no items is still found, with Count 0. Only bad items make a list absent.
    ComPtr<ISchemaElements> empty = list(comp.get(), "Empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(countOf(empty.get()), 0);
}

// An inline collection declares its properties inside the Collection element. Its List lookup
// still resolves against the component's root Lists.
TEST_F(Readers, ListsComeFromTheDocumentRootForInlineCollections)
{
    auto comp = read(
        "<Lists><List name=\"L\"><Item name=\"x\"/></List></Lists>"
        "<Collections><Collection name=\"Sorts\" object=\"Sort\">"
        "<Properties><Property name=\"Field\" listSource=\"L\"/></Properties></Collection></Collections>");
    ComPtr<ISchemaCollection> sorts = collection(comp.get(), "Sorts");
    ASSERT_TRUE(sorts);
    // L is declared at component level, yet it is reachable through the collection.
    EXPECT_EQ(names(list(sorts.get(), "L").get()), (Strings{"x"}));
    ComPtr<ISchemaCollectionObject> object = objectOf(sorts.get());
    // The object's name comes from the Collection's object attribute.
    EXPECT_EQ(nameOf(object.get()), "Sort");
    // An inline object has no caption, and here its name is not used in its place.
    EXPECT_EQ(captionOf(object.get()), "");
    EXPECT_EQ(names(propertiesOf(object.get()).get()), (Strings{"Field"}));
    EXPECT_EQ(captionOf(sorts.get()), "");
}

TEST_F(Readers, Events)
{
    // Covers type="Client" in two letter cases, a nameless event, an empty-named event, and a
    // duplicate BeforeShow.
    auto comp = read(
        "<Events><Event name=\"BeforeShow\" caption=\"Before Show\" description=\"d\"/>"
        "<Event name=\"onclick\" type=\"Client\" caption=\"Click\"/>"
        "<Event name=\"onload\" type=\"client\"/>"
        "<Event caption=\"nameless\"/><Event name=\"\"/>"
        "<Event name=\"BeforeShow\" description=\"second\"/></Events>");
    ComPtr<ISchemaElements> server, client;
    ASSERT_EQ(comp->get_ServerEvents(server.put()), S_OK);
    ASSERT_EQ(comp->get_ClientEvents(client.put()), S_OK);
    // Only the exact text "Client" makes an event a client event, so "client" lands among server
    // events. Events with a missing or empty name are dropped, and duplicates stay in document
    // order.
    EXPECT_EQ(names(server.get()), (Strings{"BeforeShow", "onload", "BeforeShow"}));
    EXPECT_EQ(names(client.get()), (Strings{"onclick"}));

    ComPtr<ISchemaEvent> e;
    // A lookup by name returns the first BeforeShow, whose description is "d", not "second".
    ASSERT_EQ(comp->get_ServerEvent(Bstr("BeforeShow"), e.put()), S_OK);
    EXPECT_EQ(text(e.get(), &ISchemaEvent::get_Description), "d");
    EXPECT_EQ(text(e.get(), &ISchemaEvent::get_Caption), "Before Show");
    ASSERT_EQ(comp->get_ServerEvent(Bstr("onload"), e.put()), S_OK);
    EXPECT_EQ(text(e.get(), &ISchemaEvent::get_Caption), "");  // no caption: empty, never null
    // onload is a server event, so the client lookup misses. It also clears e, which still held
    // onload from the previous call.
    EXPECT_EQ(comp->get_ClientEvent(Bstr("onload"), e.put()), S_FALSE);
    EXPECT_FALSE(e);
}

TEST_F(Readers, CollectionsFromObjectFiles)
{
    // An object file's root element need not be Component. Its name attribute ("Col"), not the
    // file name, becomes the object's name.
    write("Column.xml",
          "<Column name=\"Col\" caption=\"Grid Column\"><Properties><Property name=\"width\"/>"
          "</Properties><Events><Event name=\"BeforeShow\"/></Events></Column>");
    write("Plain.xml", "<Plain name=\"PlainObject\"/>");
    auto comp = read(
        "<Collections><Collection name=\"Columns\" object=\"Column\"/>"
        "<Collection name=\"Missing\" object=\"NoSuchFile\"/>"
        "<Collection name=\"Plains\" object=\"Plain\"/></Collections>");
    // A collection whose object file is missing is left out of the list entirely, not kept as an
    // empty entry.
    EXPECT_EQ(names(collectionsOf(comp.get()).get()), (Strings{"Columns", "Plains"}));
    EXPECT_FALSE(collection(comp.get(), "Missing"));

    ComPtr<ISchemaCollection> columns = collection(comp.get(), "Columns");
    ASSERT_TRUE(columns);
    // The collection's name comes from the Collection element, not from the object file.
    EXPECT_EQ(nameOf(columns.get()), "Columns");
    EXPECT_EQ(captionOf(columns.get()), "");
    ComPtr<ISchemaCollectionObject> column = objectOf(columns.get());
    EXPECT_EQ(nameOf(column.get()), "Col");
    EXPECT_EQ(captionOf(column.get()), "Grid Column");
    // The collection and its object carry one definition, read once.
    ComPtr<ISchemaProperty> a = property(columns.get(), "width"), b = property(column.get(), "width");
    ASSERT_TRUE(a && b);
    // The collection exposes its object's property objects themselves, so both lookups give one
    // and the same COM identity.
    EXPECT_TRUE(IsSameObject(a.get(), b.get()));
    ComPtr<ISchemaElements> events;
    ASSERT_EQ(column->get_ServerEvents(events.put()), S_OK);
    EXPECT_EQ(names(events.get()), (Strings{"BeforeShow"}));

    ComPtr<ISchemaCollectionObject> plain = objectOf(collection(comp.get(), "Plains").get());
    // This is unlike the inline object of the earlier test, whose caption stayed empty.
    EXPECT_EQ(captionOf(plain.get()), "PlainObject");  // no caption: the name
}

TEST_F(Readers, SharedListsFromTypeLib)
{
    // The root element's name does not matter.
    write(
        "TypeLib.xml",
        "<Anything><List name=\"Align\"><Item name=\"Left\" value=\"left\" filter=\"h\"/><Item name=\"Right\"/></List>"
        "<List name=\"Align\"><Item name=\"Center\"/></List>"
        "<List name=\"Bad\"><Item name=\"a\"/><Item/></List>"
        "<List name=\"Local\"><Item name=\"from typelib\"/></List></Anything>");
    // The component declares its own Local list, which collides by name with one in TypeLib.
    auto comp = read(
        "<Lists><List name=\"Local\"><Item name=\"local\"/></List></Lists>"
        "<Properties><Property name=\"a\" listSource=\"Align\"/><Property name=\"b\" listSource=\"Bad\"/>"
        "<Property name=\"c\" listSource=\"Local\"/><Property name=\"d\" listSource=\"Nowhere\"/></Properties>");
    // Every List of the name counts, in document order.
    EXPECT_EQ(names(list(comp.get(), "Align").get()), (Strings{"Left", "Right", "Center"}));
    // In a shared list, one item without a name makes the whole merged list absent.
    EXPECT_FALSE(list(comp.get(), "Bad"));
    // A list of the definition itself takes precedence over a TypeLib list of the same name.
    EXPECT_EQ(names(list(comp.get(), "Local").get()), (Strings{"local"}));
    HRESULT hr = E_UNEXPECTED;
    // A name found nowhere answers S_FALSE.
    EXPECT_FALSE(list(comp.get(), "Nowhere", &hr));
    EXPECT_EQ(hr, S_FALSE);
    // The property keeps its list source either way.
    EXPECT_EQ(text(property(comp.get(), "d").get(), &ISchemaProperty::get_Source), "Nowhere");
}

TEST_F(Readers, BrokenTypeLibLeavesListsAbsent)
{
    // The XML is not well formed (the root is never closed). read() still expects S_OK, so a bad
    // TypeLib costs only the shared lists.
    write("TypeLib.xml", "<TypeLib><List name=\"Align\"><Item name=\"Left\"/></List>");
    auto comp = read("<Properties><Property name=\"a\" listSource=\"Align\"/></Properties>");
    EXPECT_FALSE(list(comp.get(), "Align"));
    EXPECT_EQ(text(property(comp.get(), "a").get(), &ISchemaProperty::get_Source), "Align");
}

TEST_F(Readers, TypelibHandedOverIsUsedForTheNextRead)
{
    // A TypeLib.xml on disk with a different item, so the test can tell which source was used.
    write("TypeLib.xml", "<TypeLib><List name=\"Align\"><Item name=\"from disk\"/></List></TypeLib>");
    write("C.xml", definition("name=\"C\"", "<Properties><Property name=\"a\" listSource=\"Align\"/></Properties>"));
    write("CodeTemplates/PHP/CPHP.xml", "<CodeTemplate/>");

    // The handed-over element comes from a separately loaded DOM document. Its documentElement is
    // what gets passed in.
    ComPtr<IDispatch> doc = zv::xml::makeDocumentObject();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ComPtr<IZVXMLDOMDocument> dom = doc.as<IZVXMLDOMDocument>();
    ASSERT_EQ(dom->loadXML(Bstr("<T><List name=\"Align\"><Item name=\"handed over\"/></List></T>"), &loaded), S_OK);
    ComPtr<IZVXMLDOMNode> root;
    ASSERT_EQ(dom->get_documentElement(root.put()), S_OK);

    ComPtr<ISchemaComponent> c;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &c), S_OK);
    // A null element is refused with E_INVALIDARG.
    EXPECT_EQ(c->put__typelib(nullptr), E_INVALIDARG);
    // The element must be put before Initialize, because the lists are read during Initialize.
    EXPECT_EQ(c->put__typelib(root.get()), S_OK);
    ASSERT_EQ(c->Initialize(Bstr("C"), Bstr("PHP")), S_OK);
    // The handed-over element replaces TypeLib.xml entirely: its item appears and the disk file's
    // does not.
    EXPECT_EQ(names(list(c.get(), "Align").get()), (Strings{"handed over"}));

    // Through IDispatch as a script puts it; something that is not an element is
    // refused and leaves nothing held.
    ComPtr<IDispatch> other;
    ASSERT_EQ(zv::createInstance("ZVSchema.SchemaComponent", &other), S_OK);
    // A first put of the element through IDispatch is accepted.
    zv::disp::put(other.get(), u"_typelib", Variant(static_cast<IDispatch*>(root.get())));
    try {
        // Putting the document, not an element, raises ComError carrying E_NOINTERFACE.
        zv::disp::put(other.get(), u"_typelib", Variant(doc.get()));
        ADD_FAILURE() << "a document is not an element";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_NOINTERFACE);
    }
    // The refused put also dropped the element accepted on the earlier put, so this Initialize
    // falls back to TypeLib.xml on disk.
    zv::disp::call(other.get(), u"Initialize", {Variant("C"), Variant("PHP")});
    EXPECT_EQ(names(list(other.as<ISchemaObject>().get(), "Align").get()), (Strings{"from disk"}));
}

}  // namespace

}  // namespace zv::schema::test
