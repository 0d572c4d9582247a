// Reading and changing the tree: names, values, attributes, children, copies,
// serialisation and XSLT.

#include <random>

#include <gtest/gtest.h>

#include "xmltest.h"

using namespace zv::xml;
using zv::xml::test::parsed;

// Documents and elements have no value (nullopt), and unnamed kinds get fixed names such as
// "#text". An attribute keeps its prefix in its name. An element's text joins text and CDATA, "t"
// + "d" = "td", and skips the comment.
TEST(XmlNode, NamesTypesAndValuesOfEachKind)
{
    auto doc = parsed("<?pi data?><r xmlns:p='urn:p' p:a='1'>t<!--c--><![CDATA[d]]><p:e/></r>");
    Node r = doc->documentElement();
    struct Case {
        Node node;
        NodeType type;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {doc->node(), NodeType::Document, "#document", std::nullopt},
        {doc->node().firstChild(), NodeType::ProcessingInstruction, "pi", "data"},
        {r, NodeType::Element, "r", std::nullopt},
        {r.attributeNode("p:a"), NodeType::Attribute, "p:a", "1"},
        {r.children()[0], NodeType::Text, "#text", "t"},
        {r.children()[1], NodeType::Comment, "#comment", "c"},
        {r.children()[2], NodeType::CData, "#cdata-section", "d"},
        {r.children()[3], NodeType::Element, "p:e", std::nullopt},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.node) << c.name;
        EXPECT_EQ(c.node.type(), c.type) << c.name;
        EXPECT_EQ(c.node.name(), c.name);
        EXPECT_EQ(c.node.value(), c.value) << c.name;
    }
    // For p:e, the prefix and local name split apart, and the namespace comes from the xmlns:p on
    // r.
    Node e = r.lastChild();
    EXPECT_EQ(e.localName(), "e");
    EXPECT_EQ(e.prefix(), "p");
    EXPECT_EQ(e.namespaceUri(), "urn:p");
    EXPECT_EQ(r.text(), "td");
}

// Sibling steps include text nodes, and the document node has no parent. An attribute sits outside
// the child lists, so it has neither a parent nor a sibling.
TEST(XmlNode, NeighboursSkipNothingTheDomShows)
{
    auto doc = parsed("<r><a/>text<b/></r>");
    Node r = doc->documentElement();
    Node a = r.firstChild();
    EXPECT_EQ(a.nextSibling().type(), NodeType::Text);
    EXPECT_EQ(a.nextSibling().nextSibling().name(), "b");
    EXPECT_FALSE(r.lastChild().nextSibling());
    EXPECT_FALSE(a.previousSibling());
    EXPECT_EQ(a.parent(), r);
    EXPECT_EQ(r.parent(), doc->node());
    EXPECT_FALSE(doc->node().parent());
    EXPECT_FALSE(a.hasChildren());
    EXPECT_TRUE(r.hasChildren());
    // Attributes stand outside the tree.
    Node attr = parsed("<r x='1' y='2'/>")->documentElement().attributeNode("x");
    EXPECT_FALSE(attr.parent());
    EXPECT_FALSE(attr.nextSibling());
}

// Each value must read back both directly and after toString and a reparse. The count is 6 because
// a is replaced rather than doubled, while the xmlns:p declaration can be read with attribute()
// but is not counted in attributes().
TEST(XmlNode, AttributesRoundTrip)
{
    auto doc = parsed("<r xmlns:p='urn:p' a='1'/>");
    Node r = doc->documentElement();
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"a", "changed"},               // replaces
        {"b", "<&\"'>"},                // needs escaping
        {"p:c", "prefixed"},            // declared prefix
        {"xml:lang", "fr"},             // the xml prefix
        {"empty", ""},                  // empty value
        {"u", "\xC3\xA9\xE2\x82\xAC"},  // non-ASCII
    };
    for (const Case& c : cases) r.setAttribute(c.name, c.value);
    auto back = parsed(doc->toString())->documentElement();
    for (const Case& c : cases) {
        EXPECT_EQ(r.attribute(c.name), c.value) << c.name;
        EXPECT_EQ(back.attribute(c.name), c.value) << c.name;
    }
    EXPECT_EQ(back.attributeNode("p:c").namespaceUri(), "urn:p");
    EXPECT_EQ(r.attribute("xmlns:p"), "urn:p");
    EXPECT_EQ(r.attributes().size(), 6u);
    // removeAttribute is true only when it removed something, so the repeat gives false.
    EXPECT_TRUE(r.removeAttribute("b"));
    EXPECT_FALSE(r.removeAttribute("b"));
    EXPECT_EQ(r.attribute("b"), std::nullopt);
    EXPECT_THROW(r.setAttribute("bad name", "x"), Error);
    // r has no children, so firstChild is an empty handle and setAttribute on it throws.
    EXPECT_THROW(r.firstChild().setAttribute("x", "y"), Error);
}

