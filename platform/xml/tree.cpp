// Changing the tree. Nothing that a handle may name is freed before its
// document: nodes taken out of the tree (removed children, replaced text,
// removed attributes) join the document's orphans and are freed with it.

#include "platform/xml/document.h"
#include "platform/xml/libxml_p.h"

#include <libxml/valid.h>

namespace zv::xml {

using namespace detail;

namespace {

[[noreturn]] void hierarchy(const char* message) { throw Error(Error::Kind::Hierarchy, message); }
[[noreturn]] void argument(const std::string& message) { throw Error(Error::Kind::Argument, message); }

void orphanChildren(DocumentState& s, xmlNodePtr parent)
{
    // Reads parent->children afresh on each pass, since unlinking the first child makes its next
    // sibling the first; each child keeps its own subtree and stays allocated as an orphan.
    while (xmlNodePtr c = parent->children) {
        xmlUnlinkNode(c);
        s.orphans.insert(c);
    }
}

// Links an unlinked node under parent, before ref (last when ref is null).
void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref)
{
    // Only parent and sibling pointers are set: the child's document is not changed and
    // neighbouring text nodes are not merged, so the node inserted stays the node a handle names.
    // Example: with children A,B and ref null, the result is A,B,child with last = child.
    child->parent = parent;
    if (ref) {
        child->next = ref;
        child->prev = ref->prev;
        if (ref->prev)
            ref->prev->next = child;
        else
            parent->children = child;
        ref->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    }
}

xmlNodePtr newText(xmlDocPtr doc, std::string_view text)
{
    xmlNodePtr t = xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
    if (!t) throw std::bad_alloc();
    return t;
}

void setAttributeValue(DocumentState& s, xmlAttrPtr attr, std::string_view value)
{
    xmlNodePtr a = reinterpret_cast<xmlNodePtr>(attr);
    orphanChildren(s, a);
    // An attribute's value is held as its text children; the old ones become orphans and an empty
    // value leaves none.
    if (!value.empty()) linkChild(a, newText(s.doc, value), nullptr);
    // An ID attribute leaves the document's ID table and is registered again under its new value,
    // so lookups by ID follow the change.
    if (attr->atype == XML_ATTRIBUTE_ID) {
        xmlRemoveID(s.doc, attr);
        std::string z = zstr(value);
        xmlAddID(nullptr, s.doc, xstr(z), attr);
    }
}

std::pair<std::string, std::string> splitName(std::string_view qname)
{
    // Splits at the first colon: "a:x" gives {"a","x"}, "x" gives {"","x"} and "a:b:c" gives
    // {"a","b:c"}.
    size_t colon = qname.find(':');
    if (colon == std::string_view::npos) return {std::string(), std::string(qname)};
    return {std::string(qname.substr(0, colon)), std::string(qname.substr(colon + 1))};
}

// Names written with a prefix but created without a namespace take the
// namespace the prefix has where they now stand.
void resolvePrefix(xmlDocPtr doc, xmlNodePtr n, xmlNodePtr scope)
{
    if (n->ns || !n->name) return;
    auto [prefix, local] = splitName(cstr(n->name));
    if (prefix.empty()) return;
    // An unknown prefix leaves the name as written; for "a:x" where a is declared, the name
    // becomes "x" with that namespace.
    if (xmlNsPtr ns = xmlSearchNs(doc, scope, xstr(prefix))) {
        xmlNodeSetName(n, xstr(local));
        n->ns = ns;
    }
}

void settleNamespaces(xmlDocPtr doc, xmlNodePtr top)
{
    if (top->type != XML_ELEMENT_NODE) return;
    // Namespaces the subtree already refers to are declared within its reach first; the loop then
    // resolves names that carry only a literal prefix.
    xmlReconciliateNs(doc, top);
    xmlNodePtr n = top;
    // Visits top and its descendants in document order without recursion; attributes are resolved
    // against their own element.
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            resolvePrefix(doc, n, n);
            for (xmlAttrPtr a = n->properties; a; a = a->next) resolvePrefix(doc, reinterpret_cast<xmlNodePtr>(a), n);
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n && n != top && !n->next) n = n->parent;
        n = (n && n != top) ? n->next : nullptr;
    }
}

}  // namespace

