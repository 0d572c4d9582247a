// XSLT with libxslt. The stylesheet and the source are copied into documents
// of their own, so a transform never changes (or races with) the originals;
// the stylesheet may read and write nothing outside itself.

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "platform/xml/document.h"
#include "platform/xml/libxml_p.h"

namespace zv::xml {

using namespace detail;

namespace {

// libxslt reports a runtime error as a line that says where, then lines that say what.
[[noreturn]] void fail(const ErrorCapture& capture, const char* fallback)
{
    std::string text;
    int parts = 0;
    for (const Message& m : capture.messages()) {
        if (m.text.empty() || text.find(m.text) != std::string::npos || ++parts > 3) continue;
        if (!text.empty()) text += ": ";
        text += m.text;
    }
    throw Error(Error::Kind::Transform, text.empty() ? std::string(fallback) : text);
}

// A new document holding a copy of n (a document or an element).
xmlDocPtr standalone(xmlNodePtr n)
{
    if (n->type == XML_DOCUMENT_NODE) return xmlCopyDoc(reinterpret_cast<xmlDocPtr>(n), 1);
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc) return nullptr;
    xmlNodePtr copy = xmlDocCopyNode(n, doc, 1);
    if (!copy) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    xmlDocSetRootElement(doc, copy);
    return doc;
}

struct Resources {
    xsltStylesheetPtr style = nullptr;
    xmlDocPtr styleDoc = nullptr;  // owned here until the stylesheet takes it
    xmlDocPtr source = nullptr;
    xmlDocPtr result = nullptr;
    xsltTransformContextPtr context = nullptr;
    xsltSecurityPrefsPtr security = nullptr;
    ~Resources()
    {
        if (context) xsltFreeTransformContext(context);
        if (security) xsltFreeSecurityPrefs(security);
        if (result) xmlFreeDoc(result);
        if (source) xmlFreeDoc(source);
        if (style)
            xsltFreeStylesheet(style);  // frees styleDoc with it
        else if (styleDoc)
            xmlFreeDoc(styleDoc);
    }
};

}  // namespace

std::string Node::transform(const Node& stylesheet) const
{
    auto usable = [](xmlNodePtr n) { return n && (n->type == XML_DOCUMENT_NODE || n->type == XML_ELEMENT_NODE); };
    if (!usable(node_)) throw Error(Error::Kind::Argument, "Only a document or an element can be transformed.");
    if (!usable(stylesheet.node_))
        throw Error(Error::Kind::Argument, "The stylesheet must be a document or an element.");

    ErrorCapture capture;
    LoadPolicy policy;  // xsl:import, xsl:include and document() read nothing
    Resources r;
    r.styleDoc = standalone(stylesheet.node_);
    r.source = standalone(node_);
    if (!r.styleDoc || !r.source) throw std::bad_alloc();
    r.style = xsltParseStylesheetDoc(r.styleDoc);
    if (!r.style) fail(capture, "The stylesheet is not valid.");
    r.styleDoc = nullptr;

    r.context = xsltNewTransformContext(r.style, r.source);
    r.security = xsltNewSecurityPrefs();
    if (!r.context || !r.security) throw std::bad_alloc();
    for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(r.security, option, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(r.security, r.context);
    xsltSetTransformErrorFunc(r.context, nullptr, &ErrorCapture::generic);

    r.result = xsltApplyStylesheetUser(r.style, r.source, nullptr, nullptr, nullptr, r.context);
    if (!r.result || r.context->state != XSLT_STATE_OK) fail(capture, "The transformation failed.");

    xmlChar* out = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&out, &length, r.result, r.style) != 0)
        fail(capture, "The result could not be written.");
    std::string text = out ? std::string(cstr(out), size_t(length)) : std::string();
    xmlFree(out);
    return text;
}

}  // namespace zv::xml
