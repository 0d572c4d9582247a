#pragma once
// The XML layer's COM face: dual interfaces with the members of the common DOM
// that scripts and components use, and factories for C++ code that hands
// documents and nodes out as IDispatch.
//
// Behaviour worth knowing:
// - One node is one object: asking twice for the same node (from any list, any
//   property) gives the same object, so IsSameObject and script equality work.
//   A document node is its document object.
// - Lists (childNodes, selectNodes, attributes, getElementsByTagName) are
//   snapshots taken when asked for; items are indexed from 0, and an index
//   outside gives null (S_FALSE).
// - getAttribute of a missing attribute gives VT_NULL (S_FALSE); members that
//   find nothing (firstChild, selectSingleNode, ...) give null and S_FALSE.
// - text is the concatenated text of the node; unless the document keeps
//   whitespace (preserveWhiteSpace), leading and trailing white space is trimmed.
// - load and loadXML answer VARIANT_FALSE on failure, with parseError saying
//   why (errorCode 0 after success); the document is then empty. validateOnParse
//   defaults to true (a document without a DOCTYPE still loads);
//   preserveWhiteSpace defaults to false. async is accepted and has no effect:
//   loading is complete when load returns. resolveExternals reads false: no
//   external resource is read except, when validating, the DTD beside the file.
// - setProperty/getProperty know "SelectionLanguage" ("XPath"; "XSLPattern" is
//   accepted and evaluated as XPath) and "SelectionNamespaces".
// - Failures carry error info (source "ZVXML"): a malformed XPath expression,
//   a change the tree does not allow, a file that cannot be written.

#include <memory>

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/xml/document.h"
#include "platform/xml/node.h"

struct IZVXMLDOMNodeList;
struct IZVXMLDOMNamedNodeMap;
struct IZVXMLDOMDocument;
struct IZVXMLDOMParseError;

