/*
 * Loads a code template file and keeps its search text, update text and stylesheet node.
 * Initialize takes the settings from the options store and passes them to initializeWith, which
 * checks both name parts, loads the file through ReadContext and stores what it finds. A failed
 * load changes only parseError_. A successful load replaces a text only when its section is
 * present, but it always reassigns the stylesheet. get_Template wraps the stored node as a
 * dispatch object.
 */
#include "schematemplate.h"

#include "platform/com/outparam.h"
#include "platform/xml/xmldom.h"
#include "readcontext.h"
#include "xmlread.h"

namespace zv::schema {

using zv::xml::Node;

namespace {

// The data of the first CDATA section among the element's children; plain text
// outside a CDATA section is not taken (an element's own value is empty).
Bstr cdataText(const Node& e)
{
    for (Node c = e.firstChild(); c; c = c.nextSibling())
        if (c.type() == zv::xml::NodeType::CData) return Bstr::fromUtf8(c.value().value_or(std::string()));
    return Bstr::empty();
}

}  // namespace

HRESULT CSchemaTemplate::Initialize(const Bstr& sName, const Bstr& sLang)
{
    // The store's settings, such as debugMode, decide how the file is loaded.
    ComPtr<IOptionsData> store = createStore();
    return initializeWith(readSettings(store.get()), sName.toUtf8(), sLang.toUtf8());
}

HRESULT CSchemaTemplate::initializeWith(const LoadSettings& settings, const std::string& name, const std::string& lang)
{
    ReadContext ctx(settings);
    LoadResult r;
    // Name and language are each pasted into the path unchanged, so both are checked before any
    // path is built. A refused part leaves r failed, with the reason from refusedNameReason.
    if (!isSafeName(name))
        r.reason = refusedNameReason(name);
    else if (!isSafeName(lang))
        r.reason = refusedNameReason(lang);
    else
        r = ctx.load("Templates\\" + lang + "\\" + name + lang + ".xml", ctx.settings().debugMode);
    // On failure only parseError_ changes, so search_, update_ and template_ keep what an earlier
    // successful call stored.
    if (!r) {
        parseError_ = Bstr::fromUtf8(r.reason);
        return E_FAIL;
    }
    // A missing Search or Update keeps the earlier text. A section that is present but has no
    // CDATA sets the text empty.
    if (Node search = childElement(r.root, "Search")) search_ = cdataText(search);
    if (Node update = childElement(r.root, "Update")) update_ = cdataText(update);
    // Unlike the texts, template_ is always reassigned. A file without Template/xsl:stylesheet
    // therefore leaves it null, and get_Template then answers S_FALSE.
    template_ = childElement(childElement(r.root, "Template"), "xsl:stylesheet");
    return S_OK;
}

HRESULT CSchemaTemplate::get_Search(Bstr* pVal) { return zv::copyTextOut(search_, pVal); }

HRESULT CSchemaTemplate::get_Update(Bstr* pVal) { return zv::copyTextOut(update_, pVal); }

HRESULT CSchemaTemplate::get__parsingError(Bstr* pVal) { return zv::copyTextOut(parseError_, pVal); }

HRESULT CSchemaTemplate::get_Template(IDispatch** pVal)
{
    // The out pointer is cleared before any other return, so a caller never sees a stale
    // interface.
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (template_.isNull()) return S_FALSE;
    *pVal = zv::xml::makeNodeObject(template_).detach();
    // A wrapper that comes back empty is reported as S_FALSE, the same as having no stylesheet.
    return *pVal ? S_OK : S_FALSE;
}

}  // namespace zv::schema
