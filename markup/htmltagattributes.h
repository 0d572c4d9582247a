#pragma once
// HTMLTagAttributes: the ordered attribute list of a tag, each item a VARIANT
// holding an attribute object.

#include <map>
#include <string>
#include <vector>

#include "common/markupkit.h"
#include "platform/com/comobject.h"
#include "tagparser.h"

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
    // The list as regenerating reads it: the items as they are now, read once.
    markup::AttrList& asAttrList()
    {
        view_.read(items_);
        return view_;
    }

private:
    // Every item's name, value and type, with the first item of each name
    // (without regard to case) found in logarithmic time.
    class View : public markup::AttrList {
    public:
        void read(const std::vector<Variant>& items);
        bool find(std::u16string_view name, markup::AttrValue& out) override;
        bool at(size_t index, std::u16string& name, markup::AttrValue& out) override;

    private:
        struct LessNoCase {
            using is_transparent = void;
            bool operator()(std::u16string_view a, std::u16string_view b) const;
        };
        struct Item {
            bool isAttr = false;
            std::u16string name;
            markup::AttrValue value;
        };
        std::vector<Item> items_;
        std::map<std::u16string_view, size_t, LessNoCase> first_;
    };

    // The index of the first item named so (without regard to case), or -1.
    long indexOf(std::u16string_view name) const;

    std::vector<Variant> items_;
    View view_;
};
