#include "iecombobox.h"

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

namespace zv::shellobjects {

namespace {

constexpr int kEditLimit = 255;

// Tells the control when its list opens and closes.
class PageComboBox : public QComboBox {
public:
    PageComboBox(CIEComboBox* owner, QWidget* parent) : QComboBox(parent), owner_(owner) {}
    ~PageComboBox() override { owner_->going(); }
    void showPopup() override
    {
        owner_->dropDown();
        QComboBox::showPopup();
        // A list narrower than its widest text is widened, within the screen.
        QWidget* popup = view()->window();
        const int needed = static_cast<int>(owner_->extent());
        if (popup == window() || popup->width() >= needed) return;
        const QRect box(mapToGlobal(QPoint(0, 0)), size());
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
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

CIEComboBox::CIEComboBox() { addConnectionPoint(uuidof<_IIEComboBoxEvents>()); }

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
    if (listWidget_) ConnectionPointContainerImpl::fire(uuidof<_IIEComboBoxEvents>(), id);
}

void CIEComboBox::show(size_t pos, const Bstr& text)
{
    const QString edit = listWidget_->currentText();
    listWidget_->insertItem(static_cast<int>(pos), toQ(text));
    listWidget_->setEditText(edit);  // adding items leaves what the user typed alone
    items_.measure(text, measureWidth());
}

QWidget* CIEComboBox::createControlWidget(QWidget* parent)
{
    auto* combo = new PageComboBox(this, parent);
    combo->setObjectName(QStringLiteral("IEComboBox"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(kEditLimit);
    combo->setEnabled(disabled_ == 0);
    listWidget_ = combo;
    for (size_t i = 0; i < items_.size(); ++i) show(i, items_.shown(i, useDescription_ != 0));
    combo->setCurrentIndex(-1);
    combo->setEditText(toQ(value_));

    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { picked(index); });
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
    if (watcher_) watcher_->active = false;
    fire(dispid::OnDestroy);  // the box is still whole here
    listWidget_ = nullptr;
}

void CIEComboBox::focusIn()
{
    fire(dispid::OnSetFocus);
    if (listWidget_) focusText_ = fromQ(listWidget_->currentText());
}

void CIEComboBox::focusOut()
{
    if (listWidget_ && fromQ(listWidget_->currentText()) != focusText_) fire(dispid::OnChange);
    fire(dispid::OnKillFocus);
}

void CIEComboBox::dropDown()
{
    fire(dispid::OnDropDown);
    if (!listWidget_) return;
    items_.remeasure(useDescription_ != 0, measureWidth());
    // The list shows the item that matches the edit text.
    const int match = listWidget_->findText(listWidget_->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match >= 0)
        listWidget_->view()->scrollTo(listWidget_->model()->index(match, 0), QAbstractItemView::PositionAtCenter);
}

void CIEComboBox::closeUp()
{
    fire(dispid::OnCloseUp);
    // A pick in the list arrives right after the list closes, within the same
    // event; a list that closed without one (Escape, a click elsewhere) ends the
    // selection cancelled.
    fromList_ = true;
    if (listWidget_)
        QTimer::singleShot(0, listWidget_.data(), [this] {
            if (std::exchange(fromList_, false)) fire(dispid::OnSelEndCancel);
        });
}

void CIEComboBox::picked(int index)
{
    if (!listWidget_) return;
    const bool fromList = std::exchange(fromList_, false);
    fire(dispid::OnSelEndOk);
    // The edit field gets the item's text even when the list shows descriptions.
    if (index >= 0 && static_cast<size_t>(index) < items_.size())
        listWidget_->setEditText(toQ(items_.at(static_cast<size_t>(index)).text));
    fire(dispid::OnChange);
    // The pick has been told: leaving the box afterwards tells only what the user typed since.
    if (listWidget_) focusText_ = fromQ(listWidget_->currentText());
    fire(dispid::OnSelChange);
    if (!listWidget_ || !fromList) return;  // chosen with the keys in the closed box
    listWidget_->setFocus();
    fire(dispid::OnClick);
}

bool CIEComboBox::translateKey(const QKeyEvent& event) { return handleControlKey(event, eventOK_.get()); }

HRESULT CIEComboBox::Remove()
{
    if (listWidget_) {
        const QString edit = listWidget_->currentText();
        listWidget_->clear();
        listWidget_->setEditText(edit);
    }
    items_.clear();
    return S_OK;
}

HRESULT CIEComboBox::get_Value(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    if (listWidget_) value_ = fromQ(listWidget_->currentText());
    *pVal = value_;
    return S_OK;
}

HRESULT CIEComboBox::put_Value(const Bstr& newVal)
{
    if (listWidget_) listWidget_->setEditText(toQ(newVal));
    value_ = newVal;
    return S_OK;
}

HRESULT CIEComboBox::get_SelIndex(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    if (listWidget_) *pVal = listWidget_->currentIndex();
    return S_OK;
}

HRESULT CIEComboBox::put_SelIndex(LONG newVal)
{
    if (!items_.valid(newVal)) return E_INVALIDARG;
    if (listWidget_) listWidget_->setCurrentIndex(newVal);
    return S_OK;
}

}  // namespace zv::shellobjects
