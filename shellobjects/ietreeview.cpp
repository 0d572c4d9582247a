#include "ietreeview.h"

#include <QKeyEvent>
#include <QTreeWidget>

#include "controlsupport.h"
#include "platform/com/outparam.h"

namespace zv::shellobjects {

QTreeWidgetItem* TreeLink::item(qint64 id) const
{
    if (!view || id == 0) return nullptr;
    const auto it = items.find(id);
    return it == items.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- node

void CNode::set(const Bstr& relative, const Variant& relationship, const Bstr& key, const Bstr& text,
                const Variant& image)
{
    relative_ = relative;
    relationship_ = relationship;
    key_ = key;
    text_ = text;
    image_ = image;
}

HRESULT CNode::get_Key(Bstr* pVal) { return zv::copyOut(key_, pVal); }

HRESULT CNode::get_Text(Bstr* pVal) { return zv::copyOut(text_, pVal); }

HRESULT CNode::get_Image(Variant* pVal) { return zv::copyOut(image_, pVal); }

QTreeWidgetItem* CNode::treeItem() const { return link_ ? link_->item(item_) : nullptr; }

HRESULT CNode::Update()
{
    if (!link_ || !link_->view) return S_OK;
    // The parent is the item of the last node added with the key Relative.
    QTreeWidgetItem* parent = nullptr;
    for (auto it = keys_->rbegin(); it != keys_->rend(); ++it) {
        if (it->key == relative_) {
            parent = link_->item(it->item);
            break;
        }
    }
    auto* item = new QTreeWidgetItem(QStringList{toQ(text_)});
    if (parent)
        parent->addChild(item);
    else
        link_->view->addTopLevelItem(item);
    item_ = ++link_->lastItem;
    link_->items[item_] = item;
    for (auto it = keys_->rbegin(); it != keys_->rend(); ++it) {
        if (it->key == key_) {
            it->item = item_;
            break;
        }
    }
    if (selected_) item->setSelected(true);
    return S_OK;
}

HRESULT CNode::get_Selected(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    if (link_ && link_->view)
        *pVal = treeItem() && treeItem()->isSelected() ? 1 : 0;
    else
        *pVal = selected_;
    return S_OK;
}

HRESULT CNode::put_Selected(LONG v)
{
    selected_ = v;
    if (!link_ || !link_->view) return S_FALSE;
    if (QTreeWidgetItem* item = treeItem()) item->setSelected(v != 0);
    return S_OK;
}

// ---------------------------------------------------------------- nodes

HRESULT CNodes::Add(const Bstr& Relative, const Variant& Relationship, const Bstr& Key, const Bstr& Text,
                    const Variant& Image, INode** pNode)
{
    if (!pNode) return E_POINTER;
    ComPtr<CNode> node = CNode::create(link_, keys_);
    node->set(Relative, Relationship, Key, Text, Image);
    keys_->push_back({Key, 0});
    node->Update();
    append(node);
    return node->QueryInterface(uuidof<INode>(), reinterpret_cast<void**>(pNode));
}

// ---------------------------------------------------------------- control

CIETreeView::CIETreeView() : link_(std::make_shared<TreeLink>()), nodes_(CNodes::create(link_))
{
    addConnectionPoint(uuidof<_IIETreeViewEvents>());
}

void CIETreeView::finalRelease()
{
    DestroyControlWindow();
    disconnectAll();
}

const DispatchTable* CIETreeView::GetEventTable(REFIID events)
{
    return events == uuidof<_IIETreeViewEvents>() ? &DispatchTableOf<_IIETreeViewEvents>::get() : nullptr;
}

QWidget* CIETreeView::createControlWidget(QWidget* parent)
{
    auto* view = new PageWidget<QTreeWidget>(parent);
    view->setObjectName(QStringLiteral("IETreeView"));
    view->setHeaderHidden(true);
    view->setColumnCount(1);
    view->setRootIsDecorated(true);
    view->setEnabled(enabled_ != 0);
    link_->view = view;
    link_->items.clear();
    view->onGoing = [this] {
        link_->view = nullptr;
        link_->items.clear();
    };
    for (const ComPtr<CNode>& n : nodes_->elements()) n->Update();
    QObject::connect(view, &QTreeWidget::currentItemChanged, view,
                     [this](QTreeWidgetItem* current) { selectionChanged(current); });
    return view;
}

void CIETreeView::selectionChanged(QTreeWidgetItem* item)
{
    if (!item || !link_->view) return;
    // The node whose item it is; a node no longer in the collection answers nothing.
    for (const auto& [id, it] : link_->items) {
        if (it != item) continue;
        for (const ComPtr<CNode>& n : nodes_->elements()) {
            if (n->item() != id) continue;
            ComPtr<IDispatch> d;
            n->QueryInterface(IID_IDispatch, d.putVoid());
            fire(uuidof<_IIETreeViewEvents>(), dispid::TvNodeClick, {Variant(d.get())});
            return;
        }
        return;
    }
}

bool CIETreeView::translateKey(const QKeyEvent& event) { return handleControlKey(event, eventOK_.get()); }

HRESULT CIETreeView::put_EventOK(const Variant& newVal) { return storeEventOK(newVal, eventOK_); }

HRESULT CIETreeView::get_SelectedItem(INode**) { return S_OK; }

HRESULT CIETreeView::get_Nodes(INodes** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!nodes_) return S_FALSE;
    return nodes_->QueryInterface(uuidof<INodes>(), reinterpret_cast<void**>(pVal));
}

HRESULT CIETreeView::get_Enabled(LONG* pVal) { return zv::copyOut(enabled_, pVal); }

HRESULT CIETreeView::put_Enabled(LONG newVal)
{
    enabled_ = newVal;
    if (QTreeWidget* view = link_->view) view->setEnabled(newVal != 0);
    return S_OK;
}

}  // namespace zv::shellobjects
