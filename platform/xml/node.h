#pragma once
// Node: a handle on one node of a document (element, attribute, text, ...).
// A handle keeps its document alive; copying it copies the handle, not the node.
// Two handles compare equal when they name the same node.
//
// Strings are UTF-8. Getters on a null handle answer empty values and null
// handles; members that change the tree throw Error.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace zv::xml {

class Document;
namespace detail {
struct Access;
}

// The DOM's node type numbers.
enum class NodeType : int {
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

// A failed operation: a malformed XPath expression, a change the tree does not
// allow, a file that cannot be written, a stylesheet that does not run.
class Error : public std::runtime_error {
public:
    enum class Kind { XPath, Hierarchy, Argument, Io, Transform };
    Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class Node {
public:
    Node() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    NodeType type() const;
    // The qualified name for elements and attributes, the target of a processing
    // instruction, "#text", "#cdata-section", "#comment", "#document", ...
    std::string name() const;
    std::string localName() const;
    std::string prefix() const;
    std::string namespaceUri() const;
    // Text, CDATA, comment, processing instruction and attribute nodes have a
    // value; the others answer nullopt.
    std::optional<std::string> value() const;
    void setValue(std::string_view value);
    // The text of the node and its descendants, concatenated in document order
    // (text and CDATA; internal entity references are followed).
    std::string text() const;
    // Replaces the children of an element (or document fragment) by one text
    // node; sets the value of nodes that have one.
    void setText(std::string_view text);
    // The node serialised, itself included (namespace declarations it needs are added).
    std::string xml() const;

    // Attributes of an element in document order; namespace declarations are not among them.
    std::vector<Node> attributes() const;
    // The value of the attribute with this qualified name ("xmlns" and "xmlns:p"
    // name namespace declarations); nullopt when absent or not an element.
    std::optional<std::string> attribute(std::string_view name) const;
    Node attributeNode(std::string_view name) const;
    void setAttribute(std::string_view name, std::string_view value);
    // True when there was such an attribute.
    bool removeAttribute(std::string_view name);

    std::vector<Node> children() const;
    bool hasChildren() const;
    Node firstChild() const;
    Node lastChild() const;
    // Null for attributes, documents and nodes not in a tree.
    Node parent() const;
    Node nextSibling() const;
    Node previousSibling() const;
    const std::shared_ptr<Document>& document() const { return doc_; }

    // XPath 1.0 with this node as the context. Prefixes resolve through the
    // document's selection namespaces, then the declarations in scope of this
    // node, then any declaration in the document. Throws Error(XPath) for a
    // malformed expression or one whose value is not a node set.
    std::vector<Node> select(std::string_view xpath) const;
    Node selectSingle(std::string_view xpath) const;
    // Descendant elements with this qualified name ("*": all), in document order.
    std::vector<Node> elementsByTagName(std::string_view name) const;

    // Appends child as the last child and answers it; a node of another document
    // is copied in and the copy answered. A node already in the tree is moved.
    Node appendChild(const Node& child);
    // Inserts child before ref (appends when ref is null).
    Node insertBefore(const Node& child, const Node& ref);
    Node removeChild(const Node& child);
    // A copy in the same document, not in the tree.
    Node clone(bool deep) const;

    // Runs stylesheet (an XSLT stylesheet element or document) on this node and
    // answers the result as text, as the stylesheet's output settings say. The
    // stylesheet reads no files and no network. Throws Error(Transform).
    std::string transform(const Node& stylesheet) const;

    friend bool operator==(const Node& a, const Node& b) { return a.node_ == b.node_; }
    // For the layer's own code (the COM face); libxml2 types stay private.
    _xmlNode* raw() const { return node_; }

private:
    friend struct detail::Access;
    Node(std::shared_ptr<Document> doc, _xmlNode* node) : doc_(std::move(doc)), node_(node) {}

    std::shared_ptr<Document> doc_;
    _xmlNode* node_ = nullptr;
};

}  // namespace zv::xml

template <> struct std::hash<zv::xml::Node> {
    size_t operator()(const zv::xml::Node& n) const noexcept { return std::hash<const void*>()(n.raw()); }
};
