/*
 * Serializes an XML node tree into a fixed, repeatable text layout. writeDocument emits the
 * declaration and hands the root to writeElement, which recurses with the depth doubling as the
 * indent. Most elements take one line per start tag, children or text. Html and Code elements are
 * handled apart: their text goes into CDATA sections, which writeCData splits around any "]]>".
 * isStorableText is a separate check that callers can use to screen text before it goes into a
 * tree.
 */
#include "xmlwriter.h"

#include <vector>

#include "platform/text/utf.h"

namespace zv::engine {

namespace {

using zv::xml::Node;
using zv::xml::NodeType;

// Column limit for a start tag with its attributes; writeElement only wraps when more than one
// attribute would take the tag past it.
constexpr size_t kLineWidth = 100;

// Tab, LF and CR become character references because XML parsers normalize literal ones in
// attribute values to spaces, so they would not read back unchanged.
void escapeAttribute(std::string& out, std::string_view v)
{
    for (char c : v) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
}

// Quotes and line feeds stay literal in element text; CR is escaped because parsers turn CR and CR
// LF into LF on reading.
void escapeText(std::string& out, std::string_view v)
{
    for (char c : v) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// Splits every "]]>" so that no section ends early; for "a]]>b" the first section takes "a]]", a
// new section opens, and the result is <![CDATA[a]]]]><![CDATA[>b]]>.
void writeCData(std::string& out, std::string_view v)
{
    out += "<![CDATA[";
    size_t i = 0;
    for (size_t p = v.find("]]>"); p != std::string_view::npos; p = v.find("]]>", i)) {
        out.append(v.substr(i, p + 2 - i));
        out += "]]><![CDATA[";
        i = p + 2;
    }
    out.append(v.substr(i));
    out += "]]>";
}

// Elements whose text is markup or code: kept verbatim in CDATA.
bool isVerbatim(const Node& n) { return n.name() == "Html" || n.name() == "Code"; }

// Writes one element and, through recursion, its whole subtree; every line it writes ends in a
// line feed, and depth gives two blanks of indent per level.
void writeElement(std::string& out, const Node& n, int depth)
{
    std::string indent(size_t(depth) * 2, ' ');
    out += indent;
    out += '<';
    out += n.name();
    std::vector<Node> attrs = n.attributes();
    // One line when it fits; otherwise the first attribute stays and each other gets a line.
    size_t width = indent.size() + 1 + n.name().size();
    for (const Node& a : attrs) {
        std::string escaped;
        escapeAttribute(escaped, a.value().value_or(""));
        // Each attribute adds its name, its escaped value and 4 for the blank, the equals sign and
        // two quotes; at depth 2 a tag "Page" starts at 4 + 1 + 4 = 9, and id="p1" brings it to 9
        // + 2 + 2 + 4 = 17.
        width += a.name().size() + escaped.size() + 4;
    }
    // A single attribute never wraps, however long the line gets.
    bool wrap = attrs.size() > 1 && width > kLineWidth;
    for (size_t i = 0; i < attrs.size(); ++i) {
        if (wrap && i > 0) {
            out += '\n';
            out += indent;
            out += "    ";
        } else {
            out += ' ';
        }
        out += attrs[i].name();
        out += "=\"";
        escapeAttribute(out, attrs[i].value().value_or(""));
        out += '"';
    }
    // Only the text from text() is written for these elements; their child nodes are not walked,
    // and empty text gives a self-closing tag.
    if (isVerbatim(n)) {
        std::string text = n.text();
        if (text.empty()) {
            out += "/>\n";
        } else {
            out += '>';
            writeCData(out, text);
            out += "</";
            out += n.name();
            out += ">\n";
        }
        return;
    }
    std::vector<Node> children;
    std::string text;
    // Element and comment children keep their order; text and CDATA children are joined into one
    // string; nodes of any other type are not written.
    for (const Node& c : n.children()) {
        NodeType t = c.type();
        if (t == NodeType::Element || t == NodeType::Comment)
            children.push_back(c);
        else if (t == NodeType::Text || t == NodeType::CData)
            text += c.value().value_or("");
    }
    bool onlyBlanks = text.find_first_not_of(" \t\r\n") == std::string::npos;
    // Text of only blanks, tabs, CRs and LFs with no children gives a self-closing tag, so that
    // whitespace is not kept.
    if (children.empty() && onlyBlanks) {
        out += "/>\n";
        return;
    }
    // With text but no children the text is escaped and written inline between the tags.
    if (children.empty()) {
        out += '>';
        escapeText(out, text);
        out += "</";
        out += n.name();
        out += ">\n";
        return;
    }
    // Once there are element or comment children, the joined text is not written; comments get one
    // more level of indent and their text goes out unescaped.
    out += ">\n";
    for (const Node& c : children) {
        if (c.type() == NodeType::Comment) {
            out += std::string(size_t(depth + 1) * 2, ' ');
            out += "<!--";
            out += c.value().value_or("");
            out += "-->\n";
        } else {
            writeElement(out, c, depth + 1);
        }
    }
    out += indent;
    out += "</";
    out += n.name();
    out += ">\n";
}

}  // namespace

// The UTF-8 declaration comes first, then the root at depth 0 with no indent.
std::string writeDocument(const Node& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    writeElement(out, root, 0);
    return out;
}

// Decodes the string one code point at a time; it fails on the first undecodable sequence, on a
// control character below 0x20 other than tab, LF and CR, or on U+FFFE or U+FFFF, and an empty
// string passes.
bool isStorableText(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        if (!zv::text::decodeUtf8At(s, i, &cp)) return false;
        if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') return false;
        if (cp == 0xFFFE || cp == 0xFFFF) return false;
    }
    return true;
}

}  // namespace zv::engine
