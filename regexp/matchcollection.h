#pragma once
// MatchCollection: the items of one Execute, each a VARIANT holding a MatchObj.
// The matcher adds a match's text and positions; its MatchObj is made when a
// client first reaches the item, so a search with many matches does not pay
// for objects nobody reads.

#include <vector>

#include "common/zvregexp.h"
#include "platform/com/comobject.h"

namespace zv::regexp {

class CMatchCollection : public ComObject<CMatchCollection, IMatchCollection> {
public:
    HRESULT get__NewEnum(IUnknown** ppUnk) override;
    HRESULT get_Item(LONG Index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;

    // The matcher's own operations.
    void add(Variant item);
    void addMatch(Bstr text, ULONG start, ULONG end);
    // Removes the item at a 1-based position (1 or less: the first; past the end: nothing).
    void removeAt(LONG index);
    void reserve(size_t n) { items_.reserve(n); }

private:
    struct Entry {
        Variant item;  // VT_EMPTY until the MatchObj is made
        Bstr text;
        ULONG start = 0;
        ULONG end = 0;
    };
    const Variant& itemAt(size_t i);

    std::vector<Entry> items_;
};

}  // namespace zv::regexp
