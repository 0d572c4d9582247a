#include "explorerctrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTreeWidget>

namespace zv::explorer {

// The control's window: the hidden tab strip and the tree filling it.
class ExplorerWidget : public QWidget {
public:
    ExplorerWidget(CZVProjectExplorerCtrl* ctrl, QWidget* parent) : QWidget(parent), ctrl_(ctrl) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        if (QTreeWidget* tree = ctrl_->tree_->widget()) tree->setGeometry(0, 0, e->size().width(), e->size().height());
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QTreeWidget* tree = ctrl_->tree_->widget();
        if (!tree || !tree->isVisible()) return;
        const QPoint at = tree->viewport()->mapFromGlobal(e->globalPos());
        QTreeWidgetItem* node = tree->itemAt(at);
        if (!node) return;
        tree->setCurrentItem(node);
        ctrl_->tree_->showContextMenu(node, e->globalPos());
    }

private:
    CZVProjectExplorerCtrl* ctrl_;
};

CZVProjectExplorerCtrl::CZVProjectExplorerCtrl() : tree_(std::make_unique<CTreeCtrlEx>())
{
    tree_->loadProject = [this](const QString& folder) {
        BOOL ignored = FALSE;
        LoadProject(Bstr(folder.toStdU16String()), &ignored);
    };
}

void CZVProjectExplorerCtrl::finalRelease()
{
    DestroyControlWindow();
    tree_.reset();
}

HRESULT CZVProjectExplorerCtrl::DestroyControlWindow()
{
    // The tree detaches with its window; the nodes release their objects first.
    if (tree_) {
        tree_->clear();
        tree_->detach();
    }
    return ControlWindowImpl::DestroyControlWindow();
}

QWidget* CZVProjectExplorerCtrl::createControlWidget(QWidget* parent)
{
    auto* w = new ExplorerWidget(this, parent);
    w->setObjectName(QStringLiteral("projectExplorer"));
    tabs_ = new CTabsCtrlEx(w);
    tabs_->onSelected = [this](int index) { onTabChanged(index); };
    if (QTreeWidget* tree = tree_->widget()) {
        tree->setParent(w);
        tree->show();
    }
    tabs_->addTab(QStringLiteral("Objects"));
    tabs_->select(0);
    tabs_->hide();
    return w;
}

bool CZVProjectExplorerCtrl::translateKey(const QKeyEvent& event)
{
    QTreeWidget* tree = tree_ ? tree_->widget() : nullptr;
    if (!tree || event.type() != QEvent::KeyPress || (event.modifiers() & ~Qt::KeypadModifier)) return false;
    // While a label is edited the editor has the focus and keeps its keys.
    QWidget* focus = QApplication::focusWidget();
    if (focus != tree && focus != tree->viewport()) return false;
    if (event.key() == Qt::Key_Delete) {
        tree_->runCommand(ID_DELETE_KEY);
        return true;
    }
    if (event.key() == Qt::Key_F2) {
        tree_->beginLabelEdit(tree->currentItem());
        return true;
    }
    return false;
}

void CZVProjectExplorerCtrl::onTabChanged(int index)
{
    tab_ = index;
    if (QTreeWidget* tree = tree_->widget()) tree->setVisible(index == 0);
}

HRESULT CZVProjectExplorerCtrl::SetZorvane(IUnknown* pZorvane)
{
    if (pZorvane) tree_->attach(pZorvane);
    return S_OK;
}

HRESULT CZVProjectExplorerCtrl::LoadProject(const Bstr& strPath, BOOL* pResult)
{
    if (pResult) *pResult = TRUE;
    QString folder = QString::fromStdU16String(strPath.str());
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    tree_->load(folder);
    return S_OK;
}

}  // namespace zv::explorer
