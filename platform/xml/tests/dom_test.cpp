// The COM face, driven late-bound as scripts drive it.

#include <gtest/gtest.h>

#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "platform/xml/xmldom.h"
#include "xmltest.h"

using namespace zv::xml;
using zv::xml::test::fixture;

namespace {

// Returns the IUnknown pointer that QueryInterface gives for p, or an empty pointer for null. COM
// identity makes this pointer the same for any two interfaces of one object.
ComPtr<IUnknown> identity(IUnknown* p)
{
    ComPtr<IUnknown> u;
    if (p) p->QueryInterface(IID_IUnknown, u.putVoid());
    return u;
}

// True when both variants hold dispatch pointers to the same object. Two null dispatch values also
// compare equal, since both identities are empty.
bool same(const Variant& a, const Variant& b)
{
    return a.vt() == VT_DISPATCH && b.vt() == VT_DISPATCH && identity(a.pdispVal()) == identity(b.pdispVal());
}

using D = ComPtr<IDispatch>;

// Holds the object a result names: nothing else may keep it alive.
D obj(const Variant& v)
{
    // A non-object or null object throws, so a test fails with an exception instead of
    // dereferencing null.
    if (v.vt() != VT_DISPATCH || !v.pdispVal()) throw std::runtime_error("not an object");
    return D(v.pdispVal());
}

// get, call and put forward by name to the zv::disp helpers, so every test drives the objects
// late-bound through IDispatch.
Variant get(const D& o, std::u16string_view name, std::vector<Variant> args = {})
{
    return zv::disp::get(o.get(), name, std::move(args));
}
Variant call(const D& o, std::u16string_view name, std::vector<Variant> args = {})
{
    return zv::disp::call(o.get(), name, std::move(args));
}
void put(const D& o, std::u16string_view name, Variant value) { zv::disp::put(o.get(), name, std::move(value)); }

// Methods such as item, selectSingleNode and nextNode report "nothing" as a VT_DISPATCH holding
// null. getAttribute and nodeValue report it as VT_NULL instead.
bool isNullObject(const Variant& v) { return v.vt() == VT_DISPATCH && v.pdispVal() == nullptr; }

std::string text(const Variant& v) { return v.toUtf8(); }

// Creates a document object, sets async and validateOnParse to false before load, and loads the
// definition fixture. It throws unless load returns VARIANT_TRUE, so callers always start from a
// loaded tree.
ComPtr<IDispatch> loadedDefinition()
{
    ComPtr<IDispatch> doc = makeDocumentObject();
    put(doc, u"async", Variant(false));
    put(doc, u"validateOnParse", Variant(false));
    Variant ok = call(doc, u"load", {Variant(fixture("definition.xml").string())});
    if (ok.vt() != VT_BOOL || ok.boolVal() != VARIANT_TRUE) throw std::runtime_error("definition does not load");
    return doc;
}

}  // namespace

// nodeType is 1 for elements and 4 for CDATA, and a missing attribute reads as VT_NULL. The
// selected list has length 2, so item gives a null object for both 2 and -1.
TEST(XmlDom, ReadsNodesByName)
{
    ComPtr<IDispatch> doc = loadedDefinition();
    D root = obj(get(doc, u"documentElement"));
    EXPECT_EQ(text(get(root, u"nodeName")), "Component");
    EXPECT_EQ(get(root, u"nodeType").toInt(), 1);
    // The attribute is fetched with get here and with call below, and both forms are expected to
    // return it.
    EXPECT_EQ(text(get(root, u"getAttribute", {Variant("caption")})), "Data grid");
    EXPECT_EQ(call(root, u"getAttribute", {Variant("nothing")}).vt(), VT_NULL);

    Variant items = call(root, u"selectNodes", {Variant("Lists/List[@name=\"Colors\"]/Item")});
    EXPECT_EQ(get(obj(items), u"length").toInt(), 2);
    Variant first = call(obj(items), u"item", {Variant(0)});
    EXPECT_EQ(text(call(obj(first), u"getAttribute", {Variant("name")})), "Red");
    EXPECT_TRUE(isNullObject(call(obj(items), u"item", {Variant(2)})));
    EXPECT_TRUE(isNullObject(call(obj(items), u"item", {Variant(-1)})));
    EXPECT_EQ(call(obj(first), u"getAttribute", {Variant("filter")}).vt(), VT_NULL);

    Variant search = call(root, u"selectSingleNode", {Variant("Search")});
    Variant cdata = get(obj(search), u"firstChild");
    EXPECT_EQ(get(obj(cdata), u"nodeType").toInt(), 4);
    EXPECT_EQ(text(get(obj(cdata), u"nodeValue")), "<% if a < b %>");
    // An element has no nodeValue, so it reads as VT_NULL.
    EXPECT_EQ(get(root, u"nodeValue").vt(), VT_NULL);
    EXPECT_TRUE(isNullObject(call(root, u"selectSingleNode", {Variant("Nothing")})));
    // ownerDocument must be the very object doc, compared by COM identity rather than by raw
    // pointer.
    EXPECT_TRUE(same(get(obj(search), u"ownerDocument"), Variant(doc.get())));
}

