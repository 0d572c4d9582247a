#include "htmltagattr.h"
#include "platform/com/outparam.h"

namespace zv::markup {

HRESULT CHTMLTagAttr::get_name(Bstr* pVal) { return zv::copyOut(name_, pVal); }

HRESULT CHTMLTagAttr::put_name(const Bstr& newVal)
{
    name_ = newVal;
    return S_OK;
}

HRESULT CHTMLTagAttr::get_value(Bstr* pVal) { return zv::copyOut(value_, pVal); }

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

HRESULT CHTMLTagAttr::get_type(LONG* pVal) { return zv::copyOut(type_, pVal); }

HRESULT CHTMLTagAttr::put_type(LONG newVal)
{
    type_ = newVal;
    dirty_ = VARIANT_TRUE;
    return S_OK;
}

HRESULT CHTMLTagAttr::get_isDirty(VARIANT_BOOL* pVal) { return zv::copyOut(dirty_, pVal); }

HRESULT CHTMLTagAttr::put_isDirty(VARIANT_BOOL newVal)
{
    dirty_ = newVal;
    return S_OK;
}

}  // namespace zv::markup
