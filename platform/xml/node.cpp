// Reading a node: names, values, text, attributes and neighbours.

#include "platform/xml/node.h"

#include <libxml/entities.h>

#include "platform/xml/libxml_p.h"

namespace zv::xml {

using namespace detail;

namespace {

// Entity references inside entities are followed this deep at most.
constexpr int kMaxEntityDepth = 16;

// Null-safe, so callers may pass a node they have not checked.
bool isElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

// Takes the prefix from the bound namespace, e.g. prefix "svg" with name "rect" gives "svg:rect".
// When the prefix was never declared, the raw name already holds "p:x" and comes back unchanged.
std::string qualifiedName(const xmlNode* n)
{
    std::string name = str(n->name);
    if (n->ns && n->ns->prefix) return str(n->ns->prefix) + ":" + name;
    return name;
}

// depth counts only nested entity references, not element nesting. Node kinds not listed here,
// such as comments and processing instructions, add nothing.
void appendText(const xmlNode* n, std::string& out, int depth)
{
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        if (n->content) out += cstr(n->content);
        break;
    case XML_ENTITY_REF_NODE: {
        // A reference at depth 16 or deeper adds nothing, which also ends entities that refer to
        // themselves.
        if (depth >= kMaxEntityDepth) break;
        xmlEntityPtr ent = xmlGetDocEntity(n->doc, n->name);
        // Only internal general entities are expanded; an external or undeclared entity adds no
        // text.
        if (ent && ent->etype == XML_INTERNAL_GENERAL_ENTITY)
            for (const xmlNode* c = ent->children; c; c = c->next) appendText(c, out, depth + 1);
        break;
    }
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        // Children keep the same depth, so a deep element tree is never cut by the entity limit.
        for (const xmlNode* c = n->children; c; c = c->next) appendText(c, out, depth);
        break;
    default: break;
    }
}

// Skips nodes that domType hides, walking next or prev as asked; null when none is left in that
// direction.
xmlNodePtr shownFrom(xmlNodePtr n, bool forward)
{
    while (n && !isShown(n)) n = forward ? n->next : n->prev;
    return n;
}

}  // namespace

// Shared with the sources that change the tree.
namespace detail {

std::string textOf(const xmlNode* n)
{
    std::string out;
    appendText(n, out, 0);
    return out;
}

// A linear scan matched by qualified name, so "a:x" is found only under the same prefix. Namespace
// declarations sit in nsDef, not properties, so they never match here.
xmlAttrPtr findAttribute(const xmlNode* element, std::string_view name)
{
    if (!isElement(element)) return nullptr;
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        const xmlNode* an = reinterpret_cast<const xmlNode*>(a);
        if (qualifiedName(an) == name) return a;
    }
    return nullptr;
}

// The namespace declaration an "xmlns" or "xmlns:p" attribute name stands for.
xmlNsPtr findDeclaration(const xmlNode* element, std::string_view name, bool* isDeclarationName)
{
    *isDeclarationName = false;
    if (!isElement(element)) return nullptr;
    std::string_view prefix;
    if (name == "xmlns") {
        *isDeclarationName = true;
    } else if (name.starts_with("xmlns:")) {
        *isDeclarationName = true;
        // "xmlns:p" leaves prefix "p"; plain "xmlns" keeps the empty prefix.
        prefix = name.substr(6);
    } else {
        return nullptr;
    }
    // A default declaration has a null prefix, read here as empty, so it matches plain "xmlns".
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        std::string_view p = ns->prefix ? std::string_view(cstr(ns->prefix)) : std::string_view();
        if (p == prefix) return ns;
    }
    return nullptr;
}

}  // namespace detail

// The number from domType is cast unchecked; 0, for kinds the DOM hides, names no enumerator.
NodeType Node::type() const { return static_cast<NodeType>(domType(node_)); }

std::string Node::name() const
{
    if (!node_) return {};
    switch (node_->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: return qualifiedName(node_);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    // Remaining kinds answer libxml2's own name, e.g. the target of a processing instruction.
    default: return str(node_->name);
    }
}

std::string Node::localName() const
{
    // Other kinds have no local part, so the local name equals name().
    if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE)) return name();
    std::string n = str(node_->name);
    size_t colon = n.find(':');  // a prefix that was never declared stays in the name
    // Only an unbound name is split: "p:x" with no namespace gives "x". A bound name is stored
    // without its prefix already.
    return !node_->ns && colon != std::string::npos ? n.substr(colon + 1) : n;
}

std::string Node::prefix() const
{
    if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE)) return {};
    if (node_->ns) return str(node_->ns->prefix);
    std::string n = str(node_->name);
    size_t colon = n.find(':');
    // With no bound namespace, the prefix is whatever precedes the first colon of the raw name.
    return colon != std::string::npos ? n.substr(0, colon) : std::string();
}

