#pragma once
// The collection base of the page objects: an ordered list of elements read
// and removed by a 1-based position or by key. A collection class supplies
// three operations: the key of an element (none for the plain collection),
// what its window does when an element is removed, and when all are cleared.

#include <optional>
#include <string>
#include <vector>

#include "common/zvshell.h"
#include "platform/com/comobject.h"
#include "platform/com/outparam.h"
#include "shellerror.h"

namespace zv::shellobjects {

// The 0-based position an Item or Remove index names: a string is a key
// (compared exactly; a collection without keys knows none), a number a 1-based
// position. E_NOINTERFACE for an unknown key or another type, E_INVALIDARG for
// a position outside the collection or a number that is not whole.
using KeyAt = std::optional<std::u16string> (*)(const void* collection, size_t i);
HRESULT collectionPosition(const Variant& index, size_t count, const void* collection, KeyAt keyAt, size_t* pos);

template <class Derived, class Interface, class Elem> class CollectionImpl : public Interface {
public:
    using DispatchTarget = Interface;

    HRESULT Clear() override
    {
        self()->onCleared(items_.size());
        items_.clear();
        return S_OK;
    }
    HRESULT Remove(const Variant& Index) override
    {
        size_t pos = 0;
        HRESULT hr = position(Index, &pos);
        if (FAILED(hr)) return hr;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
        self()->onRemoved(pos);
        return S_OK;
    }
    HRESULT get_Count(LONG* pVal) override { return zv::copyOut(static_cast<LONG>(items_.size()), pVal); }
    HRESULT get_Item(const Variant& Index, IDispatch** pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        size_t pos = 0;
        HRESULT hr = position(Index, &pos);
        if (FAILED(hr)) return hr;
        return items_[pos]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
    }

    const std::vector<ComPtr<Elem>>& elements() const { return items_; }

    // Hooks a collection class hides with its own.
    std::optional<std::u16string> keyOf(const Elem&) const { return std::nullopt; }
    void onRemoved(size_t) {}
    void onCleared(size_t) {}

protected:
    ~CollectionImpl() = default;

    void append(ComPtr<Elem> e) { items_.push_back(std::move(e)); }

    std::vector<ComPtr<Elem>> items_;

private:
    Derived* self() { return static_cast<Derived*>(this); }
    HRESULT position(const Variant& index, size_t* pos) const
    {
        return collectionPosition(index, items_.size(), this, &keyThunk, pos);
    }
    static std::optional<std::u16string> keyThunk(const void* c, size_t i)
    {
        auto* me = static_cast<const CollectionImpl*>(c);
        return static_cast<const Derived*>(me)->keyOf(*me->items_[i]);
    }
};

// The plain collection: nothing adds to it, so it stays empty.
class CCollection
    : public ComObject<CCollection, CollectionImpl<CCollection, ICollection, IDispatch>, ErrorInfoFor<ICollection>> {};

}  // namespace zv::shellobjects
