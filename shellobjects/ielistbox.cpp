/*
 * Backs the page's list box with a QListWidget. items_ keeps every item's text and description
 * whether or not the widget exists, and createControlWidget fills the widget from it through show.
 * Events reach the page only while listWidget_ is set, and onGoing clears it as the widget is torn
 * down. After that, the properties use items_ alone or return without acting. Changes the page
 * makes itself run under a QSignalBlocker, so they raise no OnSelChange.
 */
#include "ielistbox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>

#include "controlsupport.h"

namespace zv::shellobjects {

namespace {
constexpr int kRowHeight = 16;
}

CIEListBox::CIEListBox() { addConnectionPoint(uuidof<_IIEListBoxEvents>()); }

void CIEListBox::finalRelease()
{
    DestroyControlWindow();
    disconnectAll();
}

const DispatchTable* CIEListBox::GetEventTable(REFIID events)
{
    return events == uuidof<_IIEListBoxEvents>() ? &DispatchTableOf<_IIEListBoxEvents>::get() : nullptr;
}

void CIEListBox::fire(DISPID id)
{
    // Before the widget exists, and after it starts to go, nothing is fired.
    if (listWidget_) ConnectionPointContainerImpl::fire(uuidof<_IIEListBoxEvents>(), id);
}

// Inserts at pos and has items_ note the text's width through measureWidth, so widest() stays
// current.
void CIEListBox::show(size_t pos, const Bstr& text)
{
    auto* item = new QListWidgetItem(toQ(text));
    item->setSizeHint(QSize(0, kRowHeight));
    listWidget_->insertItem(static_cast<int>(pos), item);
    items_.measure(text, measureWidth());
}

QWidget* CIEListBox::createControlWidget(QWidget* parent)
{
    auto* list = new PageWidget<QListWidget>(parent);
    list->setObjectName(QStringLiteral("IEListBox"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setEnabled(disabled_ == 0);
    listWidget_ = list;
    // Rows are rebuilt from items_, showing descriptions instead of texts when useDescription_ is
    // set, so items added before the window existed appear in it.
    for (size_t i = 0; i < items_.size(); ++i) show(i, items_.shown(i, useDescription_ != 0));

    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] { fire(dispid::OnSelChange); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this] { fire(dispid::OnDbClick); });
    WidgetWatcher* watcher = WidgetWatcher::attach(list);
    watcher->focusIn = [this] { fire(dispid::OnSetFocus); };
    watcher->focusOut = [this] { fire(dispid::OnKillFocus); };
    // Delete is reported but not consumed: returning false leaves the key to the list.
    watcher->keyPress = [this](const QKeyEvent& e) {
        if (e.key() == Qt::Key_Delete) fire(dispid::OnDelete);
        return false;
    };
    // Runs as the widget starts to go: the watcher stops forwarding, and clearing listWidget_
    // stops fire and the properties from using the widget.
    list->onGoing = [this, watcher] {
        watcher->active = false;
        listWidget_ = nullptr;
    };
    return list;
}

bool CIEListBox::translateKey(const QKeyEvent& event) { return handleControlKey(event, eventOK_.get()); }

HRESULT CIEListBox::Remove()
{
    // Keeps clear from raising OnSelChange; with a null widget the blocker does nothing.
    const QSignalBlocker quiet(listWidget_.data());
    if (listWidget_) listWidget_->clear();
    items_.clear();
    return S_OK;
}

HRESULT CIEListBox::get_Value(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    if (!listWidget_) return S_OK;
    // The current row is the caret, not the selection; a row items_ does not accept as valid is
    // answered with E_INVALIDARG.
    const int caret = listWidget_->currentRow();
    if (!items_.valid(caret)) return E_INVALIDARG;
    *pVal = items_.at(static_cast<size_t>(caret)).text;
    return S_OK;
}

HRESULT CIEListBox::put_Value(const Bstr& newVal)
{
    if (!listWidget_) return S_OK;
    const int caret = listWidget_->currentRow();
    if (!items_.valid(caret)) return E_INVALIDARG;
    items_.at(static_cast<size_t>(caret)).text = newVal;
    return S_OK;
}

HRESULT CIEListBox::get_SelIndex(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    if (!listWidget_) return S_OK;
    *pVal = items_.size() == 0 ? -1 : listWidget_->currentRow();
    return S_OK;
}

HRESULT CIEListBox::put_SelIndex(LONG newVal)
{
    if (!items_.valid(newVal)) return E_INVALIDARG;
    // The count check guards against items_ holding more rows than the widget.
    if (listWidget_ && newVal < listWidget_->count()) {
        // The caret moves; the selection stays as the user made it.
        const QModelIndex index = listWidget_->model()->index(newVal, 0);
        listWidget_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        listWidget_->scrollTo(index);
    }
    return S_OK;
}

HRESULT CIEListBox::get_Selected(LONG Index, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    if (!items_.valid(Index)) return E_INVALIDARG;
    // Without a window no row counts as selected, so the answer is 0.
    QListWidgetItem* item = listWidget_ ? listWidget_->item(Index) : nullptr;
    *pVal = item && item->isSelected() ? 1 : 0;
    return S_OK;
}

HRESULT CIEListBox::put_Selected(LONG Index, LONG newVal)
{
    if (!items_.valid(Index)) return E_INVALIDARG;
    // Only the user's selections are news for the page, as with the system's list boxes.
    const QSignalBlocker quiet(listWidget_.data());
    // Without a window the call succeeds and nothing is recorded, since items_ holds no selection.
    if (QListWidgetItem* item = listWidget_ ? listWidget_->item(Index) : nullptr) item->setSelected(newVal != 0);
    return S_OK;
}

HRESULT CIEListBox::get_Text(LONG Index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    // Text reads the description, not the text that Value returns.
    if (!items_.valid(Index)) return E_INVALIDARG;
    *pVal = items_.at(static_cast<size_t>(Index)).description;
    return S_OK;
}

HRESULT CIEListBox::put_Text(LONG Index, const Bstr& newVal)
{
    if (!items_.valid(Index)) return E_INVALIDARG;
    if (listWidget_) {
        // The new description is measured and the row relabelled only while a window exists; the
        // stored description is updated either way.
        items_.measure(newVal, measureWidth());
        if (QListWidgetItem* item = listWidget_->item(Index)) item->setText(toQ(newVal));
    }
    items_.at(static_cast<size_t>(Index)).description = newVal;
    return S_OK;
}

HRESULT CIEListBox::RemoveAt(const Variant& Index)
{
    // Without a position, Remove empties the list as the inherited member does.
    if (Index.isMissing() || Index.isEmpty()) return Remove();
    Variant v;
    // A by-reference argument is read through its reference, and any value that converts to VT_I4
    // is accepted as a position.
    if (FAILED(Variant::ChangeType(&v, Index.isByRef() ? Index.dereferenced() : Index, 0, VT_I4))) return E_INVALIDARG;
    const LONG index = v.lVal();
    if (!items_.valid(index)) return E_INVALIDARG;
    const size_t pos = static_cast<size_t>(index);
    // Checked before removal, since afterwards the position names a different item or none.
    const bool wasWidest = items_.shown(pos, useDescription_ != 0) == items_.widest();
    // The item leaves the list whether or not the window exists yet.
    items_.remove(pos);
    const QSignalBlocker quiet(listWidget_.data());
    if (listWidget_) {
        delete listWidget_->takeItem(index);
        if (wasWidest) {
            // Only removing the widest item forces a remeasure; removing a narrower one leaves
            // widest() unchanged.
            items_.remeasure(useDescription_ != 0, measureWidth());
        }
    }
    return S_OK;
}

}  // namespace zv::shellobjects
