#include "listobjects.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "controlsupport.h"

namespace zv::shellobjects {

namespace {

QTreeWidget* viewOf(const ListLink& link) { return link ? link->view.data() : nullptr; }

void shiftRight(QTreeWidgetItem* item, int from, int count)
{
    for (int c = count - 1; c > from; --c) item->setText(c, item->text(c - 1));
    item->setText(from, QString());
}

void shiftLeft(QTreeWidgetItem* item, int from, int count)
{
    for (int c = from; c + 1 < count; ++c) item->setText(c, item->text(c + 1));
}

}  // namespace

void insertViewColumn(QTreeWidget* view, int pos)
{
    const int count = view->columnCount() + 1;
    pos = std::clamp(pos, 0, count - 1);
    view->setColumnCount(count);
    shiftRight(view->headerItem(), pos, count);
    for (int r = 0; r < view->topLevelItemCount(); ++r) shiftRight(view->topLevelItem(r), pos, count);
}

void removeViewColumn(QTreeWidget* view, int pos)
{
    const int count = view->columnCount();
    if (pos < 0 || pos >= count) return;
    shiftLeft(view->headerItem(), pos, count);
    for (int r = 0; r < view->topLevelItemCount(); ++r) shiftLeft(view->topLevelItem(r), pos, count);
    view->setColumnCount(count - 1);
}

// ---------------------------------------------------------------- columns

HRESULT CColumnHeader::get_Key(Bstr* pVal) { return zv::copyOut(key_, pVal); }
HRESULT CColumnHeader::get_Text(Bstr* pVal) { return zv::copyOut(text_, pVal); }

HRESULT CColumnHeader::Update()
{
    QTreeWidget* view = viewOf(link_);
    if (!view) return S_OK;
    // Every call inserts one more column.
    const int pos = std::clamp(static_cast<int>(index_), 0, view->columnCount());
    insertViewColumn(view, pos);
    view->headerItem()->setText(pos, toQ(text_));
    view->headerItem()->setTextAlignment(pos, Qt::AlignLeft | Qt::AlignVCenter);
    if (width_ != -1) view->setColumnWidth(pos, std::max<LONG>(width_, 0));
    return S_OK;
}

HRESULT CColumnHeaders::Add(LONG Index, const Bstr& Key, const Bstr& Text, LONG Width)
{
    ComPtr<CColumnHeader> c = CColumnHeader::create();
    c->put_Index(Index);
    c->put_Key(Key);
    c->put_Text(Text);
    c->put_Width(Width);
    c->link(link_);
    c->Update();
    append(c);
    return S_OK;
}

void CColumnHeaders::onRemoved(size_t pos)
{
    if (QTreeWidget* view = viewOf(link_)) removeViewColumn(view, static_cast<int>(pos));
}

void CColumnHeaders::onCleared(size_t count)
{
    if (QTreeWidget* view = viewOf(link_))
        for (size_t i = 0; i < count; ++i) removeViewColumn(view, 0);
}

// ---------------------------------------------------------------- sub-items

HRESULT CListSubItem::get_Index(LONG* pVal) { return zv::copyOut(index_, pVal); }
HRESULT CListSubItem::get_Key(Bstr* pVal) { return zv::copyOut(key_, pVal); }
HRESULT CListSubItem::get_Text(Bstr* pVal) { return zv::copyOut(text_, pVal); }

HRESULT CListSubItem::put_Text(const Bstr& v)
{
    text_ = v;
    return Update();
}

HRESULT CListSubItem::Update()
{
    QTreeWidget* view = viewOf(link_);
    if (!view) return S_OK;
    if (QTreeWidgetItem* row = view->topLevelItem(*rowIndex_ - 1); row && index_ >= 0) row->setText(index_, toQ(text_));
    return S_OK;
}

HRESULT CListSubItems::Add(LONG Index, const Bstr& Key, const Bstr& Text)
{
    ComPtr<CListSubItem> s = CListSubItem::create(link_, rowIndex_);
    s->put_Index(Index);
    s->put_Key(Key);
    s->put_Text(Text);  // writes it when the row's window exists
    append(s);
    return S_OK;
}

void CListSubItems::updateAll()
{
    for (const ComPtr<CListSubItem>& s : items_) s->Update();
}

// ---------------------------------------------------------------- rows

CListItem::CListItem() : subItems_(CListSubItems::create()) {}

QTreeWidget* CListItem::view() const { return viewOf(link_); }

HRESULT CListItem::get_Height(LONG* pVal) { return zv::copyOut(height_, pVal); }
HRESULT CListItem::get_Index(LONG* pVal) { return zv::copyOut(index_, pVal); }
HRESULT CListItem::get_Key(Bstr* pVal) { return zv::copyOut(key_, pVal); }
HRESULT CListItem::get_Text(Bstr* pVal) { return zv::copyOut(text_, pVal); }
HRESULT CListItem::get_Width(LONG* pVal) { return zv::copyOut(width_, pVal); }

HRESULT CListItem::put_Index(LONG v)
{
    index_ = v;
    subItems_->setRowIndex(v);
    return S_OK;
}

HRESULT CListItem::get_Selected(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    QTreeWidgetItem* row = view() ? view()->topLevelItem(index_ - 1) : nullptr;
    selected_ = row && row->isSelected() ? 1 : 0;
    *pVal = selected_;
    return S_OK;
}

HRESULT CListItem::put_Selected(LONG v)
{
    selected_ = v;
    if (QTreeWidgetItem* row = view() ? view()->topLevelItem(index_ - 1) : nullptr) row->setSelected(v != 0);
    return S_OK;
}

HRESULT CListItem::get_SubItems(LONG Index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    if (Index < 1 || static_cast<size_t>(Index) > subTexts_.size()) return E_INVALIDARG;
    *pVal = subTexts_[static_cast<size_t>(Index) - 1];
    return S_OK;
}

HRESULT CListItem::put_SubItems(LONG Index, const Bstr& v)
{
    if (Index < 1 || static_cast<size_t>(Index) > subTexts_.size()) return E_INVALIDARG;
    subTexts_[static_cast<size_t>(Index) - 1] = v;
    return S_OK;
}

HRESULT CListItem::put_Text(const Bstr& v)
{
    text_ = v;
    if (QTreeWidgetItem* row = view() ? view()->topLevelItem(index_ - 1) : nullptr) row->setText(0, toQ(v));
    return S_OK;
}

HRESULT CListItem::Update()
{
    if (QTreeWidget* v = view()) {
        // Every call inserts one more row, at Index - 1 (kept within the view).
        const int pos = std::clamp(static_cast<int>(index_) - 1, 0, v->topLevelItemCount());
        auto* row = new QTreeWidgetItem;
        row->setText(0, toQ(text_));
        v->insertTopLevelItem(pos, row);
        if (selected_) row->setSelected(true);
        subItems_->updateAll();
    }
    subItems_->link(link_);
    return S_OK;
}

HRESULT CListItem::get_ListSubItems(IListSubItems** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!subItems_) return S_FALSE;
    return subItems_->QueryInterface(uuidof<IListSubItems>(), reinterpret_cast<void**>(pVal));
}

HRESULT CListItems::Add(LONG Index, const Bstr& Key, const Bstr& Text, IListItem** pVal)
{
    if (!pVal) return E_POINTER;
    ComPtr<CListItem> r = CListItem::create();
    r->put_Index(Index);
    r->put_Key(Key);
    r->put_Text(Text);
    r->link(link_);
    r->Update();
    append(r);  // at the end, whatever Index says
    return r->QueryInterface(uuidof<IListItem>(), reinterpret_cast<void**>(pVal));
}

void CListItems::onRemoved(size_t pos)
{
    if (QTreeWidget* view = viewOf(link_); view && pos < static_cast<size_t>(view->topLevelItemCount()))
        delete view->takeTopLevelItem(static_cast<int>(pos));
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->put_Index(static_cast<LONG>(i + 1));
}

void CListItems::onCleared(size_t count)
{
    if (QTreeWidget* view = viewOf(link_))
        for (size_t i = 0; i < count && view->topLevelItemCount() > 0; ++i) delete view->takeTopLevelItem(0);
}

}  // namespace zv::shellobjects