struct IZVXMLDOMNode : IDispatch {
    ZV_IID("{30932658-F20C-4922-9963-EFAA0C36036A}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_nodeName(Bstr* name) = 0;
    virtual HRESULT get_nodeValue(Variant* value) = 0;
    virtual HRESULT put_nodeValue(const Variant& value) = 0;
    virtual HRESULT get_nodeType(LONG* type) = 0;
    virtual HRESULT get_parentNode(IZVXMLDOMNode** parent) = 0;
    virtual HRESULT get_childNodes(IZVXMLDOMNodeList** children) = 0;
    virtual HRESULT get_firstChild(IZVXMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IZVXMLDOMNode** child) = 0;
    virtual HRESULT get_previousSibling(IZVXMLDOMNode** sibling) = 0;
    virtual HRESULT get_nextSibling(IZVXMLDOMNode** sibling) = 0;
    virtual HRESULT get_attributes(IZVXMLDOMNamedNodeMap** attributes) = 0;
    virtual HRESULT insertBefore(IZVXMLDOMNode* newChild, const Variant& refChild, IZVXMLDOMNode** inserted) = 0;
    virtual HRESULT removeChild(IZVXMLDOMNode* child, IZVXMLDOMNode** removed) = 0;
    virtual HRESULT appendChild(IZVXMLDOMNode* newChild, IZVXMLDOMNode** appended) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
    virtual HRESULT get_ownerDocument(IZVXMLDOMDocument** document) = 0;
    virtual HRESULT cloneNode(VARIANT_BOOL deep, IZVXMLDOMNode** clone) = 0;
    virtual HRESULT get_text(Bstr* text) = 0;
    virtual HRESULT put_text(const Bstr& text) = 0;
    virtual HRESULT get_xml(Bstr* xml) = 0;
    virtual HRESULT transformNode(IZVXMLDOMNode* stylesheet, Bstr* output) = 0;
    virtual HRESULT selectNodes(const Bstr& query, IZVXMLDOMNodeList** nodes) = 0;
    virtual HRESULT selectSingleNode(const Bstr& query, IZVXMLDOMNode** node) = 0;
    virtual HRESULT get_namespaceURI(Bstr* uri) = 0;
    virtual HRESULT get_prefix(Bstr* prefix) = 0;
    virtual HRESULT get_baseName(Bstr* name) = 0;
    // Element members, offered on every node (they fail or find nothing elsewhere).
    virtual HRESULT get_tagName(Bstr* name) = 0;
    virtual HRESULT getAttribute(const Bstr& name, Variant* value) = 0;
    virtual HRESULT setAttribute(const Bstr& name, const Variant& value) = 0;
    virtual HRESULT removeAttribute(const Bstr& name) = 0;
    virtual HRESULT getAttributeNode(const Bstr& name, IZVXMLDOMNode** attribute) = 0;
    virtual HRESULT getElementsByTagName(const Bstr& name, IZVXMLDOMNodeList** elements) = 0;
    // Attribute members: name is nodeName, value is nodeValue.
    virtual HRESULT get_name(Bstr* name) = 0;
    virtual HRESULT get_value(Variant* value) = 0;
    virtual HRESULT put_value(const Variant& value) = 0;

protected:
    ~IZVXMLDOMNode() = default;
};

struct IZVXMLDOMNodeList : IDispatch {
    ZV_IID("{34B8873C-E3F6-4FB8-8DBE-F475C8E548B3}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_item(LONG index, IZVXMLDOMNode** item) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT nextNode(IZVXMLDOMNode** next) = 0;
    virtual HRESULT reset() = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;

protected:
    ~IZVXMLDOMNodeList() = default;
};

struct IZVXMLDOMNamedNodeMap : IDispatch {
    ZV_IID("{E4D337DE-ADE2-438A-9263-7D68CD4FAB7E}");
    ZV_BASE(IDispatch);
    virtual HRESULT getNamedItem(const Bstr& name, IZVXMLDOMNode** item) = 0;
    virtual HRESULT get_item(LONG index, IZVXMLDOMNode** item) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT nextNode(IZVXMLDOMNode** next) = 0;
    virtual HRESULT reset() = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;

protected:
    ~IZVXMLDOMNamedNodeMap() = default;
};

struct IZVXMLDOMParseError : IDispatch {
    ZV_IID("{28A45C34-324B-42FB-9612-0BCE930DD04B}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_errorCode(LONG* code) = 0;  // 0 after a successful load
    virtual HRESULT get_url(Bstr* url) = 0;
    virtual HRESULT get_reason(Bstr* reason) = 0;
    virtual HRESULT get_srcText(Bstr* text) = 0;
    virtual HRESULT get_line(LONG* line) = 0;
    virtual HRESULT get_linepos(LONG* column) = 0;

protected:
    ~IZVXMLDOMParseError() = default;
};

struct IZVXMLDOMDocument : IZVXMLDOMNode {
    ZV_IID("{5A981B59-A374-448F-B70F-E5C9F05F19BA}");
    ZV_BASE(IZVXMLDOMNode);
    virtual HRESULT get_documentElement(IZVXMLDOMNode** element) = 0;
    virtual HRESULT putref_documentElement(IZVXMLDOMNode* element) = 0;
    virtual HRESULT get_parseError(IZVXMLDOMParseError** error) = 0;
    virtual HRESULT load(const Variant& source, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT loadXML(const Bstr& text, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT save(const Variant& destination) = 0;
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* validate) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL validate) = 0;
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
    virtual HRESULT get_async(VARIANT_BOOL* async) = 0;
    virtual HRESULT put_async(VARIANT_BOOL async) = 0;
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* resolve) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL resolve) = 0;
    virtual HRESULT get_readyState(LONG* state) = 0;
    virtual HRESULT get_url(Bstr* url) = 0;
    virtual HRESULT createElement(const Bstr& tagName, IZVXMLDOMNode** element) = 0;
    virtual HRESULT createTextNode(const Bstr& data, IZVXMLDOMNode** text) = 0;
    virtual HRESULT createCDATASection(const Bstr& data, IZVXMLDOMNode** section) = 0;
    virtual HRESULT createComment(const Bstr& data, IZVXMLDOMNode** comment) = 0;
    virtual HRESULT setProperty(const Bstr& name, const Variant& value) = 0;
    virtual HRESULT getProperty(const Bstr& name, Variant* value) = 0;

protected:
    ~IZVXMLDOMDocument() = default;
};

// Dispatch ids of the members, our own numbering.
namespace zv::xml::dispid {
enum : DISPID {
    // node
    nodeName = 1,
    nodeValue,
    nodeType,
    parentNode,
    childNodes,
    firstChild,
    lastChild,
    previousSibling,
    nextSibling,
    attributes,
    insertBefore,
    removeChild,
    appendChild,
    hasChildNodes,
    ownerDocument,
    cloneNode,
    text,
    xml,
    transformNode,
    selectNodes,
    selectSingleNode,
    namespaceURI,
    prefix,
    baseName,
    tagName,
    getAttribute,
    setAttribute,
    removeAttribute,
    getAttributeNode,
    getElementsByTagName,
    name,
    value,
    // document
    documentElement = 101,
    parseError,
    load,
    loadXML,
    save,
    validateOnParse,
    preserveWhiteSpace,
    async,
    resolveExternals,
    readyState,
    url,
    createElement,
    createTextNode,
    createCDATASection,
    createComment,
    setProperty,
    getProperty,
    // lists (item is the default member)
    item = DISPID_VALUE,
    length = 1,
    nextNode,
    reset,
    getNamedItem,
    // parse error
    errorCode = 1,
    errorUrl,
    reason,
    srcText,
    line,
    linepos,
};
}  // namespace zv::xml::dispid

// clang-format off
ZV_DISPATCH_TABLE(IZVXMLDOMNode)
{
    namespace d = zv::xml::dispid;
    using I = IZVXMLDOMNode;
    static const DispatchTable t(uuidof<I>(), "IZVXMLDOMNode", {
        dispGet<&I::get_nodeName>(d::nodeName, "nodeName"),
        dispGet<&I::get_nodeValue>(d::nodeValue, "nodeValue"),
        dispPut<&I::put_nodeValue>(d::nodeValue, "nodeValue", {"value"}),
        dispGet<&I::get_nodeType>(d::nodeType, "nodeType"),
        dispGet<&I::get_parentNode>(d::parentNode, "parentNode"),
        dispGet<&I::get_childNodes>(d::childNodes, "childNodes"),
        dispGet<&I::get_firstChild>(d::firstChild, "firstChild"),
        dispGet<&I::get_lastChild>(d::lastChild, "lastChild"),
        dispGet<&I::get_previousSibling>(d::previousSibling, "previousSibling"),
        dispGet<&I::get_nextSibling>(d::nextSibling, "nextSibling"),
        dispGet<&I::get_attributes>(d::attributes, "attributes"),
        dispMethod<&I::insertBefore>(d::insertBefore, "insertBefore", {"newChild", ParamSpec::opt("refChild")}),
        dispMethod<&I::removeChild>(d::removeChild, "removeChild", {"childNode"}),
        dispMethod<&I::appendChild>(d::appendChild, "appendChild", {"newChild"}),
        dispMethod<&I::hasChildNodes>(d::hasChildNodes, "hasChildNodes"),
        dispGet<&I::get_ownerDocument>(d::ownerDocument, "ownerDocument"),
        dispMethod<&I::cloneNode>(d::cloneNode, "cloneNode", {"deep"}),
        dispGet<&I::get_text>(d::text, "text"),
        dispPut<&I::put_text>(d::text, "text", {"text"}),
        dispGet<&I::get_xml>(d::xml, "xml"),
        dispMethod<&I::transformNode>(d::transformNode, "transformNode", {"stylesheet"}),
        dispMethod<&I::selectNodes>(d::selectNodes, "selectNodes", {"queryString"}),
        dispMethod<&I::selectSingleNode>(d::selectSingleNode, "selectSingleNode", {"queryString"}),
        dispGet<&I::get_namespaceURI>(d::namespaceURI, "namespaceURI"),
        dispGet<&I::get_prefix>(d::prefix, "prefix"),
        dispGet<&I::get_baseName>(d::baseName, "baseName"),
        dispGet<&I::get_tagName>(d::tagName, "tagName"),
        dispMethod<&I::getAttribute>(d::getAttribute, "getAttribute", {"name"}),
        dispMethod<&I::setAttribute>(d::setAttribute, "setAttribute", {"name", "value"}),
        dispMethod<&I::removeAttribute>(d::removeAttribute, "removeAttribute", {"name"}),
        dispMethod<&I::getAttributeNode>(d::getAttributeNode, "getAttributeNode", {"name"}),
        dispMethod<&I::getElementsByTagName>(d::getElementsByTagName, "getElementsByTagName", {"tagName"}),
        dispGet<&I::get_name>(d::name, "name"),
        dispGet<&I::get_value>(d::value, "value"),
        dispPut<&I::put_value>(d::value, "value", {"value"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVXMLDOMNodeList)
{
    namespace d = zv::xml::dispid;
    using I = IZVXMLDOMNodeList;
    static const DispatchTable t(uuidof<I>(), "IZVXMLDOMNodeList", {
        dispGet<&I::get_item>(d::item, "item", {"index"}),
        dispGet<&I::get_length>(d::length, "length"),
        dispMethod<&I::nextNode>(d::nextNode, "nextNode"),
        dispMethod<&I::reset>(d::reset, "reset"),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVXMLDOMNamedNodeMap)
{
    namespace d = zv::xml::dispid;
    using I = IZVXMLDOMNamedNodeMap;
    static const DispatchTable t(uuidof<I>(), "IZVXMLDOMNamedNodeMap", {
        dispGet<&I::get_item>(d::item, "item", {"index"}),
        dispGet<&I::get_length>(d::length, "length"),
        dispMethod<&I::getNamedItem>(d::getNamedItem, "getNamedItem", {"name"}),
        dispMethod<&I::nextNode>(d::nextNode, "nextNode"),
        dispMethod<&I::reset>(d::reset, "reset"),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVXMLDOMParseError)
{
    namespace d = zv::xml::dispid;
    using I = IZVXMLDOMParseError;
    static const DispatchTable t(uuidof<I>(), "IZVXMLDOMParseError", {
        dispGet<&I::get_errorCode>(d::errorCode, "errorCode"),
        dispGet<&I::get_url>(d::errorUrl, "url"),
        dispGet<&I::get_reason>(d::reason, "reason"),
        dispGet<&I::get_srcText>(d::srcText, "srcText"),
        dispGet<&I::get_line>(d::line, "line"),
        dispGet<&I::get_linepos>(d::linepos, "linepos"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVXMLDOMDocument)
{
    namespace d = zv::xml::dispid;
    using I = IZVXMLDOMDocument;
    static const DispatchTable t(uuidof<I>(), "IZVXMLDOMDocument", {
        dispGet<&I::get_documentElement>(d::documentElement, "documentElement"),
        dispPutRef<&I::putref_documentElement>(d::documentElement, "documentElement", {"element"}),
        dispGet<&I::get_parseError>(d::parseError, "parseError"),
        dispMethod<&I::load>(d::load, "load", {"xmlSource"}),
        dispMethod<&I::loadXML>(d::loadXML, "loadXML", {"bstrXML"}),
        dispMethod<&I::save>(d::save, "save", {"destination"}),
        dispGet<&I::get_validateOnParse>(d::validateOnParse, "validateOnParse"),
        dispPut<&I::put_validateOnParse>(d::validateOnParse, "validateOnParse", {"value"}),
        dispGet<&I::get_preserveWhiteSpace>(d::preserveWhiteSpace, "preserveWhiteSpace"),
        dispPut<&I::put_preserveWhiteSpace>(d::preserveWhiteSpace, "preserveWhiteSpace", {"value"}),
        dispGet<&I::get_async>(d::async, "async"),
        dispPut<&I::put_async>(d::async, "async", {"value"}),
        dispGet<&I::get_resolveExternals>(d::resolveExternals, "resolveExternals"),
        dispPut<&I::put_resolveExternals>(d::resolveExternals, "resolveExternals", {"value"}),
        dispGet<&I::get_readyState>(d::readyState, "readyState"),
        dispGet<&I::get_url>(d::url, "url"),
        dispMethod<&I::createElement>(d::createElement, "createElement", {"tagName"}),
        dispMethod<&I::createTextNode>(d::createTextNode, "createTextNode", {"data"}),
        dispMethod<&I::createCDATASection>(d::createCDATASection, "createCDATASection", {"data"}),
        dispMethod<&I::createComment>(d::createComment, "createComment", {"data"}),
        dispMethod<&I::setProperty>(d::setProperty, "setProperty", {"name", "value"}),
        dispMethod<&I::getProperty>(d::getProperty, "getProperty", {"name"}),
    }, &DispatchTableOf<IZVXMLDOMNode>::get(), &dispUpcast<IZVXMLDOMDocument, IZVXMLDOMNode>);
    return t;
}
// clang-format on

namespace zv::xml {

// A document object over doc (a new empty document when null). The same
// document gives the same object while that object lives.
ComPtr<IDispatch> makeDocumentObject(std::shared_ptr<Document> doc = nullptr);
// The object of a node (its document object for a document node); null for a null node.
ComPtr<IDispatch> makeNodeObject(const Node& node);
// The node behind an object of this layer (a document object gives its
// document node); a null node for any other object.
Node nodeOf(IUnknown* object);
// The document behind a document or node object of this layer; null otherwise.
std::shared_ptr<Document> documentOf(IUnknown* object);

}  // namespace zv::xml
