// Renaming, deleting and creating nodes, copying and cutting components, and
// moving pages by dragging them onto a folder.

#include <QApplication>
#include <QFileInfo>

#include "platform/ui/messagebox.h"
#include "treectrlex.h"
#include "treeview.h"
#include "platform/com/qtbstr.h"

namespace zv::explorer {

namespace {

using zv::bstr;
using zv::qstr;

}  // namespace

// The fixed group nodes (Pages, Connections and Common Files) and a null node never enter editing,
// and the caller learns this from the false answer. For any other node, the view's editor opens on
// column 0, and the typed text comes back through endLabelEdit.
bool CTreeCtrlEx::beginLabelEdit(QTreeWidgetItem* node)
{
    const int kind = kindOf(node);
    if (!node || kind == kNodePages || kind == kNodeConnections || kind == kNodeCommonFiles) return false;
    // A page node is bound to its engine page before editing starts, so that endLabelEdit can
    // reach the page through pageOf when the rename arrives.
    if (kind == kNodePage) bindPageNode(node);
    view_->setCurrentItem(node);
    view_->editItem(node, 0);
    return true;
}

void CTreeCtrlEx::endLabelEdit(QTreeWidgetItem* node, const QString& text)
{
    if (!node) return;
    // Every finished edit turns the drag guard off, even when the text is unchanged, so the next
    // takeDragGuard answers false and that drag attempt starts nothing.
    dragGuard_ = false;
    // An unchanged label asks the engine nothing.
    if (text == node->text(0)) return;
    // The id is kept because the engine calls below can replace nodes; byId later finds the node
    // again, or answers null when it is gone.
    const quint64 id = idOf(node);
    const int kind = kindOf(node);
    HRESULT hr = S_OK;
    bool accept = false;
    // A project rename is accepted on any success code. Folder and page renames are accepted only
    // on S_OK, so S_FALSE neither reports an error nor relabels.
    if (kind == kNodeProject) {
        hr = project_ ? project_->put_Name(bstr(text)) : E_FAIL;
        accept = SUCCEEDED(hr);
    } else if (kind == kNodeFolder) {
        const QString path = nodePath(node);
        const QString renamed = renamedPath(path, text, false);
        // renamedPath refuses blank text, ".", "..", and any text with a slash, backslash or NUL.
        // The refusal shows the warning box and leaves the old label in place.
        if (renamed.isEmpty()) return refuseName();
        if (!app_) return;
        hr = app_->RenameFolder(bstr(path), bstr(renamed));
        accept = hr == S_OK;
    } else if (kind == kNodePage) {
        ComPtr<IZVPage> page = pageOf(node);
        if (!page) return traceCode(10);
        // A page name must pass isPageName. renamedPath then keeps the old file's extension, so
        // "/p/Old.htm" with the text "New" becomes "/p/New.htm".
        const QString renamed = isPageName(text) ? renamedPath(pageFilePath(node), text, true) : QString();
        if (renamed.isEmpty()) return refuseName();
        hr = page->Rename(bstr(renamed));
        accept = hr == S_OK;
        // The page node is looked up again by id before its file is updated, because the rename
        // may have replaced it.
        if (accept) setPageFile(byId(id), renamed);
    } else {
        // The engine relabels the node through its change event.
        ComPtr<IZVObject> object;
        if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVObject>(), object.putVoid());
        if (!object) return traceCode(10);
        hr = object->put_Name(bstr(text));
    }
    // A failed call reports through reportComError with code 22. This covers every branch,
    // including the component branch, whose success never relabels here.
    if (FAILED(hr)) return reportComError(22);
    if (accept)
        if (QTreeWidgetItem* again = byId(id)) again->setText(0, text);
}

// The box text and title go through translate, and the English strings are used when no
// translation is found.
void CTreeCtrlEx::refuseName()
{
    MessageBox(GetActiveWindow(), translate("OM_NAME_INVALID", "The name is not valid.").toStdString(),
               translate("OM_ERROR_TITLE", "Error").toStdString(), MB_OK | MB_ICONWARNING);
}

// The project node and the three group nodes cannot be deleted. Folder nodes go to the engine's
// DeleteFolder, and only an S_OK answer removes the node. With no application attached the answer
// is S_FALSE, so the tree stays as it is.
void CTreeCtrlEx::deleteSelected()
{
    QTreeWidgetItem* node = view_ ? view_->currentItem() : nullptr;
    const int kind = kindOf(node);
    if (!node || kind == kNodeProject || kind == kNodePages || kind == kNodeConnections || kind == kNodeCommonFiles)
        return;
    const quint64 id = idOf(node);
    if (kind == kNodeFolder) {
        // A folder the engine keeps stays in the tree.
        const HRESULT hr = app_ ? app_->DeleteFolder(bstr(nodePath(node))) : S_FALSE;
        if (FAILED(hr)) return reportComError(39);
        if (hr == S_OK) deleteNode(byId(id));
        return;
    }
    // A page node is bound first so that objectOf yields its page. The node is then looked up
    // again by id before the object is read.
    if (kind == kNodePage) bindPageNode(node);
    node = byId(id);
    ComPtr<IZVObject> object;
    if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVObject>(), object.putVoid());
    if (!object) return;
    HRESULT hr = object->Delete();
    // A refused delete says why; the node stays.
    if (FAILED(hr)) return reportComError(39);
    // Components leave through the engine's change event.
    if (hr == S_OK && (kind == kNodePage || kind == kNodeConnection)) deleteNode(byId(id));
}

