#include "basewnd.h"

#include <algorithm>

#include "geometry.h"

namespace zv::joindesigner {

namespace {

// The canvas a host fills before the control has a window is taken to be this large.
constexpr QSize kNoWindowClient(400, 300);

}  // namespace

CBaseWnd::CBaseWnd(CanvasHost* host) : host_(host) {}

CBaseWnd::~CBaseWnd() { destroyAll(); }

void CBaseWnd::destroyAll()
{
    while (!links_.empty()) deleteLink(linkCount() - 1);
    while (!tables_.empty()) deleteTable(tableCount() - 1);
    // The host may still hold these objects: they outlive the canvas, cut off from it.
    for (auto& t : deletedTables_) t->attach(nullptr);
    for (auto& l : deletedLinks_) l->attach(nullptr);
    deletedTables_.clear();
    deletedLinks_.clear();
}

QSize CBaseWnd::clientSize() const { return view_ ? view_->clientSize() : kNoWindowClient; }

int CBaseWnd::indexOf(const CViewWnd* table) const
{
    for (int i = 0; i < tableCount(); ++i)
        if (tables_[static_cast<size_t>(i)].get() == table) return i;
    return -1;
}

int CBaseWnd::indexOf(const CWndLink* link) const
{
    for (int i = 0; i < linkCount(); ++i)
        if (links_[static_cast<size_t>(i)].get() == link) return i;
    return -1;
}

CViewWnd* CBaseWnd::tableOf(IUnknown* object) const
{
    if (!object) return nullptr;
    for (const auto& t : tables_)
        if (IsSameObject(object, t->identity())) return t.get();
    return nullptr;
}

HRESULT CBaseWnd::addTable(const Bstr& name, const Bstr& alias, LONG x, LONG y, LONG cx, LONG cy, const Bstr& condition,
                           ComPtr<CViewWnd>* added)
{
    setModified();
    ComPtr<CViewWnd> table = CViewWnd::create();
    if (!table) return raiseError(kJoinErrCannotCreateWindow);
    table->put_name(name);
    table->put_alias(alias);
    table->put_condition(condition);
    QRect client;
    if (x == -1 && y == -1 && cx == -1 && cy == -1) {
        std::vector<QPoint> corners;
        for (const auto& t : tables_) corners.push_back(t->rect().topLeft() - scroll_);
        const QSize size = clientSize();
        client = QRect(cascadePosition(corners, size.width(), size.height()), QSize(kCascadeSize, kCascadeSize));
    } else {
        client = QRect(x, y, cx, cy);
    }
    table->setRect(client.translated(scroll_));
    table->attach(this);
    tables_.push_back(table);
    if (view_) {
        view_->tableAdded(table.get());
        view_->raiseTable(table.get());
    }
    setModified();
    redraw();
    if (added) *added = table;
    return S_OK;
}

HRESULT CBaseWnd::addLink(IUnknown* left, const Bstr& leftField, IUnknown* right, const Bstr& rightField, LONG type,
                          const Bstr& condition, ComPtr<CWndLink>* added)
{
    setModified();
    CViewWnd* l = tableOf(left);
    CViewWnd* r = tableOf(right);
    if (!l || !r) return raiseError(kJoinErrInvalidTable);
    const int lf = l->fields()->find(leftField);
    const int rf = r->fields()->find(rightField);
    if (lf < 0 || rf < 0) return raiseError(kJoinErrInvalidField);
    ComPtr<CWndLink> link = CWndLink::create(this, l, lf, r, rf, type, condition);
    links_.push_back(link);
    setModified();
    redraw();
    if (added) *added = link;
    return S_OK;
}

void CBaseWnd::selectLink(int index)
{
    selectedTable_ = -1;
    for (auto& l : links_) l->setSelected(false);
    selectedLink_ = index >= 0 && index < linkCount() ? index : -1;
    if (selectedLink_ >= 0) link(selectedLink_)->setSelected(true);
    redraw();
}

void CBaseWnd::selectTable(int index)
{
    if (index < 0 || index >= tableCount()) return;
    selectedLink_ = -1;
    for (auto& l : links_) l->setSelected(false);
    selectedTable_ = index;
    if (view_) {
        for (int i = 0; i < tableCount(); ++i)
            if (i != index) view_->clearRowSelection(table(i));
        view_->raiseTable(table(index));
    }
    redraw();
}

void CBaseWnd::deleteSelection()
{
    if (selectedLink_ >= 0) deleteLink(selectedLink_);
    if (selectedTable_ >= 0) deleteTable(selectedTable_);
    setModified();
    redraw();
}

void CBaseWnd::deleteLink(int index)
{
    if (index < 0 || index >= linkCount()) return;
    deletedLinks_.push_back(links_[static_cast<size_t>(index)]);
    links_.erase(links_.begin() + index);
    selectedLink_ = -1;
}

void CBaseWnd::deleteTable(int index)
{
    if (index < 0 || index >= tableCount()) return;
    ComPtr<CViewWnd> table = tables_[static_cast<size_t>(index)];
    for (int i = linkCount() - 1; i >= 0; --i)
        if (link(i)->joins(table.get())) deleteLink(i);
    table->fields()->clear();
    if (view_) view_->tableRemoved(table.get());
    deletedTables_.push_back(table);
    tables_.erase(tables_.begin() + index);
    selectedTable_ = -1;
}

void CBaseWnd::runCommand(int command)
{
    switch (command) {
    case cmdAddTable: fire(dispid::OnQueryNewTable); break;
    case cmdNewLink:
        fire(dispid::OnQueryNewLink,
             {Variant(static_cast<IDispatch*>(nullptr)), Variant(Bstr::empty()),
              Variant(static_cast<IDispatch*>(nullptr)), Variant(Bstr::empty()), Variant(int32_t(0))});
        break;
    case cmdDeleteLink:
        deleteLink(selectedLink_);
        setModified();
        redraw();
        break;
    case cmdEditLink:
        if (selectedLink_ >= 0) fire(dispid::OnQueryLinkProperties, {Variant(int32_t(selectedLink_))});
        break;
    case cmdInnerJoin:
    case cmdLeftJoin:
    case cmdRightJoin:
        setModified();
        if (selectedLink_ >= 0) link(selectedLink_)->setType(command - cmdInnerJoin);
        redraw();
        break;
    case cmdDelete: deleteSelection(); break;
    default: break;
    }
}

void CBaseWnd::runTableCommand(CViewWnd* table, int command)
{
    if (!table || indexOf(table) < 0) return;
    Variant self(table->dispatch());
    switch (command) {
    case cmdTableAlias: fire(dispid::OnQueryTableProperties, {self}); break;
    case cmdRemoveTable: deleteSelection(); break;
    case cmdSelectAll: fire(dispid::OnSelectAll, {self}); break;
    case cmdUnselectAll: fire(dispid::OnUnselectAll, {self}); break;
    case cmdFieldAlias:
        if (const int row = view_ ? view_->selectedRow(table) : -1; row >= 0)
            fire(dispid::OnQueryAliasProperties, {self, Variant(int32_t(row))});
        break;
    default: break;
    }
}

void CBaseWnd::checkToggled(CViewWnd* table, int row, bool checked)
{
    if (!table || !table->fields()->valid(row)) return;
    table->fields()->setChecked(row, checked);
    setModified();
    fire(dispid::OnCheckStateChanged, {Variant(table->dispatch()), Variant(int32_t(row))});
}

void CBaseWnd::fieldDropped(CViewWnd* source, int sourceRow, CViewWnd* target, int targetRow)
{
    if (!source || !target || source == target || indexOf(source) < 0 || indexOf(target) < 0) return;
    if (!source->fields()->valid(sourceRow) || !target->fields()->valid(targetRow)) return;
    // Only a request: the link exists once the host adds it.
    fire(dispid::OnQueryNewLink,
         {Variant(source->dispatch()), Variant(source->fields()->at(sourceRow).name), Variant(target->dispatch()),
          Variant(target->fields()->at(targetRow).name), Variant(int32_t(0))});
}

void CBaseWnd::tableMovedByUser(CViewWnd* table, const QRect& rect)
{
    if (!table || table->rect() == rect) return;
    table->setRect(rect);
    setModified();
    if (view_) view_->redraw();
}

void CBaseWnd::tableChanged(CViewWnd* table, bool geometry)
{
    setModified();
    if (!view_ || indexOf(table) < 0) return;
    view_->tableUpdated(table);
    if (geometry) view_->raiseTable(table);
    redraw();
}

void CBaseWnd::redraw()
{
    if (view_) view_->redraw();
    host_->updateToolbar();
}

}  // namespace zv::joindesigner
