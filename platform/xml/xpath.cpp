// XPath 1.0 selection with libxml2's engine.

#include <algorithm>

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "platform/xml/document.h"
#include "platform/xml/libxml_p.h"

namespace zv::xml {

using namespace detail;

namespace {

// Every prefix declared anywhere in the document (the first declaration of
// each), so that a query may name elements by the prefix they are written
// with even when the context node is above the declaration.
const std::vector<std::pair<std::string, std::string>>& documentNamespaces(const DocumentState& s)
{
    if (s.nsGeneration == s.generation) return s.documentNs;
    s.documentNs.clear();
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(s.doc);
    xmlNodePtr n = top->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
                if (!ns->prefix || !ns->href) continue;
                std::string prefix = str(ns->prefix);
                bool known = std::any_of(s.documentNs.begin(), s.documentNs.end(),
                                         [&](const auto& p) { return p.first == prefix; });
                if (!known) s.documentNs.emplace_back(std::move(prefix), str(ns->href));
            }
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n && n != top && !n->next) n = n->parent;
        n = (n && n != top) ? n->next : nullptr;
    }
    s.nsGeneration = s.generation;
    return s.documentNs;
}

struct XPathContext {
    xmlXPathContextPtr ctx = nullptr;
    xmlXPathObjectPtr result = nullptr;
    ~XPathContext()
    {
        if (result) xmlXPathFreeObject(result);
        if (ctx) xmlXPathFreeContext(ctx);
    }
};

}  // namespace

std::vector<Node> Node::select(std::string_view xpath) const
{
    if (!node_) return {};
    if (xpath.find('\0') != std::string_view::npos)
        throw Error(Error::Kind::XPath, "The expression contains a NUL character.");
    const DocumentState& s = Access::state(*doc_);
    ErrorCapture capture;
    LoadPolicy policy;  // document() and the like read nothing
    XPathContext x;
    x.ctx = xmlXPathNewContext(s.doc);
    if (!x.ctx) throw std::bad_alloc();
    x.ctx->node = node_;

    // Later registrations win: document-wide declarations, then those in scope
    // of the context node, then the selection namespaces set on the document.
    {
        std::lock_guard lock(s.nsMutex);
        for (const auto& [prefix, uri] : documentNamespaces(s)) xmlXPathRegisterNs(x.ctx, xstr(prefix), xstr(uri));
    }
    xmlNodePtr scope = node_->type == XML_ATTRIBUTE_NODE ? node_->parent : node_;
    if (scope && scope->type == XML_ELEMENT_NODE) {
        if (xmlNsPtr* list = xmlGetNsList(s.doc, scope)) {
            size_t count = 0;
            while (list[count]) ++count;
            // The list runs from the node outwards: register the outermost first.
            for (size_t i = count; i-- > 0;)
                if (list[i]->prefix) xmlXPathRegisterNs(x.ctx, list[i]->prefix, list[i]->href);
            xmlFree(list);
        }
    }
    for (const auto& [prefix, uri] : s.selectionNs) xmlXPathRegisterNs(x.ctx, xstr(prefix), xstr(uri));

    std::string expr(xpath);
    x.result = xmlXPathEvalExpression(xstr(expr), x.ctx);
    if (!x.result) throw Error(Error::Kind::XPath, capture.firstErrorText("The XPath expression is not valid."));
    if (x.result->type != XPATH_NODESET)
        throw Error(Error::Kind::XPath, "The XPath expression does not select nodes: \"" + expr + "\".");

    std::vector<Node> out;
    if (xmlNodeSetPtr set = x.result->nodesetval) {
        xmlXPathNodeSetSort(set);
        out.reserve(size_t(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr n = set->nodeTab[i];
            if (n && isShown(n)) out.push_back(Access::node(doc_, n));
        }
    }
    return out;
}

Node Node::selectSingle(std::string_view xpath) const
{
    std::vector<Node> all = select(xpath);
    return all.empty() ? Node() : all.front();
}

}  // namespace zv::xml
