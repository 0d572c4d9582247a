#pragma once
// ZVShell.IETreeView: a tree of text nodes, each added under the last node
// added with the key it names as its parent; nodes added before the window
// exists are written when it is created.

#include <memory>
#include <unordered_map>

#include <QPointer>

#include "collection.h"
#include "common/zvshell.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"
#include "platform/control/controlwindowqt.h"
#include "platform/scriptbridge/eventtableinfo.h"
#include "shellerror.h"

#include <QTreeWidget>

namespace zv::shellobjects {

// The control's tree, and its items by number: a node names its item by a
// number, so that nothing points at an item once the window is gone.
struct TreeLink {
    QPointer<QTreeWidget> view;
    std::unordered_map<qint64, QTreeWidgetItem*> items;
    qint64 lastItem = 0;
    QTreeWidgetItem* item(qint64 id) const;
};

// One record per added node, in order: its key and its item (0: not written yet).
struct KeyRecord {
    Bstr key;
    qint64 item = 0;
};
using KeyTable = std::vector<KeyRecord>;

class CNode : public ComObject<CNode, INode> {
public:
    CNode() : keys_(std::make_shared<KeyTable>()) {}
    CNode(std::shared_ptr<TreeLink> link, std::shared_ptr<KeyTable> keys)
        : link_(std::move(link)), keys_(std::move(keys))
    {}

    HRESULT get_Child(INode**) override { return S_OK; }
    HRESULT get_Children(LONG*) override { return S_OK; }
    HRESULT get_Expanded(LONG*) override { return S_OK; }
    HRESULT get_Key(Bstr* pVal) override;
    HRESULT put_Key(const Bstr& v) override
    {
        key_ = v;
        return S_OK;
    }
    HRESULT get_Index(LONG*) override { return S_OK; }
    HRESULT put_Index(LONG) override { return S_OK; }
    HRESULT get_Text(Bstr* pVal) override;
    HRESULT put_Text(const Bstr& v) override
    {
        text_ = v;
        return S_OK;
    }
    HRESULT get_Image(Variant* pVal) override;
    HRESULT put_Image(const Variant& v) override
    {
        image_ = v;
        return S_OK;
    }
    HRESULT get_Next(INode**) override { return S_OK; }
    HRESULT get_Parent(INode**) override { return S_OK; }
    HRESULT get_Previous(INode**) override { return S_OK; }
    HRESULT get_Root(INode**) override { return S_OK; }
    HRESULT Update() override;
    HRESULT get_Selected(LONG* pVal) override;
    HRESULT put_Selected(LONG v) override;

    void set(const Bstr& relative, const Variant& relationship, const Bstr& key, const Bstr& text,
             const Variant& image);
    const Bstr& key() const { return key_; }
    qint64 item() const { return item_; }

private:
    QTreeWidgetItem* treeItem() const;

    Bstr relative_ = Bstr::empty(), key_ = Bstr::empty(), text_ = Bstr::empty();
    Variant relationship_, image_;
    LONG selected_ = 0;
    qint64 item_ = 0;
    std::shared_ptr<TreeLink> link_;
    std::shared_ptr<KeyTable> keys_;
};

class CNodes : public ComObject<CNodes, CollectionImpl<CNodes, INodes, CNode>, ErrorInfoFor<INodes>> {
public:
    CNodes() : link_(std::make_shared<TreeLink>()), keys_(std::make_shared<KeyTable>()) {}
    explicit CNodes(std::shared_ptr<TreeLink> link) : link_(std::move(link)), keys_(std::make_shared<KeyTable>()) {}

    HRESULT Add(const Bstr& Relative, const Variant& Relationship, const Bstr& Key, const Bstr& Text,
                const Variant& Image, INode** pNode) override;

    std::optional<std::u16string> keyOf(const CNode& n) const { return n.key().str(); }
    // Removing nodes changes only the collection; the window keeps its items.

private:
    std::shared_ptr<TreeLink> link_;
    std::shared_ptr<KeyTable> keys_;
};

class CIETreeView : public ComObject<CIETreeView, IIETreeView, ControlWindowImpl, ConnectionPointContainerImpl,
                                     IEventTableInfo, ErrorInfoFor<IIETreeView>> {
public:
    CIETreeView();

    HRESULT put_EventOK(const Variant& newVal) override;
    HRESULT get_SelectedItem(INode** pVal) override;
    HRESULT get_Nodes(INodes** pVal) override;
    HRESULT get_Enabled(LONG* pVal) override;
    HRESULT put_Enabled(LONG newVal) override;

    const DispatchTable* GetEventTable(REFIID events) override;
    void finalRelease();

    QTreeWidget* treeWidget() const { return link_->view.data(); }
    // The user made item the current one.
    void selectionChanged(QTreeWidgetItem* item);

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& event) override;

private:
    std::shared_ptr<TreeLink> link_;
    ComPtr<CNodes> nodes_;
    LONG enabled_ = 1;
    ComPtr<IDispatch> eventOK_;
};

}  // namespace zv::shellobjects
