/*
 * Backs the page's list view with a QTreeWidget used as a flat table that selects whole rows. The
 * object, its ColumnHeaders collection and its ListItems collection share one ListViewLink. The
 * link's view pointer is set when the window is built and cleared by onGoing, so all three lose
 * the window together. multiSelect_ and enabled_ are kept on the object, so values set before the
 * window exists are applied when it is created.
 */
#include "ielistview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

#include "controlsupport.h"
#include "platform/com/outparam.h"

namespace zv::shellobjects {

CIEListView::CIEListView()
    : link_(std::make_shared<ListViewLink>()), columns_(CColumnHeaders::create(link_)), rows_(CListItems::create(link_))
{
    addConnectionPoint(uuidof<_IIEListViewEvents>());
}

void CIEListView::finalRelease()
{
    DestroyControlWindow();
    disconnectAll();
}

const DispatchTable* CIEListView::GetEventTable(REFIID events)
{
    return events == uuidof<_IIEListViewEvents>() ? &DispatchTableOf<_IIEListViewEvents>::get() : nullptr;
}

void CIEListView::fire(DISPID id)
{
    // Nothing is fired before the window exists or once onGoing has cleared the view.
    if (link_->view) ConnectionPointContainerImpl::fire(uuidof<_IIEListViewEvents>(), id);
}

void CIEListView::applySelectionMode()
{
    // Does nothing without a window; createControlWidget calls it again once the view is linked.
    if (QTreeWidget* view = link_->view)
        view->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
}

QWidget* CIEListView::createControlWidget(QWidget* parent)
{
    auto* view = new PageWidget<QTreeWidget>(parent);
    view->setObjectName(QStringLiteral("IEListView"));
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);  // the whole row selects
    // Starts with no columns; the stored headers and then the stored rows are replayed into the
    // view through Update below.
    view->setColumnCount(0);
    view->header()->setStretchLastSection(false);
    view->setEnabled(enabled_ != 0);
    link_->view = view;
    applySelectionMode();
    for (const ComPtr<CColumnHeader>& c : columns_->elements()) c->Update();
    for (const ComPtr<CListItem>& r : rows_->elements()) r->Update();

    QObject::connect(view, &QTreeWidget::itemDoubleClicked, view, [this] { fire(dispid::LvDblClick); });
    QObject::connect(view, &QTreeWidget::itemSelectionChanged, view, [this] { fire(dispid::LvItemChanged); });
    WidgetWatcher* watcher = WidgetWatcher::attach(view);
    // Delete is reported but not consumed: returning false leaves the key to the view.
    watcher->keyPress = [this](const QKeyEvent& e) {
        if (e.key() == Qt::Key_Delete) fire(dispid::LvOnDelete);
        return false;
    };
    // Clearing the shared pointer also cuts the collections off from the dying view.
    view->onGoing = [this, watcher] {
        watcher->active = false;
        link_->view = nullptr;
    };
    return view;
}

bool CIEListView::translateKey(const QKeyEvent& event) { return handleControlKey(event, eventOK_.get()); }

HRESULT CIEListView::put_EventOK(const Variant& newVal) { return storeEventOK(newVal, eventOK_); }

HRESULT CIEListView::get_ColumnHeaders(IColumnHeaders** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // A missing collection gives S_FALSE with a null result rather than an error.
    if (!columns_) return S_FALSE;
    return columns_->QueryInterface(uuidof<IColumnHeaders>(), reinterpret_cast<void**>(pVal));
}

HRESULT CIEListView::get_ListItems(IListItems** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!rows_) return S_FALSE;
    return rows_->QueryInterface(uuidof<IListItems>(), reinterpret_cast<void**>(pVal));
}

HRESULT CIEListView::get_SelectedItem(IListItem** pVal)
{
    if (!pVal) return E_POINTER;
    QTreeWidget* view = link_->view;
    if (!view) return S_OK;
    *pVal = nullptr;
    // Window row i is matched to element i of ListItems; with rows 2 and 4 selected, the element
    // at position 2 is returned.
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        if (!view->topLevelItem(i)->isSelected()) continue;
        // The first selected row of the window, taken as a position in ListItems;
        // a row the collection does not hold answers nothing.
        const auto& rows = rows_->elements();
        if (static_cast<size_t>(i) < rows.size())
            return rows[static_cast<size_t>(i)]->QueryInterface(uuidof<IListItem>(), reinterpret_cast<void**>(pVal));
        return S_OK;
    }
    return S_OK;
}

HRESULT CIEListView::get_MultiSelect(LONG* pVal) { return zv::copyOut(multiSelect_, pVal); }

HRESULT CIEListView::put_MultiSelect(LONG newVal)
{
    // Stored even without a window and applied when one is created.
    multiSelect_ = newVal;
    applySelectionMode();
    return S_OK;
}

HRESULT CIEListView::get_Enabled(LONG* pVal) { return zv::copyOut(enabled_, pVal); }

HRESULT CIEListView::put_Enabled(LONG newVal)
{
    enabled_ = newVal;
    // Stored even without a window; createControlWidget applies it at creation.
    if (QTreeWidget* view = link_->view) view->setEnabled(newVal != 0);
    return S_OK;
}

}  // namespace zv::shellobjects