// Without preserveWhiteSpace, text trims the ends but keeps inner spaces. The property is put
// before the second loadXML, after which text comes back as written.
TEST(XmlDom, TextIsTrimmedUnlessWhitespaceIsKept)
{
    ComPtr<IDispatch> doc = makeDocumentObject();
    call(doc, u"loadXML", {Variant("<a>  two words \n</a>")});
    EXPECT_EQ(text(get(obj(get(doc, u"documentElement")), u"text")), "two words");
    put(doc, u"preserveWhiteSpace", Variant(true));
    call(doc, u"loadXML", {Variant("<a>  two words \n</a>")});
    EXPECT_EQ(text(get(obj(get(doc, u"documentElement")), u"text")), "  two words \n");
}

// The same node reached by XPath and through childNodes item 1's firstChild must be one COM
// object. parentNode of the root and the XPath "/" both give the document object. nodeOf and
// documentOf map COM objects back to Node and Document, and nodeOf(nullptr) gives an empty Node.
// makeNodeObject and makeDocumentObject return the object already handed out for a node.
TEST(XmlDom, OneNodeIsOneObject)
{
    ComPtr<IDispatch> doc = loadedDefinition();
    D root = obj(get(doc, u"documentElement"));
    Variant a = call(root, u"selectSingleNode", {Variant("Properties/Property")});
    Variant b = get(obj(get(obj(get(root, u"childNodes")), u"item", {Variant(1)})), u"firstChild");
    EXPECT_TRUE(same(a, b));
    EXPECT_TRUE(same(get(root, u"parentNode"), Variant(doc.get())));
    EXPECT_TRUE(same(call(root, u"selectSingleNode", {Variant("/")}), Variant(doc.get())));
    EXPECT_EQ(nodeOf(root.get()), documentOf(root.get())->documentElement());
    EXPECT_EQ(nodeOf(doc.get()).type(), NodeType::Document);
    EXPECT_FALSE(nodeOf(nullptr));
    EXPECT_TRUE(same(Variant(makeNodeObject(nodeOf(root.get())).get()), Variant(root.get())));
    EXPECT_TRUE(same(Variant(makeDocumentObject(documentOf(root.get())).get()), Variant(doc.get())));
}

// A selectNodes list enumerates three ways: through _NewEnum's IEnumVARIANT, through nextNode and
// through item. nextNode keeps a cursor that stays at a null object past the end until reset
// rewinds it.
TEST(XmlDom, ListsEnumerate)
{
    ComPtr<IDispatch> doc = loadedDefinition();
    D root = obj(get(doc, u"documentElement"));
    Variant list = call(root, u"selectNodes", {Variant("Properties/Property")});

    Variant e = get(obj(list), u"_NewEnum");
    ASSERT_EQ(e.vt(), VT_UNKNOWN);
    ComPtr<IEnumVARIANT> items;
    ASSERT_EQ(e.punkVal()->QueryInterface(IID_IEnumVARIANT, items.putVoid()), S_OK);
    std::string names;
    Variant item;
    ULONG fetched = 0;
    // The loop ends when Next stops returning S_OK.
    while (items->Next(1, &item, &fetched) == S_OK)
        names += text(call(obj(item), u"getAttribute", {Variant("name")})) + ";";
    EXPECT_EQ(names, "color;size;title;");

    names.clear();
    // n is reassigned in the condition, so the loop stops at the first null object.
    for (Variant n; !isNullObject(n = call(obj(list), u"nextNode"));) names += text(get(obj(n), u"xml")) + ";";
    EXPECT_NE(names.find("listSource=\"Colors\""), std::string::npos);
    EXPECT_TRUE(isNullObject(call(obj(list), u"nextNode")));
    call(obj(list), u"reset");
    EXPECT_FALSE(isNullObject(call(obj(list), u"nextNode")));

    Variant property = call(obj(list), u"item", {Variant(0)});
    Variant attributes = get(obj(property), u"attributes");
    // The first Property has 4 attributes, with caption second. getNamedItem returns a null object
    // for a missing name.
    EXPECT_EQ(get(obj(attributes), u"length").toInt(), 4);
    EXPECT_EQ(text(get(obj(get(obj(attributes), u"item", {Variant(1)})), u"name")), "caption");
    EXPECT_EQ(text(get(obj(call(obj(attributes), u"getNamedItem", {Variant("required")})), u"value")), "True");
    EXPECT_TRUE(isNullObject(call(obj(attributes), u"getNamedItem", {Variant("nothing")})));
    // Text nodes have no attribute map.
    Variant events = call(root, u"selectSingleNode", {Variant("Search")});
    EXPECT_TRUE(isNullObject(get(obj(get(obj(events), u"firstChild")), u"attributes")));
}

