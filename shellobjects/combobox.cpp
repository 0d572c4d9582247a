/*
 * Implements the page's combo box control. Items, value, disabled state and the description flag
 * live on the object and are copied into an editable QComboBox once createControlWidget makes one.
 * PageComboBox reports the list opening and closing and its own destruction, and a WidgetWatcher
 * reports focus; both become _IIEComboBoxEvents. Events fire only while combo_ is set. A pick runs
 * dropDown, closeUp and picked, or a deferred OnSelEndCancel when the list closes without a pick.
 */
#include "combobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <climits>
#include <utility>

#include "controlsupport.h"

namespace zv::shell {

namespace {

// Typed text in the edit field is capped at 255 characters.
constexpr int kEditLimit = 255;

// Tells the control when its list opens and closes.
class PageComboBox : public QComboBox {
public:
    PageComboBox(CIEComboBox* owner, QWidget* parent) : QComboBox(parent), owner_(owner) {}
    // going runs first in the destructor, while the QComboBox part is still whole.
    ~PageComboBox() override { owner_->going(); }
    void showPopup() override
    {
        // OnDropDown fires before the list opens, so items its handlers add appear in this
        // showing.
        owner_->dropDown();
        QComboBox::showPopup();
        // A list narrower than its widest text is widened, within the screen.
        QWidget* popup = view()->window();
        // needed is the owner's measured extent, which show and dropDown keep up to date.
        const int needed = static_cast<int>(owner_->extent());
        // A list that is not a window of its own, or is already wide enough, is left as it is.
        if (popup == window() || popup->width() >= needed) return;
        const QRect box(mapToGlobal(QPoint(0, 0)), size());
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
        // Without a screen, INT_MAX is passed as the right edge.
        const int left = dropDownLeft(box.left(), box.right(), needed, screen.isValid() ? screen.right() : INT_MAX);
        popup->setGeometry(left, popup->y(), needed, popup->height());
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        owner_->closeUp();
    }

private:
    CIEComboBox* owner_;
};

}  // namespace

CIEComboBox::CIEComboBox()
{
    // Sinks attach to the control's events through this connection point.
    addConnectionPoint(uuidof<_IIEComboBoxEvents>());
}

void CIEComboBox::finalRelease()
{
    // Nobody hears OnDestroy from an object that is going away.
    disconnectAll();
    DestroyControlWindow();
}

const DispatchTable* CIEComboBox::GetEventTable(REFIID events)
{
    return events == uuidof<_IIEComboBoxEvents>() ? &DispatchTableOf<_IIEComboBoxEvents>::get() : nullptr;
}

void CIEComboBox::fire(DISPID id)
{
    // Before createControlWidget and after going, combo_ is null and nothing is fired.
    if (combo_) ConnectionPointContainerImpl::fire(uuidof<_IIEComboBoxEvents>(), id);
}

int CIEComboBox::width(const Bstr& text) const
{
    return combo_ ? QFontMetrics(combo_->font()).horizontalAdvance(toQ(text)) : 0;
}

void CIEComboBox::show(size_t pos, const Bstr& text)
{
    const QString edit = combo_->currentText();
    combo_->insertItem(static_cast<int>(pos), toQ(text));
    combo_->setEditText(edit);  // adding items leaves what the user typed alone
    // Each shown text is measured, so the extent covers the widest one.
    items_.measure(text, [this](const Bstr& t) { return width(t); });
}

QWidget* CIEComboBox::createControlWidget(QWidget* parent)
{
    auto* combo = new PageComboBox(this, parent);
    combo->setObjectName(QStringLiteral("IEComboBox"));
    combo->setEditable(true);
    // NoInsert keeps Enter from adding the typed text as an item; items come only from AddString.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(kEditLimit);
    combo->setEnabled(disabled_ == 0);
    combo_ = combo;
    // Items added before the widget existed are shown now, each as its description or its text, as
    // useDescription_ says.
    for (size_t i = 0; i < items_.size(); ++i) show(i, items_.shown(i, useDescription_ != 0));
    pending_ = false;
    // Filling the list can select item 0; clearing the selection and then setting value_ makes the
    // edit text the stored Value.
    combo->setCurrentIndex(-1);
    combo->setEditText(toQ(value_));

    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { picked(index); });
    // textEdited comes only from typing, so setEditText calls here fire nothing.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this] {
        fire(dispid::OnEditUpdate);
        fire(dispid::OnEditChange);
    });
    WidgetWatcher* watcher = WidgetWatcher::attach(combo);
    watcher_ = watcher;
    watcher->focusIn = [this] { focusIn(); };
    watcher->focusOut = [this] { focusOut(); };
    return combo;
}

void CIEComboBox::going()
{
    // Deactivating the watcher keeps the focus events Qt sends during destruction from firing
    // OnChange or OnKillFocus.
    if (watcher_) watcher_->active = false;
    fire(dispid::OnDestroy);  // the box is still whole here
    // After this, properties fall back to the stored state and fire is silent.
    combo_ = nullptr;
}

