#pragma once
// HTMLTagAttr: one attribute of a tag (name, value, type, dirty flag).

#include "common/markupkit.h"
#include "platform/com/comobject.h"

namespace zv::markup {

class CHTMLTagAttr : public ComObject<CHTMLTagAttr, IHTMLTagAttr> {
public:
    CHTMLTagAttr() = default;
    // An attribute read from a tag's text: clean, with its name and value.
    CHTMLTagAttr(std::u16string_view name, std::u16string_view value, LONG type)
        : name_(Bstr(name)), value_(Bstr(value)), type_(type)
    {}

    HRESULT get_name(Bstr* pVal) override;
    HRESULT put_name(const Bstr& newVal) override;
    HRESULT get_value(Bstr* pVal) override;
    HRESULT put_value(const Bstr& newVal) override;
    HRESULT get_type(LONG* pVal) override;
    HRESULT put_type(LONG newVal) override;
    HRESULT get_isDirty(VARIANT_BOOL* pVal) override;
    HRESULT put_isDirty(VARIANT_BOOL newVal) override;

    // Direct reads for the tag's own list (no copies through the interface).
    const Bstr& name() const { return name_; }
    const Bstr& value() const { return value_; }
    LONG type() const { return type_; }

private:
    Bstr name_;
    Bstr value_;
    LONG type_ = AT_TEXT;
    VARIANT_BOOL dirty_ = VARIANT_FALSE;
};

}  // namespace zv::markup
