#pragma once
// The objects of the list view: columns, rows and sub-items, and their
// collections. Each writes itself into the control's report view when its
// Update runs while the view exists; before that it only keeps its values.

#include <memory>

#include <QPointer>

#include "collection.h"
#include "common/zvshell.h"
#include "platform/com/comobject.h"

#include <QTreeWidget>
#include "platform/com/outparam.h"

namespace zv::shellobjects {

// The control's view, shared by everything added through its collections;
// empty before the window exists and for objects created on their own.
struct ListViewLink {
    QPointer<QTreeWidget> view;
};
using ListLink = std::shared_ptr<ListViewLink>;

// Column edits of a report view that has no column insertion of its own.
void insertViewColumn(QTreeWidget* view, int pos);
void removeViewColumn(QTreeWidget* view, int pos);

class CColumnHeader : public ComObject<CColumnHeader, IColumnHeader> {
public:
    HRESULT get_Alignment(LONG* pVal) override { return zv::copyOut(alignment_, pVal); }
    HRESULT put_Alignment(LONG v) override
    {
        alignment_ = v;
        return S_OK;
    }
    HRESULT get_Index(LONG* pVal) override { return zv::copyOut(index_, pVal); }
    HRESULT put_Index(LONG v) override
    {
        index_ = v;
        return S_OK;
    }
    HRESULT get_Key(Bstr* pVal) override;
    HRESULT put_Key(const Bstr& v) override
    {
        key_ = v;
        return S_OK;
    }
    HRESULT get_SubItemIndex(LONG* pVal) override { return zv::copyOut(subItemIndex_, pVal); }
    HRESULT put_SubItemIndex(LONG v) override
    {
        subItemIndex_ = v;
        return S_OK;
    }
    HRESULT get_Text(Bstr* pVal) override;
    HRESULT put_Text(const Bstr& v) override
    {
        text_ = v;
        return S_OK;
    }
    HRESULT get_Width(LONG* pVal) override { return zv::copyOut(width_, pVal); }
    HRESULT put_Width(LONG v) override
    {
        width_ = v;
        return S_OK;
    }
    HRESULT Update() override;

    const Bstr& key() const { return key_; }
    void link(ListLink l) { link_ = std::move(l); }

private:
    LONG alignment_ = 0, index_ = 0, subItemIndex_ = 0, width_ = -1;
    Bstr key_ = Bstr::empty(), text_ = Bstr::empty();
    ListLink link_;
};

class CColumnHeaders : public ComObject<CColumnHeaders, CollectionImpl<CColumnHeaders, IColumnHeaders, CColumnHeader>,
                                        ErrorInfoFor<IColumnHeaders>> {
public:
    CColumnHeaders() : link_(std::make_shared<ListViewLink>()) {}
    explicit CColumnHeaders(ListLink link) : link_(std::move(link)) {}

    HRESULT Add(LONG Index, const Bstr& Key, const Bstr& Text, LONG Width) override;

    std::optional<std::u16string> keyOf(const CColumnHeader& c) const { return c.key().str(); }
    void onRemoved(size_t pos);
    void onCleared(size_t count);

private:
    ListLink link_;
};

class CListSubItem : public ComObject<CListSubItem, IListSubItem> {
public:
    CListSubItem() : rowIndex_(std::make_shared<LONG>(0)) {}
    CListSubItem(ListLink link, std::shared_ptr<LONG> rowIndex) : link_(std::move(link)), rowIndex_(std::move(rowIndex))
    {}

    HRESULT get_Index(LONG* pVal) override;
    HRESULT put_Index(LONG v) override
    {
        index_ = v;
        return S_OK;
    }
    HRESULT get_Key(Bstr* pVal) override;
    HRESULT put_Key(const Bstr& v) override
    {
        key_ = v;
        return S_OK;
    }
    HRESULT get_Text(Bstr* pVal) override;
    HRESULT put_Text(const Bstr& v) override;
    HRESULT Update() override;

    const Bstr& key() const { return key_; }

private:
    LONG index_ = 0;
    Bstr key_ = Bstr::empty(), text_ = Bstr::empty();
    ListLink link_;
    std::shared_ptr<LONG> rowIndex_;
};

class CListSubItems : public ComObject<CListSubItems, CollectionImpl<CListSubItems, IListSubItems, CListSubItem>,
                                       ErrorInfoFor<IListSubItems>> {
public:
    CListSubItems() : rowIndex_(std::make_shared<LONG>(0)) {}

    HRESULT Add(LONG Index, const Bstr& Key, const Bstr& Text) override;

    std::optional<std::u16string> keyOf(const CListSubItem& s) const { return s.key().str(); }
    void link(ListLink l) { link_ = std::move(l); }
    void setRowIndex(LONG index) { *rowIndex_ = index; }
    void updateAll();

private:
    ListLink link_;
    std::shared_ptr<LONG> rowIndex_;
};

class CListItem : public ComObject<CListItem, IListItem> {
public:
    CListItem();

    HRESULT get_Height(LONG* pVal) override;
    HRESULT put_Height(LONG v) override
    {
        height_ = v;
        return S_OK;
    }
    HRESULT get_Index(LONG* pVal) override;
    HRESULT put_Index(LONG v) override;
    HRESULT get_Key(Bstr* pVal) override;
    HRESULT put_Key(const Bstr& v) override
    {
        key_ = v;
        return S_OK;
    }
    HRESULT get_Selected(LONG* pVal) override;
    HRESULT put_Selected(LONG v) override;
    HRESULT get_SubItems(LONG Index, Bstr* pVal) override;
    HRESULT put_SubItems(LONG Index, const Bstr& v) override;
    HRESULT get_Text(Bstr* pVal) override;
    HRESULT put_Text(const Bstr& v) override;
    HRESULT get_Width(LONG* pVal) override;
    HRESULT put_Width(LONG v) override
    {
        width_ = v;
        return S_OK;
    }
    HRESULT Update() override;
    HRESULT get_ListSubItems(IListSubItems** pVal) override;

    const Bstr& key() const { return key_; }
    void link(ListLink l) { link_ = std::move(l); }

private:
    QTreeWidget* view() const;

    LONG height_ = 0, index_ = 0, selected_ = 0, width_ = 0;
    Bstr key_ = Bstr::empty(), text_ = Bstr::empty();
    std::vector<Bstr> subTexts_;  // no member adds to it
    ComPtr<CListSubItems> subItems_;
    ListLink link_;
};

class CListItems
    : public ComObject<CListItems, CollectionImpl<CListItems, IListItems, CListItem>, ErrorInfoFor<IListItems>> {
public:
    CListItems() : link_(std::make_shared<ListViewLink>()) {}
    explicit CListItems(ListLink link) : link_(std::move(link)) {}

    HRESULT Add(LONG Index, const Bstr& Key, const Bstr& Text, IListItem** pVal) override;

    std::optional<std::u16string> keyOf(const CListItem& r) const { return r.key().str(); }
    void onRemoved(size_t pos);
    void onCleared(size_t count);

private:
    ListLink link_;
};

}  // namespace zv::shellobjects
