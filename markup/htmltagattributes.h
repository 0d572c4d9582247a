#pragma once
// HTMLTagAttributes: the ordered attribute list of a tag, each item a VARIANT
// holding an attribute object.

#include <vector>

#include "common/markupkit.h"
#include "platform/com/comobject.h"
#include "tagparser.h"

namespace zv::markup {

class CHTMLTagAttributes : public ComObject<CHTMLTagAttributes, IHTMLTagAttributes> {
public:
    HRESULT get__NewEnum(IUnknown** ppUnk) override;
    HRESULT get_Item(LONG Index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT Add(IHTMLTagAttr* newVal) override;
    HRESULT Remove(LONG Index) override;
    HRESULT GetByName(const Bstr& bstrName, IHTMLTagAttr** ppAttr) override;
    HRESULT RemoveByName(const Bstr& bstrName) override;
    HRESULT Clear() override;

    // Replaces the items by new clean attributes read from a tag's text.
    void assignParsed(const std::vector<markup::AttrSpan>& attrs);
    // The list as regenerating reads it.
    markup::AttrList& asAttrList() { return view_; }

private:
    class View : public markup::AttrList {
    public:
        explicit View(CHTMLTagAttributes& owner) : owner_(owner) {}
        size_t count() override { return owner_.items_.size(); }
        bool item(size_t index, std::u16string& name, markup::AttrValue& out) override;

    private:
        CHTMLTagAttributes& owner_;
    };

    // The index of the first item named so (without regard to case), or -1.
    long indexOf(std::u16string_view name) const;

    std::vector<Variant> items_;
    View view_{*this};
};

}  // namespace zv::markup
