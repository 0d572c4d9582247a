// The COM objects of the XML layer: nodes, documents, lists, parse errors.

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "platform/com/enumerators.h"
#include "platform/com/outparam.h"
#include "platform/text/text.h"
#include "platform/xml/domobjects_p.h"

namespace zv::xml::detail {

namespace {

// Maps the raw libxml2 pointer of a node or document to its one live COM object. Entries hold no
// references, and each object's destructor removes its own entry. The mutex is recursive, so a
// thread that holds it may lock it again.
struct Registry {
    std::recursive_mutex mutex;
    std::unordered_map<const void*, IZVXMLDOMNode*> objects;
};

Registry& registry()
{
    static Registry* r = new Registry;  // outlives every object, whatever the order of exit
    return *r;
}

// Only argument errors get their own HRESULT; every other Error kind reports E_FAIL.
HRESULT hresultOf(Error::Kind kind)
{
    switch (kind) {
    case Error::Kind::Argument: return E_INVALIDARG;
    default: return E_FAIL;
    }
}

}  // namespace

// Each parse failure becomes a negative code in facility 4. A syntax error with code 76 gives
// MAKE_HRESULT(1, 4, 0x2000 + 76) = 0x8004204C. The mask keeps 13 bits of the code, so results
// stay within 0x80042000 to 0x80043FFF, and TooLarge shares 0x80042000 with code 0.
LONG errorCodeOf(const ParseError& e)
{
    switch (e.kind) {
    case ParseError::Kind::None: return 0;
    case ParseError::Kind::Io:
        // A missing file and a missing folder both report file not found.
        if (e.code == ENOENT || e.code == ENOTDIR) return HRESULT_FILE_NOT_FOUND;
        if (e.code == EACCES || e.code == EPERM) return E_ACCESSDENIED;
        return E_FAIL;
    case ParseError::Kind::TooLarge: return MAKE_HRESULT(1, 4, 0x2000);
    case ParseError::Kind::Syntax:
    case ParseError::Kind::Validity: return MAKE_HRESULT(1, 4, 0x2000 + (uint32_t(e.code) & 0x1FFF));
    }
    // Reached only for a kind value outside the enumeration.
    return E_FAIL;
}

namespace {

// The object for any non-document node. The Node it holds keeps the node's document alive while
// the object lives.
class CXmlNode : public ComObject<CXmlNode, DomNodeImpl<IZVXMLDOMNode>, IZVXMLNodeHandle> {
public:
    using DispatchTarget = IZVXMLDOMNode;
    explicit CXmlNode(Node node) : node_(std::move(node)) {}
    ~CXmlNode() override { unregisterObject(node_.raw(), this); }

    Node domNode() override { return node_; }
    std::shared_ptr<Document> domDocument() override { return node_.document(); }

private:
    Node node_;
};

// Holds its own copy of the error, so a later load does not change an error object already handed
// out.
class CXmlParseError : public ComObject<CXmlParseError, IZVXMLDOMParseError> {
public:
    explicit CXmlParseError(ParseError error) : e_(std::move(error)) {}

    HRESULT get_errorCode(LONG* code) override { return give(code, errorCodeOf(e_)); }
    HRESULT get_url(Bstr* url) override { return give(url, bstr(e_.url)); }
    HRESULT get_reason(Bstr* reason) override { return give(reason, bstr(e_.reason)); }
    HRESULT get_srcText(Bstr* text) override { return give(text, bstr(e_.srcText)); }
    HRESULT get_line(LONG* line) override { return give(line, LONG(e_.line)); }
    HRESULT get_linepos(LONG* column) override { return give(column, LONG(e_.column)); }

private:
    template <class T> static HRESULT give(T* out, T value) { return zv::copyOut(std::move(value), out); }
    ParseError e_;
};

// A fixed snapshot of nodes, so later changes to the tree do not show. get_item leaves the cursor
// alone, nextNode advances it and reset rewinds it. An index outside 0 to length-1 gives S_FALSE
// and null.
class CXmlNodeList : public ComObject<CXmlNodeList, IZVXMLDOMNodeList> {
public:
    explicit CXmlNodeList(std::vector<Node> nodes) : nodes_(std::move(nodes)) {}

    HRESULT get_item(LONG index, IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index < 0 || size_t(index) >= nodes_.size()) return S_FALSE;
        return guarded([&] { return zv::handOut(nodeObject(nodes_[size_t(index)]), out, S_FALSE); });
    }
    HRESULT get_length(LONG* length) override { return zv::copyOut(LONG(nodes_.size()), length); }
    HRESULT nextNode(IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (cursor_ >= nodes_.size()) return S_FALSE;
        return guarded([&] { return zv::handOut(nodeObject(nodes_[cursor_++]), out, S_FALSE); });
    }
    HRESULT reset() override
    {
        cursor_ = 0;
        return S_OK;
    }
    HRESULT get__NewEnum(IUnknown** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] {
            std::vector<Variant> items;
            items.reserve(nodes_.size());
            // Each item is the node's single registered object. The enumerator gets its own
            // vector, so it runs independently of nextNode's cursor.
            for (const Node& n : nodes_) items.emplace_back(static_cast<IDispatch*>(nodeObject(n).get()));
            *out = zv::makeEnumVariant(std::move(items)).detach();
            return S_OK;
        });
    }

private:
    std::vector<Node> nodes_;
    size_t cursor_ = 0;
};

// length, item and enumeration work over the attributes as they were when the map was made, while
// getNamedItem looks the name up on the element each time.
class CXmlAttributeMap : public ComObject<CXmlAttributeMap, IZVXMLDOMNamedNodeMap> {
public:
    explicit CXmlAttributeMap(Node element)
        : element_(std::move(element)), list_(CXmlNodeList::create(element_.attributes()))
    {}