void CTreeCtrlEx::newFolder(QTreeWidgetItem* parent, const QString& folder)
{
    // After each call that can rebuild the tree, the parent is looked up again by its id; if it
    // has gone, the method stops.
    if (!parent || !app_) return;
    const quint64 parentId = idOf(parent);
    // The parent opens before the folder is made: opening it later would read the folder
    // anew and replace the node being named.
    if (!parent->isExpanded()) parent->setExpanded(true);
    parent = byId(parentId);
    if (!parent) return;
    Bstr created;
    // CreateFolder returns the created path. Backslashes are turned into slashes and the last
    // component is taken, so "a\\b\\New\\" gives "New".
    if (FAILED(app_->CreateFolder(bstr(folder), Bstr(""), &created))) return reportComError(25);
    QString name = lastComponent(qstr(created).replace(QLatin1Char('\\'), QLatin1Char('/')));
    name.remove(QLatin1Char('/'));
    parent = byId(parentId);
    if (name.isEmpty() || !parent) return;
    QStyle* s = QApplication::style();
    QIcon icon;
    icon.addPixmap(s->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    icon.addPixmap(s->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    QTreeWidgetItem* node = insertNode(parent, name, kNodeFolder, icon);
    view_->scrollToItem(node);
    // The edit starts on the parent's first folder child with the new name, so the user can name
    // it at once; the typed name then goes through endLabelEdit and RenameFolder.
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name && kindOf(parent->child(i)) == kNodeFolder) {
            beginLabelEdit(parent->child(i));
            break;
        }
    }
}

// Cut is Copy followed by Delete, and Delete runs only after the copy succeeds. A failure reports
// code 140 for a cut and 139 for a copy. The node itself is not removed here.
void CTreeCtrlEx::copyOrCut(QTreeWidgetItem* node, bool cut)
{
    ComPtr<IZVComponent> component;
    if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVComponent>(), component.putVoid());
    if (!component) return;
    HRESULT hr = component->Copy();
    if (SUCCEEDED(hr) && cut) hr = component->Delete();
    if (FAILED(hr)) reportComError(cut ? 140 : 139);
}

// --- dragging ------------------------------------------------------------------------

bool CTreeCtrlEx::takeDragGuard()
{
    // While the guard is on, the answer is true. When it is off, the call turns it back on and
    // answers false once, so exactly one drag after each label edit is refused.
    if (dragGuard_) return true;
    dragGuard_ = true;
    return false;
}

bool CTreeCtrlEx::isAncestor(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* node)
{
    // The walk starts at the node's parent, so a node is never its own ancestor, and a null node
    // gives false.
    for (const QTreeWidgetItem* n = node ? node->parent() : nullptr; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

void CTreeCtrlEx::dropPage(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    // Dropping onto itself, or with either node null, is ignored. Dropping onto one of its own
    // descendants shows an error box.
    if (!dragged || !target || target == dragged) return;
    if (isAncestor(dragged, target)) {
        MessageBox(GetActiveWindow(), "An item can\u2019t be dropped onto one of its children", "",
                   MB_OK | MB_ICONERROR);
        return;
    }
    movePage(dragged, target);
}

void CTreeCtrlEx::movePage(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    QString destination;
    // Only the Pages node (the project root folder) and folder nodes take a page; drops on any
    // other kind of node do nothing.
    if (kindOf(target) == kNodePages)
        destination = root_;
    else if (kindOf(target) == kNodeFolder)
        destination = nodePath(target);
    else
        return;
    // The wait cursor covers only the engine's Move. A page node that cannot be bound yields
    // S_FALSE, which ends the method quietly after the ids are checked.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const quint64 draggedId = idOf(dragged), targetId = idOf(target);
    ComPtr<IZVPage> page;
    if (bindPageNode(dragged)) page = pageOf(byId(draggedId));
    HRESULT hr = page ? page->Move(bstr(destination)) : S_FALSE;
    QApplication::restoreOverrideCursor();
    if (FAILED(hr)) return reportComError(23);
    dragged = byId(draggedId);
    target = byId(targetId);
    if (hr != S_OK || !dragged || !target) return;
    // The Pages node never takes this branch, even when collapsed; it, and any open folder,
    // receive a copy of the dragged subtree instead.
    if (!target->isExpanded() && kindOf(target) == kNodeFolder) {
        // A collapsed folder reads its files when it opens: the moved page is among them.
        const QString label = dragged->text(0);
        deleteNode(dragged);
        target->setExpanded(true);
        target = byId(targetId);
        for (int i = 0; target && i < target->childCount(); ++i) {
            QTreeWidgetItem* c = target->child(i);
            if (kindOf(c) == kNodePage && c->text(0) == label) {
                // The re-read node is bound to the same page object that was moved, so no second
                // engine lookup is needed.
                bindPageNode(c, page.get());
                selectNode(c);
                break;
            }
        }
        return;
    }
    // The copy is made before the original is deleted, because copySubtree moves the bindings over
    // from the old nodes.
    QTreeWidgetItem* copy = copySubtree(dragged, target);
    deleteNode(dragged);
    if (copy) selectNode(copy);
}

QTreeWidgetItem* CTreeCtrlEx::copySubtree(QTreeWidgetItem* node, QTreeWidgetItem* parent)
{
    // The object is read before unbind clears the node's binding, then bound to the copy. Children
    // are copied depth first under the new node, keeping their order.
    ComPtr<IUnknown> object(objectOf(node));
    unbind(node);
    QTreeWidgetItem* copy = insertNode(parent, node->text(0), kindOf(node), node->icon(0));
    // The copy sits under its folder's node: its path comes from its place again.
    copy->setData(0, Qt::UserRole + 2, node->data(0, Qt::UserRole + 2));
    if (object) bind(copy, object.get());
    for (int i = 0; i < node->childCount(); ++i) copySubtree(node->child(i), copy);
    return copy;
}

}  // namespace zv::explorer
