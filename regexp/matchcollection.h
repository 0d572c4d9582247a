#pragma once
// MatchCollection: the items of one Execute, each a VARIANT holding a MatchObj.

#include <vector>

#include "common/zvregexp.h"
#include "platform/com/comobject.h"

class CMatchCollection : public ComObject<CMatchCollection, IMatchCollection> {
public:
    HRESULT get__NewEnum(IUnknown** ppUnk) override;
    HRESULT get_Item(LONG Index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;

    // The matcher's own operations.
    void add(Variant item) { items_.push_back(std::move(item)); }
    // Removes the item at a 1-based position (1 or less: the first; past the end: nothing).
    void removeAt(LONG index);
    void reserve(size_t n) { items_.reserve(n); }

private:
    std::vector<Variant> items_;
};
