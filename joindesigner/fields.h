#pragma once
// CFields: the fields of one table window, in order, with each row's check
// state. The table window draws them; every put redraws its list.

#include <vector>

#include "common/zvjoindesigner.h"
#include "platform/com/comobject.h"

namespace zv::joindesigner {

class CViewWnd;

struct Field {
    Bstr name;
    Bstr alias;
    bool key = false;
    bool checked = false;
};

class CFields : public ComObject<CFields, IFields> {
public:
    HRESULT GetCount(LONG* pCount) override;
    HRESULT Add(const Bstr& sName, const Bstr& sAlias, VARIANT_BOOL bKey, VARIANT_BOOL bChecked,
                VARIANT_BOOL* pResult) override;
    HRESULT get_name(LONG nIndex, Bstr* pVal) override;
    HRESULT put_name(LONG nIndex, const Bstr& newVal) override;
    HRESULT get_checked(LONG nIndex, VARIANT_BOOL* pVal) override;
    HRESULT put_checked(LONG nIndex, VARIANT_BOOL newVal) override;
    HRESULT get_key(LONG nIndex, VARIANT_BOOL* pVal) override;
    HRESULT put_key(LONG nIndex, VARIANT_BOOL newVal) override;
    HRESULT get_alias(LONG nIndex, Bstr* pVal) override;
    HRESULT put_alias(LONG nIndex, const Bstr& newVal) override;

    int count() const { return static_cast<int>(fields_.size()); }
    const Field& at(int i) const { return fields_[static_cast<size_t>(i)]; }
    bool valid(int i) const { return i >= 0 && i < count(); }
    // The index of the first field of that name, compared without regard to case; -1 when none.
    int find(const Bstr& name) const;
    // The user toggled a check box (no redraw request: the list did it).
    void setChecked(int i, bool checked) { fields_[static_cast<size_t>(i)].checked = checked; }
    void clear() { fields_.clear(); }

    // The table that draws these fields; cleared when the table goes.
    void setOwner(CViewWnd* owner) { owner_ = owner; }

private:
    template <class F> HRESULT change(LONG nIndex, F&& f);
    HRESULT checkIndex(LONG nIndex) const;

    std::vector<Field> fields_;
    CViewWnd* owner_ = nullptr;
};

// Raises one of the control's automation errors (DISP_E_EXCEPTION with this description).
HRESULT raiseError(const char* description);

}  // namespace zv::joindesigner