    HRESULT getNamedItem(const Bstr& name, IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] { return zv::handOut(nodeObject(element_.attributeNode(utf8(name))), out, S_FALSE); });
    }
    HRESULT get_item(LONG index, IZVXMLDOMNode** out) override { return list_->get_item(index, out); }
    HRESULT get_length(LONG* length) override { return list_->get_length(length); }
    HRESULT nextNode(IZVXMLDOMNode** out) override { return list_->nextNode(out); }
    HRESULT reset() override { return list_->reset(); }
    HRESULT get__NewEnum(IUnknown** out) override { return list_->get__NewEnum(out); }

private:
    Node element_;
    ComPtr<CXmlNodeList> list_;  // the list behaviour over a snapshot of the attributes
};

}  // namespace

// ---------------------------------------------------------------------------

HRESULT failWith(HRESULT hr, const std::string& description)
{
    return zv::reportError(hr, Bstr(kErrorSource), bstr(description));
}

// Error is caught first so its kind chooses the HRESULT, and bad_alloc is caught before the
// general std::exception case. Anything thrown that is not a std::exception passes through.
HRESULT guarded(const std::function<HRESULT()>& body)
{
    try {
        return body();
    } catch (const Error& e) {
        return failWith(hresultOf(e.kind()), e.what());
    } catch (const std::bad_alloc&) {
        return failWith(E_OUTOFMEMORY, "Out of memory.");
    } catch (const std::exception& e) {
        return failWith(E_UNEXPECTED, e.what());
    }
}

std::string utf8(const Bstr& s) { return s.toUtf8(); }

Bstr bstr(const std::string& s) { return Bstr::fromUtf8(s); }

std::string scriptText(const Node& n)
{
    std::string text = n.text();
    if (!n || n.document()->preservesWhitespace()) return text;
    return std::string(zv::text::trim(text));
}

// A later registration under the same key replaces the earlier one.
void registerObject(const void* key, IZVXMLDOMNode* object)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.objects[key] = object;
}

void unregisterObject(const void* key, IZVXMLDOMNode* object)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(key);
    if (it != r.objects.end() && it->second == object) r.objects.erase(it);
}

// Document nodes are sent to documentObject, so the document node and the document share one
// object. Lookup and creation happen under one lock, so two threads asking for the same node get
// the same object.
ComPtr<IZVXMLDOMNode> nodeObject(const Node& node)
{
    if (!node) return {};
    if (node.type() == NodeType::Document) return ComPtr<IZVXMLDOMNode>(documentObject(node.document()));
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(node.raw());
    if (it != r.objects.end()) return ComPtr<IZVXMLDOMNode>(it->second);
    ComPtr<IZVXMLDOMNode> object(CXmlNode::create(node));
    r.objects[node.raw()] = object.get();
    return object;
}

// An existing entry is reused only if it answers to the document interface; otherwise a new
// document object is made and takes over the entry.
ComPtr<IZVXMLDOMDocument> documentObject(const std::shared_ptr<Document>& doc)
{
    if (!doc) return {};
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(doc->raw());
    if (it != r.objects.end()) {
        ComPtr<IZVXMLDOMDocument> existing;
        it->second->QueryInterface(IID_OF(IZVXMLDOMDocument), existing.putVoid());
        if (existing) return existing;
    }
    ComPtr<IZVXMLDOMDocument> object = newDocumentObject(doc);
    r.objects[doc->raw()] = object.get();
    return object;
}

ComPtr<IZVXMLDOMNodeList> nodeListObject(std::vector<Node> nodes)
{
    return ComPtr<IZVXMLDOMNodeList>(CXmlNodeList::create(std::move(nodes)));
}

ComPtr<IZVXMLDOMNamedNodeMap> attributeMapObject(const Node& element)
{
    return ComPtr<IZVXMLDOMNamedNodeMap>(CXmlAttributeMap::create(element));
}

ComPtr<IZVXMLDOMParseError> parseErrorObject(const ParseError& error)
{
    return ComPtr<IZVXMLDOMParseError>(CXmlParseError::create(error));
}

// A null pointer, or an object without IZVXMLNodeHandle, gives an empty Node, which callers treat
// as not a node of this layer.
Node nodeFromArgument(IUnknown* object)
{
    if (!object) return {};
    ComPtr<IZVXMLNodeHandle> handle;
    if (FAILED(object->QueryInterface(IID_OF(IZVXMLNodeHandle), handle.putVoid())) || !handle) return {};
    return handle->domNode();
}

}  // namespace zv::xml::detail

namespace zv::xml {

ComPtr<IDispatch> makeDocumentObject(std::shared_ptr<Document> doc)
{
    // A null document is replaced by a new empty one, so null is never passed on.
    return ComPtr<IDispatch>(detail::documentObject(doc ? doc : Document::create()));
}

ComPtr<IDispatch> makeNodeObject(const Node& node) { return ComPtr<IDispatch>(detail::nodeObject(node)); }

Node nodeOf(IUnknown* object) { return detail::nodeFromArgument(object); }

// Works for node objects and document objects alike; objects from elsewhere give null.
std::shared_ptr<Document> documentOf(IUnknown* object)
{
    if (!object) return nullptr;
    ComPtr<detail::IZVXMLNodeHandle> handle;
    if (FAILED(object->QueryInterface(IID_OF(detail::IZVXMLNodeHandle), handle.putVoid())) || !handle) return nullptr;
    return handle->domDocument();
}

}  // namespace zv::xml
