/*
 * Internal plumbing behind the scripting XML objects. Every object of the layer exposes
 * IZVXMLNodeHandle, which turns an incoming interface pointer back into a Node or a Document. A
 * registry keyed by raw libxml2 pointers lets nodeObject and documentObject hand out one object
 * per node. DomNodeImpl writes the node interface once over a single virtual domNode(), so the
 * node class and the document class share it, and the document class answers with the document
 * node. Work that may throw runs inside guarded, which turns the layer's exceptions into HRESULTs
 * with error info through failWith.
 */
#pragma once
// The COM classes behind xmldom.h. DomNodeImpl gives the node members to both
// the node object and the document object (whose node is the document node).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"
#include "platform/xml/xmldom.h"

namespace zv::xml::detail {

// What lets the layer find the node behind any of its objects.
struct IZVXMLNodeHandle : IUnknown {
    // The interface ID under which nodeFromArgument and documentOf ask an object for its node.
    ZV_IID("{5182A035-948A-416D-B2FF-58F5C3F7CAF6}");
    ZV_BASE(IUnknown);
    virtual Node domNode() = 0;
    virtual std::shared_ptr<Document> domDocument() = 0;

protected:
    // Protected so that objects cannot be deleted through this interface; their lifetime is left
    // to reference counting.
    ~IZVXMLNodeHandle() = default;
};

// The source name that failWith attaches to every error it reports.
inline constexpr const char* kErrorSource = "ZVXML";

// Runs body, turning the layer's exceptions into HRESULTs with error info.
HRESULT guarded(const std::function<HRESULT()>& body);
HRESULT failWith(HRESULT hr, const std::string& description);

// The one object of a node (or of a document, for a document node).
ComPtr<IZVXMLDOMNode> nodeObject(const Node& node);
ComPtr<IZVXMLDOMDocument> documentObject(const std::shared_ptr<Document>& doc);
ComPtr<IZVXMLDOMNodeList> nodeListObject(std::vector<Node> nodes);
ComPtr<IZVXMLDOMNamedNodeMap> attributeMapObject(const Node& element);
ComPtr<IZVXMLDOMParseError> parseErrorObject(const ParseError& error);
// A new document object, not yet registered (documentObject registers it).
ComPtr<IZVXMLDOMDocument> newDocumentObject(std::shared_ptr<Document> doc);
// Parse errors as the HRESULT-shaped codes scripts compare with 0.
LONG errorCodeOf(const ParseError& error);

// The object registry behind "one node, one object".
void registerObject(const void* key, IZVXMLDOMNode* object);
// Removes the entry only while it still maps to object, so a newer object registered under the
// same key survives.
void unregisterObject(const void* key, IZVXMLDOMNode* object);

Node nodeFromArgument(IUnknown* object);
std::string utf8(const Bstr& s);
Bstr bstr(const std::string& s);
// The text as scripts see it: trimmed unless the document keeps whitespace.
std::string scriptText(const Node& n);

// Node members written once for any interface I. Each call reads domNode() afresh, so after a load
// has replaced a document object's Document, that object answers for the new one.
template <class I> class DomNodeImpl : public I {
public:
    virtual Node domNode() = 0;

    HRESULT get_nodeName(Bstr* name) override
    {
        if (!name) return E_POINTER;
        *name = bstr(domNode().name());
        return S_OK;
    }
    // A node without a value gives a null Variant, not an empty string.
    HRESULT get_nodeValue(Variant* value) override
    {
        if (!value) return E_POINTER;
        auto v = domNode().value();
        *value = v ? Variant(bstr(*v)) : Variant::null();
        return S_OK;
    }
    // Numbers and other convertible values become text first. A value that cannot be converted
    // fails with E_INVALIDARG and changes nothing.
    HRESULT put_nodeValue(const Variant& value) override
    {
        return guarded([&] {
            Variant s;
            if (FAILED(Variant::ChangeType(&s, value, 0, VT_BSTR)))
                return failWith(E_INVALIDARG, "The value is not text.");
            domNode().setValue(utf8(s.bstrVal()));
            return S_OK;
        });
    }
    HRESULT get_nodeType(LONG* type) override
    {
        if (!type) return E_POINTER;
        *type = static_cast<LONG>(domNode().type());
        return S_OK;
    }
    HRESULT get_parentNode(IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        // For a node without a parent, nodeObject gives an empty pointer, which is passed to
        // handOut together with S_FALSE.
        return guarded([&] { return zv::handOut(nodeObject(domNode().parent()), out, S_FALSE); });
    }
    HRESULT get_childNodes(IZVXMLDOMNodeList** out) override
    {
        if (!out) return E_POINTER;
        // The list is a snapshot of the children as they are at this call.
        return guarded([&] { return zv::handOut(nodeListObject(domNode().children()), out, S_FALSE); });
    }
    HRESULT get_firstChild(IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        return guarded([&] { return zv::handOut(nodeObject(domNode().firstChild()), out, S_FALSE); });
    }
    HRESULT get_lastChild(IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        return guarded([&] { return zv::handOut(nodeObject(domNode().lastChild()), out, S_FALSE); });
    }
    HRESULT get_previousSibling(IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        return guarded([&] { return zv::handOut(nodeObject(domNode().previousSibling()), out, S_FALSE); });
    }
    HRESULT get_nextSibling(IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        return guarded([&] { return zv::handOut(nodeObject(domNode().nextSibling()), out, S_FALSE); });
    }
    HRESULT get_attributes(IZVXMLDOMNamedNodeMap** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        Node n = domNode();
        // Only elements have an attribute map; other nodes give S_FALSE and null.
        if (n.type() != NodeType::Element) return S_FALSE;
        return guarded([&] { return zv::handOut(attributeMapObject(n), out, S_FALSE); });
    }
    // A refChild that is missing, empty, null or a null object pointer means append at the end.
    // Any other non-object value, or an object not of this layer, fails with E_INVALIDARG before
    // the tree is touched.
    HRESULT insertBefore(IZVXMLDOMNode* newChild, const Variant& refChild, IZVXMLDOMNode** out) override
    {
        if (out) *out = nullptr;
        return guarded([&] {
            Node child = nodeFromArgument(newChild);
            if (!child) return failWith(E_INVALIDARG, "The node to insert is not a node of this layer.");
            Node ref;
            Variant r = refChild.isByRef() ? refChild.dereferenced() : refChild;
            if (r.vt() == VT_DISPATCH || r.vt() == VT_UNKNOWN) {
                IUnknown* p = r.vt() == VT_DISPATCH ? static_cast<IUnknown*>(r.pdispVal()) : r.punkVal();
                if (p) {
                    ref = nodeFromArgument(p);
                    if (!ref) return failWith(E_INVALIDARG, "The reference node is not a node of this layer.");
                }
            } else if (!r.isEmpty() && !r.isNull() && !r.isMissing()) {
                return failWith(E_INVALIDARG, "The reference node is not a node.");
            }
            Node inserted = domNode().insertBefore(child, ref);
            // The object handed back is looked up for the node that insertBefore returns.
            if (out) *out = nodeObject(inserted).detach();
            return S_OK;
        });
    }
    HRESULT removeChild(IZVXMLDOMNode* child, IZVXMLDOMNode** out) override
    {
        if (out) *out = nullptr;
        return guarded([&] {
            Node c = nodeFromArgument(child);
            if (!c) return failWith(E_INVALIDARG, "The node to remove is not a node of this layer.");
            Node removed = domNode().removeChild(c);
            if (out) *out = nodeObject(removed).detach();
            return S_OK;
        });
    }
    HRESULT appendChild(IZVXMLDOMNode* newChild, IZVXMLDOMNode** out) override
    {
        // An empty Variant makes insertBefore append.
        return insertBefore(newChild, Variant(), out);
    }
    HRESULT hasChildNodes(VARIANT_BOOL* has) override
    {
        return zv::copyOut(toVariantBool(domNode().hasChildren()), has);
    }
    HRESULT get_ownerDocument(IZVXMLDOMDocument** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        Node n = domNode();
        // The document node has no owner document, so this gives S_FALSE and null.
        if (!n || n.type() == NodeType::Document) return S_FALSE;
        return guarded([&] { return zv::handOut(documentObject(n.document()), out, S_FALSE); });
    }
    HRESULT cloneNode(VARIANT_BOOL deep, IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] { return zv::handOut(nodeObject(domNode().clone(deep != VARIANT_FALSE)), out, S_FALSE); });
    }
    // Goes through scriptText, so leading and trailing whitespace is trimmed unless the document
    // keeps whitespace.
    HRESULT get_text(Bstr* text) override { return zv::copyOut(bstr(scriptText(domNode())), text); }
    HRESULT put_text(const Bstr& text) override
    {
        return guarded([&] {
            domNode().setText(utf8(text));
            return S_OK;
        });
    }
    HRESULT get_xml(Bstr* xml) override
    {
        if (!xml) return E_POINTER;
        return guarded([&] {
            *xml = bstr(domNode().xml());
            return S_OK;
        });
    }
    // On any failure *output stays empty, because it is cleared before the stylesheet is looked
    // up.
    HRESULT transformNode(IZVXMLDOMNode* stylesheet, Bstr* output) override
    {
        if (!output) return E_POINTER;
        *output = Bstr::empty();
        return guarded([&] {
            Node style = nodeFromArgument(stylesheet);
            if (!style) return failWith(E_INVALIDARG, "The stylesheet is not a node of this layer.");
            *output = bstr(domNode().transform(style));
            return S_OK;
        });
    }
    HRESULT selectNodes(const Bstr& query, IZVXMLDOMNodeList** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The query is passed on as UTF-8, and the matches come back as a snapshot list.
        return guarded([&] { return zv::handOut(nodeListObject(domNode().select(utf8(query))), out, S_FALSE); });
    }
    HRESULT selectSingleNode(const Bstr& query, IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] { return zv::handOut(nodeObject(domNode().selectSingle(utf8(query))), out, S_FALSE); });
    }
    HRESULT get_namespaceURI(Bstr* uri) override { return zv::copyOut(bstr(domNode().namespaceUri()), uri); }
    HRESULT get_prefix(Bstr* prefix) override
    {
        if (!prefix) return E_POINTER;
        *prefix = bstr(domNode().prefix());
        return S_OK;
    }
    HRESULT get_baseName(Bstr* name) override
    {
        // Only elements, attributes, processing instructions and entity references report a local
        // name here; every other type gives an empty string.
        if (!name) return E_POINTER;
        Node n = domNode();
        NodeType t = n.type();
        *name = bstr(t == NodeType::Element || t == NodeType::Attribute || t == NodeType::ProcessingInstruction ||
                             t == NodeType::EntityReference
                         ? n.localName()
                         : std::string());
        return S_OK;
    }
    // A non-element gives an empty tag name rather than an error.
    HRESULT get_tagName(Bstr* name) override
    {
        if (!name) return E_POINTER;
        Node n = domNode();
        *name = n.type() == NodeType::Element ? bstr(n.name()) : Bstr::empty();
        return S_OK;
    }
    // A missing attribute gives a null Variant and S_FALSE, so scripts can tell it apart from an
    // empty value.
    HRESULT getAttribute(const Bstr& name, Variant* value) override
    {
        if (!value) return E_POINTER;
        auto v = domNode().attribute(utf8(name));
        *value = v ? Variant(bstr(*v)) : Variant::null();
        return v ? S_OK : S_FALSE;
    }
    HRESULT setAttribute(const Bstr& name, const Variant& value) override
    {
        return guarded([&] {
            Variant s;
            if (FAILED(Variant::ChangeType(&s, value, 0, VT_BSTR)))
                return failWith(E_INVALIDARG, "The value is not text.");
            domNode().setAttribute(utf8(name), utf8(s.bstrVal()));
            return S_OK;
        });
    }
    // Gives S_FALSE when there was no such attribute to remove.
    HRESULT removeAttribute(const Bstr& name) override
    {
        return guarded([&] { return domNode().removeAttribute(utf8(name)) ? S_OK : S_FALSE; });
    }
    HRESULT getAttributeNode(const Bstr& name, IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] { return zv::handOut(nodeObject(domNode().attributeNode(utf8(name))), out, S_FALSE); });
    }
    // Matches are collected at the time of the call; the list does not follow later changes to the
    // tree.
    HRESULT getElementsByTagName(const Bstr& name, IZVXMLDOMNodeList** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded(
            [&] { return zv::handOut(nodeListObject(domNode().elementsByTagName(utf8(name))), out, S_FALSE); });
    }
    // name and value are aliases for nodeName and nodeValue.
    HRESULT get_name(Bstr* name) override { return get_nodeName(name); }
    HRESULT get_value(Variant* value) override { return get_nodeValue(value); }
    HRESULT put_value(const Variant& value) override { return put_nodeValue(value); }
};

}  // namespace zv::xml::detail