TEST(XmlDom, ParseErrorAfterAFailedLoad)
{
    ComPtr<IDispatch> doc = makeDocumentObject();
    Variant ok = call(doc, u"loadXML", {Variant("<a>\n<b>\n</a>")});
    EXPECT_EQ(ok.vt(), VT_BOOL);
    EXPECT_EQ(ok.boolVal(), VARIANT_FALSE);
    D error = obj(get(doc, u"parseError"));
    EXPECT_NE(get(error, u"errorCode").toInt(), 0);
    EXPECT_EQ(get(error, u"line").toInt(), 3);
    EXPECT_GT(get(error, u"linepos").toInt(), 0);
    EXPECT_FALSE(text(get(error, u"reason")).empty());
    EXPECT_EQ(text(get(error, u"srcText")), "</a>");
    EXPECT_TRUE(isNullObject(get(doc, u"documentElement")));

    ok = call(doc, u"load", {Variant(fixture("no-such-file.xml").string())});
    EXPECT_EQ(ok.boolVal(), VARIANT_FALSE);
    error = obj(get(doc, u"parseError"));
    EXPECT_EQ(get(error, u"errorCode").toInt(), HRESULT_FILE_NOT_FOUND);
    EXPECT_NE(text(get(error, u"url")).find("no-such-file.xml"), std::string::npos);

    ok = call(doc, u"loadXML", {Variant("<fine/>")});
    EXPECT_EQ(ok.boolVal(), VARIANT_TRUE);
    EXPECT_EQ(get(obj(get(doc, u"parseError")), u"errorCode").toInt(), 0);
}

// validateOnParse starts true, so the invalid-dtd fixture fails to load until it is turned off.
// resolveExternals reads false.
TEST(XmlDom, ValidationFollowsValidateOnParse)
{
    ComPtr<IDispatch> doc = makeDocumentObject();
    EXPECT_EQ(get(doc, u"validateOnParse").boolVal(), VARIANT_TRUE);
    Variant path(fixture("invalid-dtd/page.xml").string());
    EXPECT_EQ(call(doc, u"load", {path}).boolVal(), VARIANT_FALSE);
    put(doc, u"validateOnParse", Variant(false));
    EXPECT_EQ(call(doc, u"load", {path}).boolVal(), VARIANT_TRUE);
    EXPECT_EQ(get(doc, u"resolveExternals").boolVal(), VARIANT_FALSE);
}

// The path joins the temporary folder with backslash separators, and load is expected to accept
// it.
TEST(XmlDom, WindowsStylePathsLoad)
{
    zv::test::TempDir dir;
    dir.write("Sub/file.xml", "<ok/>");
    ComPtr<IDispatch> doc = makeDocumentObject();
    std::string path = dir.path().string() + "\\Sub\\file.xml";
    EXPECT_EQ(call(doc, u"load", {Variant(path)}).boolVal(), VARIANT_TRUE);
    EXPECT_EQ(text(get(obj(get(doc, u"documentElement")), u"nodeName")), "ok");
}

// A failing call surfaces as ComError. A bad XPath carries E_FAIL, a non-empty description and
// source "ZVXML". Appending the root into itself, a name containing a space, an unknown property
// and an empty save path must throw as well.
TEST(XmlDom, FailuresCarryADescription)
{
    ComPtr<IDispatch> doc = loadedDefinition();
    D root = obj(get(doc, u"documentElement"));
    try {
        call(root, u"selectNodes", {Variant("Lists/[")});
        ADD_FAILURE();
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_FAIL);
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_EQ(e.source().toUtf8(), "ZVXML");
    }
    EXPECT_THROW(call(root, u"appendChild", {Variant(root.get())}), ComError);
    EXPECT_THROW(call(doc, u"createElement", {Variant("bad name")}), ComError);
    EXPECT_THROW(call(doc, u"setProperty", {Variant("Unknown"), Variant("x")}), ComError);
    EXPECT_THROW(call(doc, u"save", {Variant("")}), ComError);
}