// The text child taken before setAttribute still reads "1" after being replaced. The removed
// attribute reads "2", and writing to it no longer reaches r.
TEST(XmlNode, AHandleOnARemovedAttributeStaysUsable)
{
    auto doc = parsed("<r a='1'/>");
    Node r = doc->documentElement();
    Node a = r.attributeNode("a");
    Node text = a.firstChild();
    r.setAttribute("a", "2");  // the old text child is replaced
    EXPECT_EQ(text.value(), "1");
    r.removeAttribute("a");
    EXPECT_EQ(a.value(), "2");
    a.setValue("3");
    EXPECT_EQ(r.attribute("a"), std::nullopt);
}

// Document::create starts with no root. xml escapes < in text and splits a CDATA holding "]]>"
// into two sections, which reparse to the original text.
TEST(XmlNode, BuildingADocument)
{
    auto doc = Document::create();
    EXPECT_FALSE(doc->documentElement());
    Node menu = doc->node().appendChild(doc->createElement("menu"));
    menu.setAttribute("caption", "Zorvane");
    Node b = menu.appendChild(doc->createElement("button"));
    Node a = menu.insertBefore(doc->createElement("button"), b);
    a.setAttribute("tag", "first");
    menu.appendChild(doc->createComment(" withdrawn "));
    menu.appendChild(doc->createCDataSection("a ]]> b"));
    b.appendChild(doc->createTextNode("x < y"));
    EXPECT_EQ(doc->documentElement(), menu);
    EXPECT_EQ(menu.xml(),
              "<menu caption=\"Zorvane\"><button tag=\"first\"/><button>x &lt; y</button><!-- withdrawn -->"
              "<![CDATA[a ]]]]><![CDATA[> b]]></menu>");
    EXPECT_EQ(parsed(menu.xml())->documentElement().lastChild().text(), "a ]]> b");

    // removeChild returns the node detached but intact, and it can be appended again at the end.
    EXPECT_EQ(menu.removeChild(a), a);
    EXPECT_FALSE(a.parent());
    EXPECT_EQ(menu.firstChild(), b);
    EXPECT_EQ(a.attribute("tag"), "first");  // still usable, and may go back in
    menu.appendChild(a);
    EXPECT_EQ(menu.lastChild(), a);
}

// Every refused change throws Error and leaves the tree unchanged, as the final xml shows. The
// cases are a cycle, a second root, text under the document, children of text, an empty node, a
// non-child target or reference, a bad name and a comment containing "--".
TEST(XmlNode, ChangesTheTreeRefuses)
{
    auto doc = parsed("<r><a><b/></a>text</r>");
    Node r = doc->documentElement();
    Node a = r.firstChild();
    Node b = a.firstChild();
    Node text = r.lastChild();
    EXPECT_THROW(b.appendChild(a), Error);                                   // below itself
    EXPECT_THROW(a.appendChild(a), Error);                                   // itself
    EXPECT_THROW(doc->node().appendChild(doc->createElement("x")), Error);   // a second root
    EXPECT_THROW(doc->node().appendChild(doc->createTextNode("x")), Error);  // text in the document
    EXPECT_THROW(text.appendChild(doc->createElement("x")), Error);          // children of text
    EXPECT_THROW(r.appendChild(r.attributeNode("none")), Error);             // nothing to insert
    EXPECT_THROW(r.removeChild(b), Error);                                   // not a child
    EXPECT_THROW(r.insertBefore(doc->createElement("x"), b), Error);         // reference not a child
    EXPECT_THROW(doc->createElement("1bad"), Error);
    EXPECT_THROW(doc->createComment("a--b"), Error);
    EXPECT_EQ(r.xml(), "<r><a><b/></a>text</r>");
}