void Node::setValue(std::string_view value)
{
    if (!node_) argument("The node is null.");
    DocumentState& s = Access::state(*doc_);
    switch (node_->type) {
    case XML_COMMENT_NODE:
        // An XML comment may not contain "--", and a final "-" would run into the closing "-->";
        // the check runs before anything changes.
        if (value.find("--") != std::string_view::npos || (!value.empty() && value.back() == '-'))
            argument("A comment cannot contain \"--\" or end with \"-\".");
        [[fallthrough]];
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
        xmlNodeSetContentLen(node_, reinterpret_cast<const xmlChar*>(value.data()), int(value.size()));
        break;
    case XML_ATTRIBUTE_NODE: setAttributeValue(s, reinterpret_cast<xmlAttrPtr>(node_), value); break;
    // Elements and documents have no value here; setText replaces an element's content.
    default: hierarchy("This node has no value.");
    }
    touched(s);
}

void Node::setText(std::string_view text)
{
    if (!node_) argument("The node is null.");
    switch (node_->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
        DocumentState& s = Access::state(*doc_);
        // Every child, elements included, becomes an orphan and is replaced by one text node;
        // empty text leaves no children.
        orphanChildren(s, node_);
        if (!text.empty()) linkChild(node_, newText(s.doc, text), nullptr);
        touched(s);
        break;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ATTRIBUTE_NODE: setValue(text); break;
    default: hierarchy("The text of this node cannot be set.");
    }
}

void Node::setAttribute(std::string_view name, std::string_view value)
{
    if (!node_ || node_->type != XML_ELEMENT_NODE) hierarchy("Only elements have attributes.");
    std::string qname(name);
    // The name reaches libxml as a C string, so a NUL inside would cut it short and let a
    // different name be validated.
    if (qname.empty() || qname.find('\0') != std::string::npos || xmlValidateQName(xstr(qname), 0) != 0)
        argument("\"" + qname + "\" is not a valid attribute name.");
    DocumentState& s = Access::state(*doc_);
    std::string z = zstr(value);

    bool declaration = false;
    // xmlns and xmlns:p are namespace declarations, not attributes: an existing one gets its URI
    // replaced in place, which every node using it sees; a missing one is added to this element.
    xmlNsPtr ns = findDeclaration(node_, qname, &declaration);
    if (declaration) {
        if (ns) {
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = xmlStrdup(xstr(z));
        } else {
            // substr(6) drops "xmlns:", so "xmlns:two" declares prefix two.
            std::string prefix = qname == "xmlns" ? std::string() : qname.substr(6);
            xmlNewNs(node_, xstr(z), prefix.empty() ? nullptr : xstr(prefix));
        }
        touched(s);
        return;
    }
    if (xmlAttrPtr a = findAttribute(node_, qname)) {
        setAttributeValue(s, a, value);
        touched(s);
        return;
    }
    auto [prefix, local] = splitName(qname);
    // The prefix is looked up from this element; if it is not in scope the attribute keeps the
    // whole qualified name with no namespace, which settleNamespaces may resolve when the element
    // is later inserted.
    xmlNsPtr attrNs = prefix.empty() ? nullptr : xmlSearchNs(s.doc, node_, xstr(prefix));
    xmlAttrPtr a = attrNs ? xmlNewNsProp(node_, attrNs, xstr(local), xstr(z)) : xmlNewProp(node_, xstr(qname), xstr(z));
    if (!a) throw std::bad_alloc();
    touched(s);
}

