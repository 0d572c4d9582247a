// XPath selection as the schema, the properties window and pages use it.

#include <gtest/gtest.h>

#include "xmltest.h"

using namespace zv::xml;
using zv::xml::test::fixture;
using zv::xml::test::parsed;

namespace {

// Loaded once and shared by every case that calls it, so a test that changed this document would
// change what later cases see.
std::shared_ptr<Document> definition()
{
    static std::shared_ptr<Document> doc = Document::load(fixture("definition.xml"));
    return doc;
}

// "name" attributes, or node names for nodes without one, joined by commas.
std::string describe(const std::vector<Node>& nodes)
{
    // An empty list gives an empty string, which is how rows that expect no match are written.
    std::string out;
    for (const Node& n : nodes) {
        if (!out.empty()) out += ",";
        // Attributes and text nodes show their value, other nodes their name attribute or else
        // their node name: Property/@caption gives "Colour,Size,Title", and xsl:stylesheet, having
        // no name attribute, gives its prefixed name.
        if (n.type() == NodeType::Attribute || n.type() == NodeType::Text)
            out += *n.value();
        else
            out += n.attribute("name").value_or(n.name());
    }
    return out;
}

struct Selection {
    const char* context;  // an XPath from the root element to the context node; "" for the root element
    const char* query;
    // The describe() text the selection must give.
    const char* expected;
};

}  // namespace

class XmlXPath : public ::testing::TestWithParam<Selection> {};

TEST_P(XmlXPath, SelectsInDocumentOrder)
{
    const Selection& c = GetParam();
    Node root = definition()->documentElement();
    // A non-empty context is itself selected from the root element: "Properties/Property[2]" is
    // the second Property (XPath counts from 1), whose name is size.
    Node context = *c.context ? root.selectSingle(c.context) : root;
    ASSERT_TRUE(context) << c.context;
    EXPECT_EQ(describe(context.select(c.query)), c.expected) << c.query;
}

// Relative paths start at the context node, so case 1 finds nothing because List is not a child of
// the root element, while cases 2 and 3 reach the same items through Lists. Cases are named by
// their index, so inserting a row renames every row after it.
INSTANTIATE_TEST_SUITE_P(Table, XmlXPath,
                         ::testing::Values(Selection{"", "Lists/List", "Colors,Sizes"},
                                           Selection{"", "List[@name=\"Colors\"]/Item", ""},
                                           Selection{"", "Lists/List[@name=\"Colors\"]/Item", "Red,Green"},
                                           Selection{"Lists", "List[@name=\"Colors\"]/Item", "Red,Green"},
                                           Selection{"", "Properties/Property", "color,size,title"},
                                           Selection{"", "Properties/*", "color,size,title"},
                                           Selection{"", "*", "Lists,Properties,Events,Template,Search"},
                                           Selection{"", "Properties/Property[@controlType='listbox']", "size"},
                                           Selection{"", "Properties/Property/@caption", "Colour,Size,Title"},
                                           Selection{"", "//Item[@filter]", "Green"},
                                           Selection{"", "Events/Event[@type='Client']/@description", "Shown & ready"},
                                           Selection{"", "Template/xsl:stylesheet", "xsl:stylesheet"},
                                           Selection{"", "Template/xsl:stylesheet/xsl:template/@match", "/"},
                                           Selection{"Properties/Property[2]", "..", "Properties"},
                                           Selection{"Properties/Property[2]", "following-sibling::Property", "title"},
                                           Selection{"Properties/Property[2]", "/Component/Lists/List[2]", "Sizes"},
                                           Selection{"", "Missing/Path", ""}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(XmlXPathErrors, MalformedOrNonNodeExpressionsThrow)
{
    Node root = definition()->documentElement();
    // Each is refused for its own reason: a broken step, a number rather than nodes, an empty
    // expression, an undeclared prefix and an unclosed predicate.
    for (const char* query : {"Lists/[", "count(Lists)", "", "undeclared:x", "Lists/List[@name='a'"}) {
        try {
            root.select(query);
            // Reached only when select returns instead of throwing.
            ADD_FAILURE() << query;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::XPath) << query;
            EXPECT_STRNE(e.what(), "") << query;
        }
    }
}

TEST(XmlXPathNamespaces, SelectionNamespacesAddPrefixes)
{
    // The document declares prefix a itself, but y and z are in urn:two only through a default
    // namespace, so a prefix for them has to come from the selection namespaces.
    auto doc = parsed("<r xmlns:a='urn:one'><a:x n='1'/><y xmlns='urn:two'><z n='2'/></y></r>");
    Node root = doc->documentElement();
    EXPECT_EQ(root.select("a:x").size(), 1u);
    EXPECT_THROW(root.select("two:y"), Error);
    // A list holding anything besides xmlns declarations is refused.
    EXPECT_FALSE(doc->setSelectionNamespaces("xmlns:two='urn:two' junk"));
    ASSERT_TRUE(doc->setSelectionNamespaces("xmlns:two='urn:two'  xmlns:other=\"urn:a\""));
    // The accepted string is kept as given, spacing and quote styles included.
    EXPECT_EQ(doc->selectionNamespaces(), "xmlns:two='urn:two'  xmlns:other=\"urn:a\"");
    EXPECT_EQ(root.selectSingle("two:y/two:z").attribute("n"), "2");
    // A selection prefix wins over the document's own use of the same prefix.
    ASSERT_TRUE(doc->setSelectionNamespaces("xmlns:a='urn:other'"));
    // a now means urn:other, so the element in urn:one no longer matches.
    EXPECT_TRUE(root.select("a:x").empty());
}

TEST(XmlXPathResults, DocumentAndTextNodes)
{
    auto doc = parsed("<a>one<b>two</b></a>");
    // "/" from any node reaches the document node, equal to the document's own node handle.
    Node top = doc->documentElement().selectSingle("/");
    EXPECT_EQ(top.type(), NodeType::Document);
    EXPECT_EQ(top, doc->node());
    EXPECT_EQ(describe(doc->node().select("//text()")), "one,two");
    // No match gives a null node, which tests false.
    EXPECT_FALSE(doc->node().selectSingle("//c"));
    // A null node selects nothing instead of throwing.
    EXPECT_TRUE(Node().select("*").empty());
}
