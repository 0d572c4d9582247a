#pragma once
// CSchemaElements: the one list type of the schema, an ordered list of
// VARIANT items counted from 1. The readers fill it with Add.

#include <unordered_map>
#include <vector>

#include "common/zvschema.h"
#include "platform/com/comobject.h"

namespace zv::schema {

class CSchemaElements : public ComObject<CSchemaElements, ISchemaElements> {
public:
    HRESULT get__NewEnum(IUnknown** pVal) override;
    HRESULT get_Item(LONG Index, Variant* pVal) override;
    HRESULT get_Count(LONG* pVal) override;

    // Clears and removes the item at a 1-based position (1 or less: the first);
    // a position past the last changes nothing.
    HRESULT RemoveAt(LONG position);
    // Appends a copy of the item.
    HRESULT Add(const Variant& item);
    // A new list holding the same items.
    ComPtr<CSchemaElements> copy() const;
    // Puts `now` where the list holds the object `was`; nothing when it does not.
    void replace(IDispatch* was, IDispatch* now);

    size_t size() const { return items_.size(); }
    const Variant& at(size_t i) const { return items_[i]; }

private:
    std::vector<Variant> items_;
    // Where each object item stands, made by the first replace and kept up to date.
    std::unordered_map<IDispatch*, size_t> positions_;
};

// Appends a schema object to a list as its IDispatch.
template <class I> void addObject(CSchemaElements& list, I* object)
{
    list.Add(Variant(static_cast<IDispatch*>(object)));
}

}  // namespace zv::schema
