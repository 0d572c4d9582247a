#pragma once
// What the list box and the combo box share: their items (kept before the
// window exists too) and the members of the base control interface that read
// and change them, the disabled state and the page's Enter function.

#include <QFontMetrics>
#include <QPointer>

#include "controlsupport.h"
#include "itemlist.h"
#include "platform/com/outparam.h"

namespace zv::shellobjects {

// Iface: the control's interface; Widget: its list widget (QListWidget, QComboBox).
template <class Iface, class Widget> class ListControlImpl : public Iface {
public:
    HRESULT put_EventOK(const Variant& newVal) override { return storeEventOK(newVal, eventOK_); }
    HRESULT AddString(const Bstr& NewString, const Bstr& Description, LONG Index) override
    {
        const size_t pos = items_.insert(Index, {NewString, Description});
        if (listWidget_) show(pos, useDescription_ ? Description : NewString);
        return S_OK;
    }
    HRESULT get_Item(LONG Index, Bstr* pVal) override
    {
        if (!pVal) return E_POINTER;
        if (!items_.valid(Index)) return E_INVALIDARG;
        *pVal = items_.at(static_cast<size_t>(Index)).text;
        return S_OK;
    }
    HRESULT put_Item(LONG Index, const Bstr& newVal) override
    {
        if (!items_.valid(Index)) return E_INVALIDARG;
        items_.at(static_cast<size_t>(Index)).text = newVal;  // the shown row stays as it is
        return S_OK;
    }
    HRESULT get_Count(LONG* pVal) override
    {
        return copyOut(listWidget_ ? listWidget_->count() : static_cast<LONG>(items_.size()), pVal);
    }
    HRESULT get_Disabled(LONG* pVal) override { return copyOut(disabled_, pVal); }
    HRESULT put_Disabled(LONG newVal) override
    {
        disabled_ = newVal;
        if (listWidget_) listWidget_->setEnabled(newVal == 0);
        return S_OK;
    }
    HRESULT get_UseDescription(LONG* pVal) override { return copyOut(useDescription_, pVal); }
    HRESULT put_UseDescription(LONG newVal) override
    {
        useDescription_ = newVal;
        return S_OK;
    }

    // The widest shown text measured so far plus 20 (the list scrolls sideways that far by itself).
    LONG extent() const { return items_.extent(); }

protected:
    ~ListControlImpl() = default;

    // Shows the item at pos in the window, as text.
    virtual void show(size_t pos, const Bstr& text) = 0;
    int width(const Bstr& text) const
    {
        return listWidget_ ? QFontMetrics(listWidget_->font()).horizontalAdvance(toQ(text)) : 0;
    }
    ItemList::Measure measureWidth() const
    {
        return [this](const Bstr& t) { return width(t); };
    }

    ItemList items_;
    LONG useDescription_ = 0;
    LONG disabled_ = 0;
    ComPtr<IDispatch> eventOK_;
    QPointer<Widget> listWidget_;
};

}  // namespace zv::shellobjects