std::string Node::namespaceUri() const
{
    if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE) || !node_->ns) return {};
    return str(node_->ns->href);
}

std::optional<std::string> Node::value() const
{
    if (!node_) return std::nullopt;
    switch (node_->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return str(node_->content);
    // An attribute's value is the text of its children, so entity references inside it are
    // followed.
    case XML_ATTRIBUTE_NODE: return textOf(node_);
    default: return std::nullopt;
    }
}

std::string Node::text() const
{
    if (!node_) return {};
    // appendText ignores comments and processing instructions, so their content is read directly.
    if (node_->type == XML_COMMENT_NODE || node_->type == XML_PI_NODE) return str(node_->content);
    return textOf(node_);
}

std::string Node::xml() const { return serialise(node_, false); }

std::vector<Node> Node::attributes() const
{
    std::vector<Node> out;
    if (!isElement(node_)) return out;
    // The properties list holds only real attributes; declarations live apart, in nsDef.
    for (xmlAttrPtr a = node_->properties; a; a = a->next) out.push_back(Node(doc_, reinterpret_cast<xmlNodePtr>(a)));
    return out;
}

std::optional<std::string> Node::attribute(std::string_view name) const
{
    bool declaration = false;
    // Declaration names are settled first: a matching declaration answers its URI. A declaration
    // name with no match answers nullopt and never falls through to ordinary attributes.
    if (xmlNsPtr ns = findDeclaration(node_, name, &declaration)) return str(ns->href);
    if (declaration) return std::nullopt;
    if (xmlAttrPtr a = findAttribute(node_, name)) return textOf(reinterpret_cast<xmlNodePtr>(a));
    return std::nullopt;
}

Node Node::attributeNode(std::string_view name) const
{
    xmlAttrPtr a = findAttribute(node_, name);
    return a ? Node(doc_, reinterpret_cast<xmlNodePtr>(a)) : Node();
}

std::vector<Node> Node::children() const
{
    std::vector<Node> out;
    // hasChildren also rejects entity references and DTD nodes, so their children are never
    // listed.
    if (!node_ || !hasChildren()) return out;
    for (xmlNodePtr c = node_->children; c; c = c->next)
        if (isShown(c)) out.push_back(Node(doc_, c));
    return out;
}

bool Node::hasChildren() const
{
    // Children of entity references and of the DTD belong to declarations, not to the tree the DOM
    // shows.
    if (!node_ || node_->type == XML_ENTITY_REF_NODE || node_->type == XML_DTD_NODE) return false;
    return shownFrom(node_->children, true) != nullptr;
}

Node Node::firstChild() const
{
    if (!hasChildren()) return {};
    return Node(doc_, shownFrom(node_->children, true));
}

Node Node::lastChild() const
{
    if (!hasChildren()) return {};
    // Walks back from the last raw child to the last shown one.
    return Node(doc_, shownFrom(node_->last, false));
}

Node Node::parent() const
{
    // libxml2 gives an attribute its element as parent, but the DOM gives it none.
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE) return {};
    xmlNodePtr p = node_->parent;
    if (!p || !isShown(p)) return {};
    return Node(doc_, p);
}

Node Node::nextSibling() const
{
    // Requires a shown parent, so detached nodes have no siblings.
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE || !parent()) return {};
    xmlNodePtr n = shownFrom(node_->next, true);
    return n ? Node(doc_, n) : Node();
}

Node Node::previousSibling() const
{
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE || !parent()) return {};
    xmlNodePtr n = shownFrom(node_->prev, false);
    return n ? Node(doc_, n) : Node();
}

std::vector<Node> Node::elementsByTagName(std::string_view name) const
{
    std::vector<Node> out;
    if (!node_ ||
        (node_->type != XML_ELEMENT_NODE && node_->type != XML_DOCUMENT_NODE && node_->type != XML_DOCUMENT_FRAG_NODE))
        return out;
    bool all = name == "*";
    // Pre-order walk of the descendants, without recursion.
    xmlNodePtr n = node_->children;
    while (n) {
        // Only elements are descended into; other kinds end that branch.
        if (n->type == XML_ELEMENT_NODE) {
            if (all || qualifiedName(n) == name) out.push_back(Node(doc_, n));
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        // Climbs until an ancestor has a next sibling. Reaching node_ ends the walk, so node_'s
        // own siblings are never visited. Example: node_ with children a(b) and c visits a, b,
        // then climbs to a, moves to c, climbs to node_ and stops.
        while (n && !n->next) {
            n = n->parent;
            if (n == node_) n = nullptr;
        }
        if (n) n = n->next;
    }
    return out;
}

}  // namespace zv::xml