void CIEComboBox::focusIn()
{
    fire(dispid::OnSetFocus);
    // The text at focus-in is kept for focusOut: "abc" at focus-in and "abd" at focus-out fire
    // OnChange, then OnKillFocus.
    if (combo_) focusText_ = fromQ(combo_->currentText());
}

void CIEComboBox::focusOut()
{
    if (combo_ && fromQ(combo_->currentText()) != focusText_) fire(dispid::OnChange);
    fire(dispid::OnKillFocus);
}

void CIEComboBox::dropDown()
{
    fire(dispid::OnDropDown);
    if (!combo_) return;
    // Items are measured again before the list opens, by text or by description as useDescription_
    // now says.
    items_.remeasure(useDescription_ != 0, [this](const Bstr& t) { return width(t); });
    // The list shows the item that matches the edit text.
    const int match = combo_->findText(combo_->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match >= 0) combo_->view()->scrollTo(combo_->model()->index(match, 0), QAbstractItemView::PositionAtCenter);
}

void CIEComboBox::closeUp()
{
    fire(dispid::OnCloseUp);
    // A pick in the list arrives right after the list closes, within the same
    // event; a list that closed without one (Escape, a click elsewhere) ends the
    // selection cancelled.
    fromList_ = true;
    if (combo_)
        QTimer::singleShot(0, combo_.data(), [this] {
            if (std::exchange(fromList_, false)) fire(dispid::OnSelEndCancel);
        });
}

void CIEComboBox::picked(int index)
{
    if (!combo_) return;
    // Clearing the flag here means the pending timer finds false and fires no OnSelEndCancel.
    const bool fromList = std::exchange(fromList_, false);
    fire(dispid::OnSelEndOk);
    // The edit field gets the item's text even when the list shows descriptions.
    if (index >= 0 && static_cast<size_t>(index) < items_.size())
        combo_->setEditText(toQ(items_.at(static_cast<size_t>(index)).text));
    fire(dispid::OnChange);
    fire(dispid::OnSelChange);
    // A choice made with the keys in a closed box had no closeUp, so fromList_ was false.
    if (!fromList) return;  // chosen with the keys in the closed box
    combo_->setFocus();
    fire(dispid::OnClick);
}

bool CIEComboBox::translateKey(const QKeyEvent& event)
{
    // Enter calls the page's EventOK function; true keeps the key from the page.
    return handleControlKey(event, eventOK_.get());
}

HRESULT CIEComboBox::put_EventOK(const Variant& newVal)
{
    return storeEventOK(newVal, eventOK_);
}

HRESULT CIEComboBox::AddString(const Bstr& NewString, const Bstr& Description, LONG Index)
{
    // insert answers the position it used, which both the widget and items_ follow.
    const size_t pos = items_.insert(Index, {NewString, Description});
    if (combo_) show(pos, useDescription_ ? Description : NewString);
    else pending_ = true;
    return S_OK;
}

HRESULT CIEComboBox::get_Item(LONG Index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    if (!items_.valid(Index)) return E_INVALIDARG;
    *pVal = items_.at(static_cast<size_t>(Index)).text;
    return S_OK;
}

HRESULT CIEComboBox::put_Item(LONG Index, const Bstr& newVal)
{
    if (!items_.valid(Index)) return E_INVALIDARG;
    items_.at(static_cast<size_t>(Index)).text = newVal;
    return S_OK;
}

HRESULT CIEComboBox::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = combo_ ? combo_->count() : static_cast<LONG>(items_.size());
    return S_OK;
}

HRESULT CIEComboBox::Remove()
{
    if (combo_) {
        const QString edit = combo_->currentText();
        // clear also empties the edit text, so that text is saved first and put back.
        combo_->clear();
        combo_->setEditText(edit);
    }
    items_.clear();
    return S_OK;
}

HRESULT CIEComboBox::get_Value(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    // value_ is refreshed from the widget, so the last text outlives the widget.
    if (combo_) value_ = fromQ(combo_->currentText());
    *pVal = value_;
    return S_OK;
}

HRESULT CIEComboBox::put_Value(const Bstr& newVal)
{
    if (combo_) combo_->setEditText(toQ(newVal));
    value_ = newVal;
    return S_OK;
}

HRESULT CIEComboBox::get_SelIndex(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    if (combo_) *pVal = combo_->currentIndex();
    return S_OK;
}

HRESULT CIEComboBox::put_SelIndex(LONG newVal)
{
    // The index is checked against items_, even while a widget exists.
    if (!items_.valid(newVal)) return E_INVALIDARG;
    if (combo_) combo_->setCurrentIndex(newVal);
    return S_OK;
}

HRESULT CIEComboBox::get_Disabled(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = disabled_;
    return S_OK;
}

HRESULT CIEComboBox::put_Disabled(LONG newVal)
{
    disabled_ = newVal;
    // Any nonzero value disables the box.
    if (combo_) combo_->setEnabled(newVal == 0);
    return S_OK;
}

HRESULT CIEComboBox::get_UseDescription(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = useDescription_;
    return S_OK;
}

HRESULT CIEComboBox::put_UseDescription(LONG newVal)
{
    useDescription_ = newVal;
    return S_OK;
}

}  // namespace zv::shell
