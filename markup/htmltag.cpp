#include "htmltag.h"

namespace zv::markup {

CHTMLTag::CHTMLTag() : attributes_(CHTMLTagAttributes::create()) {}

HRESULT CHTMLTag::get_htmlString(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    if (text_.isEmpty() || name_.isEmpty()) {
        *pVal = text_;
        return S_OK;
    }
    text_ = Bstr(markup::regenerateTag(text_.view(), name_.view(), attributes_->asAttrList()));
    *pVal = text_;
    return S_OK;
}

HRESULT CHTMLTag::put_htmlString(const Bstr& newVal)
{
    text_ = newVal;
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

HRESULT CHTMLTag::get_name(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = name_;
    return S_OK;
}

HRESULT CHTMLTag::put_name(const Bstr& newVal)
{
    name_ = newVal;
    return S_OK;
}

HRESULT CHTMLTag::get_innerHTML(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = innerHTML_;
    return S_OK;
}

HRESULT CHTMLTag::put_innerHTML(const Bstr& newVal)
{
    innerHTML_ = newVal;
    return S_OK;
}

}  // namespace zv::markup
