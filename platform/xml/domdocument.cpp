// The document object: loading, saving, creating nodes, selection settings.

#include <algorithm>
#include <cerrno>

#include <libxml/uri.h>

#include "platform/text/text.h"
#include "platform/xml/domobjects_p.h"
#include "platform/com/outparam.h"

namespace zv::xml::detail {

namespace {

std::string pathFromSource(const std::string& source)
{
    if (!source.starts_with("file://")) return source;
    std::string rest = source.substr(7);
    if (rest.starts_with("localhost/")) rest.erase(0, 9);
    // A length of 0 unescapes the whole string. The result is allocated by libxml2 and must be
    // freed with xmlFree; if nothing comes back, the still-escaped text is used.
    char* raw = xmlURIUnescapeString(rest.c_str(), 0, nullptr);
    if (!raw) return rest;
    std::string out(raw);
    xmlFree(raw);
    return out;
}

// Scripts may pass variables by reference; unwrapping lets callers test the type of the value
// itself.
Variant plain(const Variant& v) { return v.isByRef() ? v.dereferenced() : v; }

// The scripting document object. It owns one Document, which load and loadXML swap for a new one.
// It is registered under that document's raw pointer, so the document node maps back to it. Load
// settings and selection properties are kept here and survive each swap.
class CXmlDocument : public ComObject<CXmlDocument, DomNodeImpl<IZVXMLDOMDocument>, IZVXMLNodeHandle> {
public:
    using DispatchTarget = IZVXMLDOMDocument;
    explicit CXmlDocument(std::shared_ptr<Document> doc) : doc_(std::move(doc)) {}
    ~CXmlDocument() override { unregisterObject(doc_->raw(), this); }

    Node domNode() override { return doc_->node(); }
    std::shared_ptr<Document> domDocument() override { return doc_; }