// Appending a node from another document inserts a copy owned by the target and leaves the
// original in place. The copy carries its own xmlns:p declaration.
TEST(XmlNode, MovingAcrossDocumentsCopies)
{
    auto source = parsed("<s xmlns:p='urn:p'><p:item k='v'>t</p:item></s>");
    auto target = parsed("<t/>");
    Node item = source->documentElement().firstChild();
    Node copy = target->documentElement().appendChild(item);
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy.document(), target);
    EXPECT_EQ(item.parent(), source->documentElement());  // the original stays
    EXPECT_EQ(target->documentElement().xml(), "<t><p:item xmlns:p=\"urn:p\" k=\"v\">t</p:item></t>");
}

// setText replaces every child with one escaped text node, and the replaced child stays readable.
// An empty string leaves no children, and the document node refuses text.
TEST(XmlNode, TextReplacesChildren)
{
    auto doc = parsed("<r><a>old</a><b/></r>");
    Node r = doc->documentElement();
    Node a = r.firstChild();
    r.setText("new & fresh");
    EXPECT_EQ(r.xml(), "<r>new &amp; fresh</r>");
    EXPECT_EQ(a.text(), "old");  // the replaced child is still readable
    r.setText("");
    EXPECT_FALSE(r.hasChildren());
    EXPECT_THROW(doc->node().setText("x"), Error);
}

// clone(true) copies the subtree, while clone(false) copies the element and its attributes only.
// Clones have no parent and stay in the same document, except a clone of the document node, which
// yields a new document.
TEST(XmlNode, ClonesAreCopiesOutsideTheTree)
{
    auto doc = parsed("<r><a x='1'><b/></a></r>");
    Node a = doc->documentElement().firstChild();
    Node deep = a.clone(true);
    Node shallow = a.clone(false);
    EXPECT_EQ(deep.xml(), "<a x=\"1\"><b/></a>");
    EXPECT_EQ(shallow.xml(), "<a x=\"1\"/>");
    EXPECT_FALSE(deep.parent());
    EXPECT_EQ(deep.document(), doc);
    Node docCopy = doc->node().clone(true);
    EXPECT_NE(docCopy.document(), doc);
    EXPECT_EQ(docCopy.document()->documentElement().xml(), "<r><a x=\"1\"><b/></a></r>");
}

// An element's xml declares the ancestor namespaces it uses. An attribute's xml is name="value".
// The document node's xml ends with a newline and, unlike toString, has no declaration line.
TEST(XmlNode, OuterXmlCarriesTheNamespacesItNeeds)
{
    auto doc = parsed("<t xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'/></t>");
    EXPECT_EQ(doc->documentElement().firstChild().xml(),
              "<xsl:template xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" match=\"/\"/>");
    EXPECT_EQ(doc->documentElement().firstChild().attributeNode("match").xml(), "match=\"/\"");
    EXPECT_EQ(parsed("<a>1 &lt; 2</a>")->node().xml(), "<a>1 &lt; 2</a>\n");
}

// createElement("p:e") gets urn:p once it is inserted under r. select then resolves p:e from r and
// finds exactly 1 match.
TEST(XmlNode, PrefixedNamesTakeTheirNamespaceWhereTheyAreInserted)
{
    auto doc = parsed("<r xmlns:p='urn:p'/>");
    Node e = doc->documentElement().appendChild(doc->createElement("p:e"));
    EXPECT_EQ(e.namespaceUri(), "urn:p");
    EXPECT_EQ(doc->documentElement().select("p:e").size(), 1u);
}