// SelectionNamespaces binds prefix d to urn:d, so "d:x" finds the x in the default namespace.
// Setting SelectionLanguage back to its saved value keeps the namespaces. Any language other than
// XPath throws.
TEST(XmlDom, SelectionPropertiesSaveAndRestore)
{
    ComPtr<IDispatch> doc = makeDocumentObject();
    call(doc, u"loadXML", {Variant("<r xmlns='urn:d'><x/></r>")});
    Variant saved = call(doc, u"getProperty", {Variant("SelectionLanguage")});
    EXPECT_EQ(text(saved), "XPath");
    call(doc, u"setProperty", {Variant("SelectionLanguage"), Variant("XPath")});
    call(doc, u"setProperty", {Variant("SelectionNamespaces"), Variant("xmlns:d='urn:d'")});
    D root = obj(get(doc, u"documentElement"));
    EXPECT_EQ(get(obj(call(root, u"selectNodes", {Variant("d:x")})), u"length").toInt(), 1);
    call(doc, u"setProperty", {Variant("SelectionLanguage"), saved});
    EXPECT_EQ(text(call(doc, u"getProperty", {Variant("SelectionNamespaces")})), "xmlns:d='urn:d'");
    EXPECT_THROW(call(doc, u"setProperty", {Variant("SelectionLanguage"), Variant("SQL")}), ComError);
}

// setAttribute takes the number 7 and writes it as "7". insertBefore places the comment ahead of
// button, and putting text fills button. The deep clone is taken before button and before are
// removed, so it keeps the old subtree. save then load gives back the changed tree, with url equal
// to the path string.
TEST(XmlDom, WritingAndSaving)
{
    zv::test::TempDir dir;
    ComPtr<IDispatch> doc = makeDocumentObject();
    Variant menu = call(doc, u"createElement", {Variant("menu")});
    call(doc, u"appendChild", {menu});
    call(obj(menu), u"setAttribute", {Variant("caption"), Variant("Main")});
    call(obj(menu), u"setAttribute", {Variant("before"), Variant(7)});
    Variant button = call(obj(menu), u"appendChild", {call(doc, u"createElement", {Variant("button")})});
    call(obj(menu), u"insertBefore", {call(doc, u"createComment", {Variant("old")}), button});
    put(obj(button), u"text", Variant("Open"));
    EXPECT_EQ(text(get(obj(menu), u"xml")),
              "<menu caption=\"Main\" before=\"7\"><!--old--><button>Open</button></menu>");
    EXPECT_EQ(call(obj(menu), u"hasChildNodes").boolVal(), VARIANT_TRUE);

    Variant copy = call(obj(menu), u"cloneNode", {Variant(true)});
    call(obj(menu), u"removeChild", {button});
    call(obj(menu), u"removeAttribute", {Variant("before")});
    EXPECT_EQ(text(get(obj(menu), u"xml")), "<menu caption=\"Main\"><!--old--></menu>");
    EXPECT_EQ(text(get(obj(copy), u"xml")),
              "<menu caption=\"Main\" before=\"7\"><!--old--><button>Open</button></menu>");

    std::string file = (dir / "menu.xml").string();
    call(doc, u"save", {Variant(file)});
    ComPtr<IDispatch> back = makeDocumentObject();
    EXPECT_EQ(call(back, u"load", {Variant(file)}).boolVal(), VARIANT_TRUE);
    EXPECT_EQ(text(get(obj(get(back, u"documentElement")), u"xml")), "<menu caption=\"Main\"><!--old--></menu>");
    EXPECT_EQ(text(get(back, u"url")), file);

    // The document element can be replaced whole.
    zv::disp::putRef(back.get(), u"documentElement", copy);
    EXPECT_EQ(get(obj(get(obj(get(back, u"documentElement")), u"childNodes")), u"length").toInt(), 2);
}

// The stylesheet is an element found inside the loaded document by an XPath using the xsl prefix.
// The output is only required to contain an 'x'.
TEST(XmlDom, TransformNode)
{
    ComPtr<IDispatch> doc = loadedDefinition();
    D root = obj(get(doc, u"documentElement"));
    Variant style = call(root, u"selectSingleNode", {Variant("Template/xsl:stylesheet")});
    EXPECT_EQ(text(get(obj(style), u"nodeName")), "xsl:stylesheet");
    std::string out = text(call(doc, u"transformNode", {style}));
    EXPECT_NE(out.find('x'), std::string::npos) << out;
}
