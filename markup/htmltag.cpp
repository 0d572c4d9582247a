/*
 * Holds one start tag's text, name, inner HTML and an attribute collection. Writing the text
 * parses its attributes into the collection as fresh items. Reading the text rebuilds it from the
 * collection's current items and stores the result back.
 */
#include "htmltag.h"
#include "platform/com/outparam.h"

namespace zv::markup {

CHTMLTag::CHTMLTag() : attributes_(CHTMLTagAttributes::create()) {}

HRESULT CHTMLTag::get_htmlString(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    if (text_.isEmpty() || name_.isEmpty()) {
        *pVal = text_;
        return S_OK;
    }
    // The rebuilt text replaces text_, so each later read starts from the last regenerated form.
    text_ = Bstr(markup::regenerateTag(text_.view(), name_.view(), attributes_->asAttrList()));
    *pVal = text_;
    return S_OK;
}

HRESULT CHTMLTag::put_htmlString(const Bstr& newVal)
{
    text_ = newVal;
    // Attributes are scanned from just past the name's length, so put_name must come first; with
    // an empty name no attributes are found.
    markup::parseAttributes(text_.view(), name_.length(), scratch_);
    attributes_->assignParsed(scratch_);
    scratch_.clear();
    return S_OK;
}

HRESULT CHTMLTag::get_Attributes(IHTMLTagAttributes** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = attributes_.get();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CHTMLTag::get_name(Bstr* pVal) { return zv::copyOut(name_, pVal); }

HRESULT CHTMLTag::put_name(const Bstr& newVal)
{
    name_ = newVal;
    return S_OK;
}

HRESULT CHTMLTag::get_innerHTML(Bstr* pVal) { return zv::copyOut(innerHTML_, pVal); }

HRESULT CHTMLTag::put_innerHTML(const Bstr& newVal)
{
    innerHTML_ = newVal;
    return S_OK;
}

}  // namespace zv::markup