bool Node::removeAttribute(std::string_view name)
{
    xmlAttrPtr a = findAttribute(node_, name);
    if (!a) return false;
    DocumentState& s = Access::state(*doc_);
    xmlNodePtr an = reinterpret_cast<xmlNodePtr>(a);
    // Kept as an orphan, so handles to the attribute stay valid.
    xmlUnlinkNode(an);
    s.orphans.insert(an);
    touched(s);
    return true;
}

Node Node::appendChild(const Node& child) { return insertBefore(child, Node()); }

Node Node::insertBefore(const Node& childIn, const Node& ref)
{
    if (!node_) argument("The node is null.");
    if (!childIn) argument("There is no node to insert.");
    int parentType = domType(node_);
    if (parentType != int(NodeType::Element) && parentType != int(NodeType::Document) &&
        parentType != int(NodeType::DocumentFragment))
        hierarchy("This node cannot have children.");
    // Attributes are excluded because their parent pointer names the element although they are not
    // among its children.
    if (ref && (ref.node_->type == XML_ATTRIBUTE_NODE || ref.node_->parent != node_))
        argument("The reference node is not a child of this node.");

    int childType = domType(childIn.node_);
    switch (NodeType(childType)) {
    case NodeType::Element:
    case NodeType::Text:
    case NodeType::CData:
    case NodeType::EntityReference:
    case NodeType::ProcessingInstruction:
    case NodeType::Comment: break;
    default: hierarchy("This kind of node cannot be inserted as a child.");
    }
    // A node from another document is deep-copied into this one; the copy is inserted and
    // returned, and the original stays where it was.
    Node child = childIn.doc_ == doc_ ? childIn : doc_->importNode(childIn, true);
    xmlNodePtr c = child.node_;
    // Walks from the new parent up to the root; meeting the child means it is the parent or an
    // ancestor, and moving it would make a cycle.
    for (xmlNodePtr a = node_; a; a = a->parent)
        if (a == c) hierarchy("A node cannot be inserted below itself.");
    if (parentType == int(NodeType::Document)) {
        if (childType == int(NodeType::Text) || childType == int(NodeType::CData) ||
            childType == int(NodeType::EntityReference))
            hierarchy("Text cannot be a child of a document.");
        xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node_));
        // Moving the current document element within the document is allowed, since root then
        // equals the child.
        if (childType == int(NodeType::Element) && root && root != c)
            hierarchy("A document has only one document element.");
    }
    // Inserting a node before itself leaves the tree as it is; unlinking it first would also
    // unlink ref and break the link below.
    if (ref.node_ == c) return child;

    DocumentState& s = Access::state(*doc_);
    xmlUnlinkNode(c);
    // Once linked the node belongs to the tree again, so it must not also be freed with the
    // orphans.
    s.orphans.erase(c);
    linkChild(node_, c, ref.node_);
    // Runs after linking so literal prefixes resolve against the new ancestors.
    settleNamespaces(s.doc, c);
    touched(s);
    return child;
}

Node Node::removeChild(const Node& child)
{
    if (!node_) argument("The node is null.");
    if (!child || child.node_->type == XML_ATTRIBUTE_NODE || child.node_->parent != node_)
        argument("The node is not a child of this node.");
    DocumentState& s = Access::state(*doc_);
    xmlUnlinkNode(child.node_);
    // The removed node stays allocated and can be inserted again; insertBefore takes it back out
    // of the orphans.
    s.orphans.insert(child.node_);
    touched(s);
    return child;
}

Node Node::clone(bool deep) const
{
    if (!node_) return {};
    // The copy becomes a new Document keeping this one's whitespace setting and url; a shallow
    // copy has no children.
    if (node_->type == XML_DOCUMENT_NODE) {
        ErrorCapture capture;
        xmlDocPtr copy = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(node_), deep ? 1 : 0);
        if (!copy) throw std::bad_alloc();
        DocumentState& s = Access::state(*doc_);
        return Access::adopt(copy, s.preserveWhitespace, s.url)->node();
    }
    return doc_->importNode(*this, deep);
}

}  // namespace zv::xml
