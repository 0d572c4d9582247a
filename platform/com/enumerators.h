#pragma once
// The one enumerator of the platform, over a snapshot of items, and ready-made
// enumerators of values.
//
// Next hands out copies of the items from the current position; Skip answers
// S_OK when it skipped every item it was asked to and S_FALSE when the list
// ended first; Clone starts at the same position over the same snapshot.
// An enumerator of interface pointers or of structures names how an item is
// written to Next's array:
//
//   using CEnumPoints = zv::CEnumerator<IEnumConnectionPoints, ComPtr<CPoint>, zv::HandOutItem>;
//   *ppEnum = CEnumPoints::create(points).detach();

#include <memory>
#include <vector>

#include "platform/com/comobject.h"
#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv {

namespace com_detail {

template <class Method>
struct EnumSlot;
template <class I, class Out>
struct EnumSlot<HRESULT (I::*)(ULONG, Out*, ULONG*)> {
    using type = Out;
};

}  // namespace com_detail

// Writes a copy of the item (values: Variant, Bstr).
struct CopyItem {
    template <class Item, class Out>
    void operator()(const Item& item, Out* out) const
    {
        *out = item;
    }
};

// Writes the item's interface pointer with a reference of its own (items held in ComPtr).
struct HandOutItem {
    template <class Item, class Out>
    void operator()(const Item& item, Out* out) const
    {
        *out = item.get();
        if (*out) (*out)->AddRef();
    }
};

template <class Iface, class Item, class Copy = CopyItem>
class CEnumerator : public ComObject<CEnumerator<Iface, Item, Copy>, Iface> {
public:
    using Slot = typename com_detail::EnumSlot<decltype(&Iface::Next)>::type;
    using Items = std::shared_ptr<const std::vector<Item>>;

    explicit CEnumerator(std::vector<Item> items)
        : CEnumerator(std::make_shared<const std::vector<Item>>(std::move(items)), 0)
    {
    }
    CEnumerator(Items items, size_t pos) : items_(std::move(items)), pos_(pos) {}

    HRESULT Next(ULONG celt, Slot* out, ULONG* fetched) override
    {
        if (!out && celt) return E_POINTER;
        ULONG n = 0;
        while (n < celt && pos_ < items_->size()) Copy()((*items_)[pos_++], &out[n++]);
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const size_t left = items_->size() - pos_;
        if (celt > left) {
            pos_ = items_->size();
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(Iface** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = CEnumerator::create(items_, pos_).detach();
        return S_OK;
    }

private:
    Items items_;
    size_t pos_;
};

ComPtr<IEnumVARIANT> makeEnumVariant(std::vector<Variant> items);
ComPtr<IEnumString> makeEnumString(std::vector<Bstr> items);

}  // namespace zv