    HRESULT get_documentElement(IZVXMLDOMNode** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] { return zv::handOut(nodeObject(doc_->documentElement()), out, S_FALSE); });
    }
    // A root that is already this element is left alone. A node of another document is
    // deep-imported, so the copy becomes the root. The old root is removed before the new one is
    // appended, so the document never holds two element children.
    HRESULT putref_documentElement(IZVXMLDOMNode* element) override
    {
        return guarded([&] {
            Node e = nodeFromArgument(element);
            if (!e || e.type() != NodeType::Element)
                return failWith(E_INVALIDARG, "The document element must be an element.");
            Node root = doc_->documentElement();
            if (root == e) return S_OK;
            if (e.document() != doc_) e = doc_->importNode(e, true);
            if (root) doc_->node().removeChild(root);
            doc_->node().appendChild(e);
            return S_OK;
        });
    }
    HRESULT get_parseError(IZVXMLDOMParseError** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] { return zv::handOut(parseErrorObject(error_), out, S_FALSE); });
    }
    // Takes a file path or a file URL. A non-text source fails before any work and leaves *loaded
    // false.
    HRESULT load(const Variant& source, VARIANT_BOOL* loaded) override
    {
        if (loaded) *loaded = VARIANT_FALSE;
        Variant s = plain(source);
        if (s.vt() != VT_BSTR) return failWith(E_INVALIDARG, "load takes the path of a file.");
        return guarded([&] {
            std::string path = pathFromSource(utf8(s.bstrVal()));
            ParseError err;
            std::shared_ptr<Document> doc = Document::load(path, options(), &err);
            // Paths may come written the Windows way.
            if (!doc && err.kind == ParseError::Kind::Io && err.code == ENOENT &&
                path.find('\\') != std::string::npos) {
                // A path such as data\a.xml that is not found is retried as data/a.xml.
                std::string slashed = path;
                std::replace(slashed.begin(), slashed.end(), '\\', '/');
                ParseError second;
                // The retry's error replaces the first one only when the retry loaded or failed
                // for a reason other than I/O. If neither path can be read, the original path's
                // error is reported.
                if ((doc = Document::load(slashed, options(), &second)) || second.kind != ParseError::Kind::Io)
                    err = second;
            }
            return finishLoad(std::move(doc), std::move(err), loaded);
        });
    }
    // The text is parsed as UTF-8 with the same options as load, and success or failure goes
    // through finishLoad.
    HRESULT loadXML(const Bstr& text, VARIANT_BOOL* loaded) override
    {
        if (loaded) *loaded = VARIANT_FALSE;
        return guarded([&] {
            ParseError err;
            std::shared_ptr<Document> doc = Document::parse(utf8(text), options(), &err);
            return finishLoad(std::move(doc), std::move(err), loaded);
        });
    }
    HRESULT save(const Variant& destination) override
    {
        Variant d = plain(destination);
        // An empty path is refused here. An Error(Io) thrown by Document::save becomes E_FAIL
        // through guarded.
        if (d.vt() != VT_BSTR || d.bstrVal().isEmpty()) return failWith(E_INVALIDARG, "save takes the path of a file.");
        return guarded([&] {
            doc_->save(pathFromSource(utf8(d.bstrVal())));
            return S_OK;
        });
    }
    // validate_ starts true, so a new object validates against the DTD unless told otherwise.
    HRESULT get_validateOnParse(VARIANT_BOOL* v) override { return give(v, validate_); }
    HRESULT put_validateOnParse(VARIANT_BOOL v) override { return take(validate_, v); }
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* v) override { return give(v, preserve_); }
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL v) override { return take(preserve_, v); }
    // async_ is only stored and echoed back; load and loadXML finish before they return.
    HRESULT get_async(VARIANT_BOOL* v) override { return give(v, async_); }
    HRESULT put_async(VARIANT_BOOL v) override { return take(async_, v); }
    // Document never expands external entities, so this always reports false, and setting it is
    // accepted without effect.
    HRESULT get_resolveExternals(VARIANT_BOOL* v) override { return give(v, false); }
    HRESULT put_resolveExternals(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_readyState(LONG* state) override
    {
        if (!state) return E_POINTER;
        *state = 4;  // loading is always complete
        return S_OK;
    }
    HRESULT get_url(Bstr* url) override
    {
        if (!url) return E_POINTER;
        *url = bstr(doc_->url());
        return S_OK;
    }
    HRESULT createElement(const Bstr& name, IZVXMLDOMNode** out) override
    {
        return made(out, [&] { return doc_->createElement(utf8(name)); });
    }
    HRESULT createTextNode(const Bstr& data, IZVXMLDOMNode** out) override
    {
        return made(out, [&] { return doc_->createTextNode(utf8(data)); });
    }
    HRESULT createCDATASection(const Bstr& data, IZVXMLDOMNode** out) override
    {
        return made(out, [&] { return doc_->createCDataSection(utf8(data)); });
    }
    HRESULT createComment(const Bstr& data, IZVXMLDOMNode** out) override
    {
        return made(out, [&] { return doc_->createComment(utf8(data)); });
    }
    // The value is converted to text first. Either language name is accepted in any case and
    // stored as given. SelectionNamespaces goes to the document first and is remembered only if
    // the document accepts it, so replace can apply it again after a load.
    HRESULT setProperty(const Bstr& name, const Variant& value) override
    {
        Variant v;
        if (FAILED(Variant::ChangeType(&v, plain(value), 0, VT_BSTR)))
            return failWith(E_INVALIDARG, "The property value is not text.");
        std::string text = utf8(v.bstrVal());
        if (name == std::u16string_view(u"SelectionLanguage")) {
            if (!zv::text::equalsNoCase(text, "XPath") && !zv::text::equalsNoCase(text, "XSLPattern"))
                return failWith(E_FAIL, "The selection language \"" + text + "\" is not supported.");
            language_ = text;
            return S_OK;
        }
        if (name == std::u16string_view(u"SelectionNamespaces")) {
            if (!doc_->setSelectionNamespaces(text))
                return failWith(E_FAIL, "The selection namespaces are not a list of namespace declarations.");
            namespaces_ = text;
            return S_OK;
        }
        return failWith(E_INVALIDARG, "The property \"" + utf8(name) + "\" is not known.");
    }
    // SelectionLanguage comes back as stored, while SelectionNamespaces is read from the current
    // document. For an unknown name, *value is cleared before the error is returned.
    HRESULT getProperty(const Bstr& name, Variant* value) override
    {
        if (!value) return E_POINTER;
        if (name == std::u16string_view(u"SelectionLanguage")) {
            *value = Variant(bstr(language_));
            return S_OK;
        }
        if (name == std::u16string_view(u"SelectionNamespaces")) {
            *value = Variant(bstr(doc_->selectionNamespaces()));
            return S_OK;
        }
        *value = Variant();
        return failWith(E_INVALIDARG, "The property \"" + utf8(name) + "\" is not known.");
    }

private:
    // maxBytes keeps its default, so scripts cannot change the size limit.
    LoadOptions options() const
    {
        LoadOptions o;
        o.validate = validate_ != VARIANT_FALSE;
        o.preserveWhitespace = preserve_ != VARIANT_FALSE;
        return o;
    }
    // A failed load returns S_FALSE rather than an error HRESULT; scripts learn the reason from
    // parseError, which now holds err.
    HRESULT finishLoad(std::shared_ptr<Document> doc, ParseError err, VARIANT_BOOL* loaded)
    {
        bool ok = doc != nullptr;
        // A failed load leaves the document empty, as a fresh one.
        replace(ok ? std::move(doc) : Document::create());
        error_ = std::move(err);
        if (loaded) *loaded = toVariantBool(ok);
        return ok ? S_OK : S_FALSE;
    }
    // The order matters. The entry for the old document is dropped under its raw pointer, then the
    // new document gets the remembered selection namespaces. Last, this object is registered under
    // the new raw pointer so the new document node resolves to it.
    void replace(std::shared_ptr<Document> doc)
    {
        unregisterObject(doc_->raw(), this);
        doc_ = std::move(doc);
        if (!namespaces_.empty()) doc_->setSelectionNamespaces(namespaces_);
        registerObject(doc_->raw(), this);
    }
    // make may throw, for example Error(Argument) for a bad element name, which guarded turns into
    // E_INVALIDARG.
    HRESULT made(IZVXMLDOMNode** out, const std::function<Node()>& make)
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return guarded([&] { return zv::handOut(nodeObject(make()), out, S_FALSE); });
    }
    static HRESULT give(VARIANT_BOOL* out, bool v) { return zv::copyOut(toVariantBool(v), out); }
    // Any VARIANT_BOOL other than VARIANT_FALSE counts as true.
    static HRESULT take(bool& field, VARIANT_BOOL v)
    {
        field = v != VARIANT_FALSE;
        return S_OK;
    }

    std::shared_ptr<Document> doc_;
    // The result of the last load or loadXML; get_parseError hands out an object holding a copy of
    // it.
    ParseError error_;
    bool validate_ = true;
    bool preserve_ = false;
    bool async_ = true;
    std::string language_ = "XPath";
    // The namespaces last accepted by setProperty, applied again to each newly loaded document.
    std::string namespaces_;
};

}  // namespace

ComPtr<IZVXMLDOMDocument> newDocumentObject(std::shared_ptr<Document> doc)
{
    return ComPtr<IZVXMLDOMDocument>(CXmlDocument::create(std::move(doc)));
}

}  // namespace zv::xml::detail