// Matches come in document order, nested ones included, giving "123". "*" counts all 4 elements
// below r but not r itself, and the childless inner a yields none.
TEST(XmlNode, ElementsByTagName)
{
    auto doc = parsed("<r><a n='1'><a n='2'/></a><b><a n='3'/></b></r>");
    std::string found;
    for (const Node& n : doc->node().elementsByTagName("a")) found += *n.attribute("n");
    EXPECT_EQ(found, "123");
    EXPECT_EQ(doc->documentElement().elementsByTagName("*").size(), 4u);
    EXPECT_TRUE(doc->documentElement().firstChild().firstChild().elementsByTagName("*").empty());
}

// On the document the stylesheet sees both i elements. Applied to s, it sees only the i below s,
// giving "[2]".
TEST(XmlNode, StylesheetsRunOnDocumentsAndElements)
{
    auto style = parsed(
        "<Template><xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text'/>"
        "<xsl:template match='/'>[<xsl:for-each select='//i'><xsl:value-of select='@n'/></xsl:for-each>]"
        "</xsl:template></xsl:stylesheet></Template>");
    Node stylesheet = style->documentElement().firstChild();
    auto doc = parsed("<r><i n='1'/><s><i n='2'/></s></r>");
    EXPECT_EQ(doc->node().transform(stylesheet), "[12]");
    EXPECT_EQ(doc->documentElement().lastChild().transform(stylesheet), "[2]");

    auto reading = parsed(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><xsl:copy-of select='document(\"/etc/passwd\")'/>"
        "</xsl:template></xsl:stylesheet>");
    // A stylesheet that reads a file through document() must either not expose its content or
    // throw a Transform error. Using a plain document as the stylesheet throws.
    try {
        std::string out = doc->node().transform(reading->node());
        EXPECT_EQ(out.find("root:"), std::string::npos);
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Transform);
    }
    EXPECT_THROW(doc->node().transform(doc->node()), Error);  // not a stylesheet
}

TEST(XmlNode, HandlesSurviveAnySequenceOfChanges)
{
    // Every handle stays readable whatever happens to its node, and the tree
    // always serialises to a well-formed document.
    auto doc = parsed("<r xmlns:p='urn:p' a='1'><p:x b='2'>t<y/><![CDATA[c]]></p:x><!--m--><z>u</z></r>");
    // The pool starts with every node below the root plus every attribute, and grows with clones
    // and new elements.
    std::vector<Node> pool = doc->node().select("/*//node() | //@*");
    // The fixed seed 42 repeats the same sequence on every run, so any failure reproduces.
    std::mt19937 random(42);
    auto pick = [&] { return pool[random() % pool.size()]; };
    for (int step = 0; step < 3000; ++step) {
        Node a = pick();
        Node b = pick();
        try {
            // Eight operations are picked at random. A refused one throws Error, which is
            // swallowed, since only handle survival and well-formed output are checked.
            switch (random() % 8) {
            case 0: a.appendChild(b); break;
            case 1:
                if (b.parent()) b.parent().removeChild(b);
                break;
            case 2: a.setText("s" + std::to_string(step)); break;
            case 3: a.setAttribute(random() % 2 ? "a" : "p:k", "v"); break;
            case 4: a.removeAttribute(random() % 2 ? "a" : "b"); break;
            case 5: pool.push_back(a.clone(random() % 2)); break;
            case 6: pool.push_back(doc->createElement(random() % 2 ? "e" : "p:e")); break;
            case 7: a.insertBefore(b, a.firstChild()); break;
            }
        } catch (const Error&) {}
        // Every 100 steps and at the last step, every handle is read and the whole document must
        // reparse.
        if (step % 100 == 0 || step == 2999) {
            for (const Node& n : pool) {
                (void)n.name();
                (void)n.text();
                (void)n.xml();
                (void)n.parent();
            }
            ParseError error;
            ASSERT_TRUE(Document::parse(doc->toString(), {}, &error)) << error.reason << "\n" << doc->toString();
        }
    }
}
