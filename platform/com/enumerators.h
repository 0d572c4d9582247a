#pragma once
// The one enumerator of the platform, over a snapshot of items or over a live
// list, and ready-made enumerators of values.
//
// Next hands out copies of the items from the current position; Skip answers
// S_OK when it skipped every item it was asked to and S_FALSE when the list
// ended first; Clone starts at the same position over the same items.
// An enumerator of interface pointers or of structures names how an item is
// written to Next's array:
//
//   using CEnumPoints = zv::CEnumerator<IEnumConnectionPoints, ComPtr<CPoint>, zv::HandOutItem>;
//   *ppEnum = CEnumPoints::create(points).detach();
//
// An enumerator over a list as it stands at each call names the list as its source:
//
//   using CEnumElements = zv::CEnumerator<IEnumVARIANT, Variant, zv::CopyItem, zv::LiveItems<CElements>>;
//   *pVal = CEnumElements::create(zv::LiveItems<CElements>(this)).detach();

#include <memory>
#include <vector>

#include "platform/com/comobject.h"
#include "platform/com/comptr.h"
#include "platform/com/unknown.h"
#include "platform/com/outparam.h"

namespace zv {

namespace com_detail {

template <class Method> struct EnumSlot;
template <class I, class Out> struct EnumSlot<HRESULT (I::*)(ULONG, Out*, ULONG*)> {
    using type = Out;
};

}  // namespace com_detail

// Writes a copy of the item (values: Variant, Bstr).
struct CopyItem {
    template <class Item, class Out> void operator()(const Item& item, Out* out) const { *out = item; }
};

// Writes the item's interface pointer with a reference of its own (items held in ComPtr).
struct HandOutItem {
    template <class Item, class Out> void operator()(const Item& item, Out* out) const
    {
        *out = item.get();
        if (*out) (*out)->AddRef();
    }
};

// The items as they were when the enumerator was made, shared by its clones.
template <class Item> class SnapshotItems {
public:
    explicit SnapshotItems(std::vector<Item> items)
        : items_(std::make_shared<const std::vector<Item>>(std::move(items)))
    {}
    size_t size() const { return items_->size(); }
    const Item& at(size_t i) const { return (*items_)[i]; }

private:
    std::shared_ptr<const std::vector<Item>> items_;
};

// A list as it stands at each call (no copy), kept alive by the enumerator and
// its clones; List has size() and at(i).
template <class List> class LiveItems {
public:
    explicit LiveItems(ComPtr<List> list) : list_(std::move(list)) {}
    size_t size() const { return list_->size(); }
    decltype(auto) at(size_t i) const { return list_->at(i); }

private:
    ComPtr<List> list_;
};

template <class Iface, class Item, class Copy = CopyItem, class Source = SnapshotItems<Item>>
class CEnumerator : public ComObject<CEnumerator<Iface, Item, Copy, Source>, Iface> {
public:
    using Slot = typename com_detail::EnumSlot<decltype(&Iface::Next)>::type;

    explicit CEnumerator(std::vector<Item> items) : CEnumerator(Source(std::move(items))) {}
    explicit CEnumerator(Source items, size_t pos = 0) : items_(std::move(items)), pos_(pos) {}

    HRESULT Next(ULONG celt, Slot* out, ULONG* fetched) override
    {
        if (!out && celt) return E_POINTER;
        ULONG n = 0;
        while (n < celt && pos_ < items_.size()) Copy()(items_.at(pos_++), &out[n++]);
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        // A live list may have shrunk under the position.
        const size_t size = items_.size();
        const size_t left = pos_ < size ? size - pos_ : 0;
        if (celt > left) {
            pos_ = size;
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
    HRESULT Clone(Iface** pp) override { return zv::handOut(CEnumerator::create(items_, pos_), pp); }

private:
    Source items_;
    size_t pos_;
};

ComPtr<IEnumVARIANT> makeEnumVariant(std::vector<Variant> items);
ComPtr<IEnumString> makeEnumString(std::vector<Bstr> items);

}  // namespace zv
