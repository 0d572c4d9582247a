#include "htmltagattr.h"

namespace zv::markup {

HRESULT CHTMLTagAttr::get_name(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = name_;
    return S_OK;
}

HRESULT CHTMLTagAttr::put_name(const Bstr& newVal)
{
    name_ = newVal;
    return S_OK;
}

HRESULT CHTMLTagAttr::get_value(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = value_;
    return S_OK;
}

HRESULT CHTMLTagAttr::put_value(const Bstr& newVal)
{
    if (newVal.isNull()) {
        // Null clears a value that has text; on an empty or unset value it does nothing.
        if (!value_.isEmpty()) {
            value_ = Bstr::empty();
            dirty_ = VARIANT_TRUE;
        }
        return S_OK;
    }
    if (value_.isNull()) {
        value_ = newVal;  // the first value given is not an edit
        return S_OK;
    }
    if (value_.str() != newVal.str()) {
        value_ = newVal;
        dirty_ = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT CHTMLTagAttr::get_type(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = type_;
    return S_OK;
}

HRESULT CHTMLTagAttr::put_type(LONG newVal)
{
    type_ = newVal;
    dirty_ = VARIANT_TRUE;
    return S_OK;
}

HRESULT CHTMLTagAttr::get_isDirty(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = dirty_;
    return S_OK;
}

HRESULT CHTMLTagAttr::put_isDirty(VARIANT_BOOL newVal)
{
    dirty_ = newVal;
    return S_OK;
}

}  // namespace zv::markup
