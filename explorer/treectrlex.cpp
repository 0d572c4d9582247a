/*
 * Builds and keeps up a Qt tree of an engine project reached over COM. The tree has a project root
 * with Common Files, Pages (a mirror of the folders and .zvp page files under the project folder)
 * and Connections. attach reads the application's project, options, translations, pages and
 * properties window and connects three event sinks. load then fills the tree, and onExpanded later
 * fills folders, pages and components lazily by replacing placeholder children. Each node carries
 * its kind and a numeric id in item data roles: items_ maps ids to nodes and bindings_ maps ids to
 * engine objects, so code that may have removed nodes looks them up again by id. Engine events
 * add, rename, remove, reload or select nodes, and every node removal in this code goes through
 * deleteNode.
 */
#include "treectrlex.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include "platform/logclient/logclient.h"
#include "treeview.h"
#include "platform/com/qtbstr.h"

namespace zv::explorer {

namespace {

// kindOf reads the kind back from this role; ids in the next role are the keys of items_ and of
// the bindings.
constexpr int kKindRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
// Stored with its leading dot and its case as on disk, e.g. ".ZVP" for "a.ZVP", so pageFilePath
// rebuilds the real file name.
constexpr int kExtensionRole = Qt::UserRole + 2;  // a page node's file extension as on disk
// The file of a page node shown away from its folder (a new page whose folder node is not
// in the tree): its path cannot come from its place in the tree.
constexpr int kFileRole = Qt::UserRole + 3;

using zv::bstr;
using zv::qstr;

// Event arguments may arrive as by-reference variants; this follows the references to the value
// itself.
Variant deref(const Variant& v)
{
    Variant r = v;
    // At most four dereferences: a value still by reference after that is returned as it is.
    for (int guard = 0; r.isByRef() && guard < 4; ++guard) r = r.dereferenced();
    return r;
}

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    // Qt stacks override cursors and each restore removes one, so nested WaitCursor scopes stay
    // balanced.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The entries of a folder that the tree shows: no dot names, sorted without regard to case.
QStringList listFolder(const QString& folder, bool subfolders)
{
    QDir dir(folder);
    if (!dir.exists()) return {};
    // NoSort because the names are sorted below; subfolders omit "." and "..", otherwise only
    // files are listed.
    QStringList names = dir.entryList(subfolders ? (QDir::Dirs | QDir::NoDotAndDotDot) : QDir::Files, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return n.startsWith('.'); }),
                names.end());
    // Case is ignored, so "b.zvp" follows "A.zvp"; names differing only in case have no fixed
    // order, as std::sort is not stable.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

}  // namespace

// Returns void so that callers can write "return traceCode(n);" to log a code and leave in one
// step.
void traceCode(int code) { zv::logTrace2(0, kModule, code); }

// Without the application object view_ stays null; clear, load and nodeByLabels check for that.
CTreeCtrlEx::CTreeCtrlEx()
{
    // Widgets need the application object; a client without one still gets a working
    // COM object, whose tree stays empty.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) view_ = new TreeView(this);
}

CTreeCtrlEx::~CTreeCtrlEx()
{
    // Disconnects the sinks first, as their handlers capture this and would otherwise reach a
    // control being destroyed.
    detach();
    if (view_) {
        // Nodes go first, so that no binding outlives its node.
        clear();
        delete view_.data();
    }
}

QTreeWidget* CTreeCtrlEx::widget() const { return view_; }

// A null node reads as kNodeNone.
int CTreeCtrlEx::kindOf(const QTreeWidgetItem* node) { return node ? node->data(0, kKindRole).toInt() : kNodeNone; }

quint64 CTreeCtrlEx::idOf(const QTreeWidgetItem* node) const { return node ? node->data(0, kIdRole).toULongLong() : 0; }

// Null once the id has left items_, which is how callers find out that a node was deleted in the
// meantime.
QTreeWidgetItem* CTreeCtrlEx::byId(quint64 id) const
{
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

// --- attaching ------------------------------------------------------------------

void CTreeCtrlEx::attach(IUnknown* zorvane)
{
    ComPtr<IZVApplication> app;
    // The query comes before detach, so an object that is not the application leaves the current
    // attachment as it was.
    if (FAILED(zorvane->QueryInterface(uuidof<IZVApplication>(), app.putVoid())) || !app) return traceCode(29);
    detach();
    app_ = app;
    // A member that fails raises an error (code 35); one that answers no object is missing.
    if (FAILED(app_->get_Project(project_.put()))) return reportComError(35);
    // Codes 30 to 33 mark a missing object. A failure partway leaves the members read so far set,
    // with no sink connected.
    if (!project_) return traceCode(30);
    ComPtr<IDispatch> options;
    if (FAILED(app_->get_Options(options.put()))) return reportComError(35);
    if (!options || FAILED(options->QueryInterface(uuidof<IOptionsData>(), options_.putVoid())) || !options_)
        return traceCode(31);
    ComPtr<IDispatch> translations;
    if (FAILED(app_->get_Translations(translations.put()))) return reportComError(35);
    if (!translations || FAILED(translations->QueryInterface(uuidof<IZVTranslations>(), translations_.putVoid())) ||
        !translations_)
        return traceCode(32);
    if (FAILED(project_->get_Pages(pages_.put()))) return reportComError(35);
    if (!pages_) return traceCode(33);
    // A null properties window is accepted here; its sink is simply not connected below.
    if (FAILED(app_->get_PropertiesWindow(propertiesWindow_.put()))) return reportComError(35);

    // ObjectStateChanged and OnPageClose answer TRUE, whatever happened in the handler.
    namespace d = zv::om::dispid;
    HRESULT hr = projectSink_.connectAnswering(
        project_.get(), uuidof<_IZorvaneEvents>(), [this](DISPID id, std::vector<Variant>& a, Variant& result) {
            if (id == d::ObjectStateChanged) {
                result = Variant(true);
                // The new state is the second argument.
                if (a.size() >= 2) onStateChanged(deref(a[1]).toInt());
            } else if (id == d::ZVObjectChanged && a.size() >= 3) {
                onObjectChanged(deref(a[0]).pdispVal(), deref(a[1]).pdispVal(), deref(a[2]).toInt());
            }
            return S_OK;
        });
    // The sinks are connected in turn; the first failure stops the rest, leaves those already
    // connected in place and logs code 34.
    if (SUCCEEDED(hr) && propertiesWindow_)
        hr = propertiesSink_.connect(propertiesWindow_.get(), uuidof<_IPropertiesWindowEvents>(),
                                     [this](DISPID id, auto& a) {
                                         if (id == d::ShowProperties && a.size() >= 2)
                                             onShowProperties(deref(a[0]).toInt(), a[1]);
                                         return S_OK;
                                     });
    if (SUCCEEDED(hr))
        hr = pagesSink_.connectAnswering(pages_.get(), uuidof<_IPagesEvents>(),
                                         [this](DISPID id, std::vector<Variant>& a, Variant& result) {
                                             // The answer is set before the argument check, so
                                             // OnPageClose answers TRUE even when it has no
                                             // arguments.
                                             if (id == d::OnPageClose) result = Variant(true);
                                             if (a.empty()) return S_OK;
                                             Variant page = deref(a[0]);
                                             // A page argument that is no dispatch pointer arrives
                                             // as null: onPageNew logs code 21 and onPageClose
                                             // does nothing.
                                             IDispatch* p = page.vt() == VT_DISPATCH ? page.pdispVal() : nullptr;
                                             if (id == d::OnPageNew || id == d::OnPageNewSilent)
                                                 onPageNew(p);
                                             else if (id == d::OnPageClose)
                                                 onPageClose(p);
                                             return S_OK;
                                         });
    if (FAILED(hr)) traceCode(34);
}

// The tree and its bindings are left alone; only the sinks and the engine objects are released.
void CTreeCtrlEx::detach()
{
    projectSink_.disconnect();
    propertiesSink_.disconnect();
    pagesSink_.disconnect();
    connections_ = nullptr;
    options_ = nullptr;
    project_ = nullptr;
    app_ = nullptr;
    translations_ = nullptr;
    pages_ = nullptr;
    propertiesWindow_ = nullptr;
}

// English is used when no translations are attached, the call fails, the text is empty or equals
// the key. For example, "PE_Pages" answered with "PE_Pages" shows "Pages".
QString CTreeCtrlEx::translate(const char* key, const char* english) const
{
    Bstr text;
    if (translations_ && SUCCEEDED(translations_->get_resourceString(Bstr(key), &text)) && !text.isEmpty() &&
        text.toUtf8() != key)
        return qstr(text);
    // A language file without the key answers the key itself: show English instead.
    return QString::fromUtf8(english);
}

// --- nodes and bindings -----------------------------------------------------------

QIcon CTreeCtrlEx::resourceIcon(int id) const
{
    // Maps the icon ids used in this file to Qt standard icons; any other id gives a null icon.
    QStyle* s = QApplication::style();
    switch (id) {
    case 201: return s->standardIcon(QStyle::SP_DriveHDIcon);             // project
    case 202: return s->standardIcon(QStyle::SP_DirIcon);                 // Pages
    case 204: return s->standardIcon(QStyle::SP_DriveNetIcon);            // Connections
    case 205: return s->standardIcon(QStyle::SP_ComputerIcon);            // a connection
    case 210: return s->standardIcon(QStyle::SP_FileIcon);                // a page
    case 212: return s->standardIcon(QStyle::SP_FileDialogDetailedView);  // a component
    case 215: return s->standardIcon(QStyle::SP_FileDialogContentsView);  // common files
    default: return {};
    }
}

QIcon CTreeCtrlEx::iconOfHandle(LONG handle) const
{
    Bstr file;
    // Only S_OK counts: a zero handle, no application, another success code or an empty file name
    // give a null icon, and callers then pick a fallback.
    if (!handle || !app_ || app_->get_IconFile(handle, &file) != S_OK || file.isEmpty()) return {};
    return QIcon(qstr(file));
}

// Every node takes a fresh id from nextId_, so ids are not reused. A null parent makes a top-level
// node, which needs view_.
QTreeWidgetItem* CTreeCtrlEx::insertNode(QTreeWidgetItem* parent, const QString& label, int kind, const QIcon& icon)
{
    auto* node = new QTreeWidgetItem();
    node->setText(0, label);
    node->setData(0, kKindRole, kind);
    const quint64 id = nextId_++;
    node->setData(0, kIdRole, id);
    node->setIcon(0, icon);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    items_[id] = node;
    if (parent)
        parent->addChild(node);
    else
        view_->addTopLevelItem(node);
    return node;
}

// A dummy child gives the node an expand arrow; onExpanded recognises it by the kind of the first
// child and replaces it.
void CTreeCtrlEx::addPlaceholder(QTreeWidgetItem* parent, int kind)
{
    const char* label = kind == kNodePagePlaceholder     ? "ZVPage"
                        : kind == kNodeFolderPlaceholder ? "Folder"
                                                         : "Component";
    insertNode(parent, QString::fromLatin1(label), kind, QIcon());
}

void CTreeCtrlEx::deleteChildren(QTreeWidgetItem* node)
{
    while (node && node->childCount() > 0) deleteNode(node->child(node->childCount() - 1));
}

void CTreeCtrlEx::deleteNode(QTreeWidgetItem* node)
{
    if (!node) return;
    // Counts the removals in progress, nested ones included.
    ++deleting_;
    // Children go first so that each is unbound and erased from items_ before its parent goes.
    deleteChildren(node);
    unbind(node);
    items_.erase(idOf(node));
    // The four root pointers are cleared here, so that none of them is left pointing at a deleted
    // item.
    if (node == project_node_) project_node_ = nullptr;
    if (node == pages_node_) pages_node_ = nullptr;
    if (node == connections_node_) connections_node_ = nullptr;
    if (node == common_node_) common_node_ = nullptr;
    delete node;
    --deleting_;
}

void CTreeCtrlEx::clear()
{
    if (!view_) return;
    while (view_->topLevelItemCount() > 0) deleteNode(view_->topLevelItem(view_->topLevelItemCount() - 1));
}

void CTreeCtrlEx::bind(QTreeWidgetItem* node, IUnknown* object)
{
    // A null node is ignored.
    if (node) bindings_.bind(idOf(node), object);
}

void CTreeCtrlEx::unbind(QTreeWidgetItem* node) { bindings_.unbindNode(idOf(node)); }

IUnknown* CTreeCtrlEx::objectOf(const QTreeWidgetItem* node) const { return bindings_.objectOf(idOf(node)); }

// Goes through the id, so byId answers null when that id is no longer in items_.
QTreeWidgetItem* CTreeCtrlEx::nodeOf(IUnknown* object) const { return byId(bindings_.nodeOf(object)); }

// Follows the labels from the top level, taking the first child whose text matches at each depth,
// e.g. {"Proj", "Pages", "a"}. An empty list or any missing label gives null.
QTreeWidgetItem* CTreeCtrlEx::nodeByLabels(const QStringList& labels) const
{
    QTreeWidgetItem* node = nullptr;
    if (!view_) return nullptr;
    for (const QString& label : labels) {
        QTreeWidgetItem* found = nullptr;
        const int n = node ? node->childCount() : view_->topLevelItemCount();
        for (int i = 0; i < n && !found; ++i) {
            QTreeWidgetItem* c = node ? node->child(i) : view_->topLevelItem(i);
            if (c->text(0) == label) found = c;
        }
        if (!found) return nullptr;
        node = found;
    }
    return node;
}

QString CTreeCtrlEx::nodePath(const QTreeWidgetItem* node) const
{
    // A page shown away from its folder takes its path from the stored file without the extension:
    // "D:/x/new.zvp" with ".zvp" gives "D:/x/new".
    if (node && kindOf(node) == kNodePage && !node->data(0, kFileRole).toString().isEmpty()) {
        const QString file = node->data(0, kFileRole).toString();
        return file.left(file.size() - node->data(0, kExtensionRole).toString().size());
    }
    QStringList parts;
    // Otherwise the labels below Pages or the project node are joined under root_: root_
    // "D:/site/" with folder "docs" and page "a" gives "D:/site/docs/a". The Pages node itself
    // gives root_.
    for (const QTreeWidgetItem* n = node; n && n != pages_node_ && n != project_node_; n = n->parent())
        parts.prepend(n->text(0));
    return root_ + parts.join(QLatin1Char('/'));
}

QString CTreeCtrlEx::pageFilePath(const QTreeWidgetItem* node) const
{
    const QString path = nodePath(node);
    if (kindOf(node) == kNodePage) {
        QString ext = node->data(0, kExtensionRole).toString();
        // Page nodes add their stored extension, or ".zvp" when none is stored.
        return path + (ext.isEmpty() ? QStringLiteral(".zvp") : ext);
    }
    QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // An existing .htm or .html file maps to its .zvp: "D:/s/a.html" gives "D:/s/a.zvp", as the
    // dot is kept and only the suffix is replaced.
    if (info.isFile() && (suffix == QLatin1String("htm") || suffix == QLatin1String("html")))
        return path.left(path.size() - info.suffix().size()) + QStringLiteral("zvp");
    return path;
}

void CTreeCtrlEx::setPageFile(QTreeWidgetItem* node, const QString& file)
{
    // Only nodes that already hold a file are updated; nodes placed by their tree position keep
    // taking their path from it.
    if (!node || node->data(0, kFileRole).toString().isEmpty()) return;
    node->setData(0, kFileRole, file);
}

// node must not be null. A child of the Connections node becomes a connection; any other becomes a
// component.
void CTreeCtrlEx::setEngineNode(QTreeWidgetItem* node, IDispatch* object)
{
    if (node->parent() && node->parent() == connections_node_) {
        node->setData(0, kKindRole, kNodeConnection);
        node->setIcon(0, resourceIcon(205));
        return;
    }
    node->setData(0, kKindRole, kNodeComponent);
    LONG handle = 0;
    // The result is not checked: the handle then stays 0, which gives a null icon and so the
    // fallback.
    if (project_ && object) project_->GetObjectIcon(object, &handle);
    QIcon icon = iconOfHandle(handle);
    node->setIcon(0, icon.isNull() ? resourceIcon(212) : icon);
}

// --- loading ------------------------------------------------------------------------

bool CTreeCtrlEx::load(const QString& folder)
{
    // Needs attach to have found a project, and a view.
    if (!project_ || !view_) return false;
    WaitCursor wait;
    clear();
    root_ = folder;
    Bstr name;
    project_->get_Name(&name);
    bindings_.clear();

    project_node_ = insertNode(nullptr, qstr(name), kNodeProject, resourceIcon(201));
    common_node_ =
        insertNode(project_node_, translate("PE_CommonFiles", "Common Files"), kNodeCommonFiles, resourceIcon(215));
    pages_node_ = insertNode(project_node_, translate("PE_Pages", "Pages"), kNodePages, resourceIcon(202));
    // The Pages node is bound to the project itself, so project events that find this node are
    // redirected to the project node (see renaming and onShowProperties).
    bind(pages_node_, project_.get());
    // With no folder the tree keeps its project, Common Files and Pages nodes, but Pages stays
    // empty and nothing is expanded.
    if (root_.isEmpty()) {
        traceCode(12);
        return false;
    }
    // The site the project publishes is no page folder: the tree leaves it out.
    Bstr publish;
    // Cleared first, so a failing call leaves no folder from an earlier load to be skipped.
    publish_.clear();
    if (SUCCEEDED(project_->get_PublishFolder(&publish))) publish_ = qstr(publish);
    walkFolder(pages_node_, root_);

    connections_ = nullptr;
    // Without the collection the tree has no Connections node, and nothing is expanded or
    // selected.
    if (FAILED(project_->get_Collection(Bstr("Connections"), connections_.put())) || !connections_) {
        traceCode(14);
        return false;
    }
    connections_node_ =
        insertNode(project_node_, translate("PE_Connections", "Connections"), kNodeConnections, resourceIcon(204));
    bind(connections_node_, connections_.get());
    fillConnections();

    project_node_->setExpanded(true);
    pages_node_->setExpanded(true);
    view_->setCurrentItem(project_node_);
    return true;
}

// Subfolders come first, then pages; each node gets a placeholder so that its contents are read
// only when it opens.
void CTreeCtrlEx::walkFolder(QTreeWidgetItem* parent, const QString& folder)
{
    QStyle* s = QApplication::style();
    for (const QString& name : listFolder(folder, true)) {
        // Names starting with "_vit", in any case, are skipped.
        if (name.startsWith(QLatin1String("_vit"), Qt::CaseInsensitive)) continue;
        if (!publish_.isEmpty() && samePath(QDir(folder).filePath(name), publish_)) continue;
        QIcon icon;
        // A closed folder icon for the normal state and an open one when the node is selected.
        icon.addPixmap(s->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
        icon.addPixmap(s->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        QTreeWidgetItem* node = insertNode(parent, name, kNodeFolder, icon);
        addPlaceholder(node, kNodeFolderPlaceholder);
    }
    for (const QString& name : listFolder(folder, false)) {
        // Built from the bare name only to split it: "a.b.ZVP" gives label "a.b" and extension
        // ".ZVP".
        QFileInfo info(name);
        if (info.suffix().compare(QLatin1String("zvp"), Qt::CaseInsensitive) != 0) continue;
        QTreeWidgetItem* node = insertNode(parent, info.completeBaseName(), kNodePage, resourceIcon(210));
        node->setData(0, kExtensionRole, QLatin1Char('.') + info.suffix());
        addPlaceholder(node, kNodePagePlaceholder);
    }
}

void CTreeCtrlEx::fillConnections()
{
    LONG count = 0;
    if (!connections_ || FAILED(connections_->get_Count(&count))) return;
    // The COM collection counts from 1. A failing item read ends the loop, and items that are no
    // objects are skipped.
    for (LONG i = 1; i <= count; ++i) {
        Variant item;
        if (FAILED(connections_->get_Item(Variant(int32_t(i)), &item))) return;
        if (item.vt() != VT_DISPATCH || !item.pdispVal()) continue;
        ComPtr<IZVObject> obj;
        if (FAILED(item.pdispVal()->QueryInterface(uuidof<IZVObject>(), obj.putVoid())) || !obj) continue;
        Bstr name;
        obj->get_Name(&name);
        QTreeWidgetItem* node = insertNode(connections_node_, qstr(name), kNodeConnection, QIcon());
        // The parent is the Connections node, so this makes a connection node with its icon.
        setEngineNode(node, obj.get());
        bind(node, obj.get());
    }
}

// false for a node that is no page. A node already bound is left as it is, and a given page is
// bound directly.
bool CTreeCtrlEx::bindPageNode(QTreeWidgetItem* node, IZVPage* page)
{
    if (kindOf(node) != kNodePage) return false;
    if (objectOf(node)) return true;
    if (page) {
        bind(node, page);
        return true;
    }
    if (!pages_) return false;
    ComPtr<IZVPage> found;
    // Otherwise the engine is asked for the page at the node's file path; a failing call reports
    // error 7, and a call that finds no page answers false.
    HRESULT hr = pages_->ItemByPath(bstr(pageFilePath(node)), found.put());
    if (FAILED(hr)) {
        reportComError(7);
        return false;
    }
    if (!found) return false;
    bind(node, found.get());
    return true;
}

void CTreeCtrlEx::loadComponents(QTreeWidgetItem* node, bool recursive)
{
    // The id is kept so that the node can be looked up again inside the loop.
    const quint64 id = idOf(node);
    deleteChildren(node);
    ComPtr<IZVComponent> owner;
    if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVComponent>(), owner.putVoid());
    if (!owner) return;
    ComPtr<IZVCollection> children;
    LONG count = 0;
    if (FAILED(owner->get_Components(children.put())) || !children || FAILED(children->get_Count(&count)))
        return reportComError(9);
    for (LONG i = 1; i <= count; ++i) {
        Variant item;
        if (FAILED(children->get_Item(Variant(int32_t(i)), &item))) return reportComError(9);
        ComPtr<IZVComponent> child;
        if (item.vt() == VT_DISPATCH && item.pdispVal())
            item.pdispVal()->QueryInterface(uuidof<IZVComponent>(), child.putVoid());
        if (!child) continue;
        Bstr name;
        child->get_Name(&name);
        // Looked up again on each pass; when the node is gone the loop stops instead of using a
        // deleted item.
        QTreeWidgetItem* parent = byId(id);
        if (!parent) return;
        QTreeWidgetItem* c = insertNode(parent, qstr(name), kNodeComponent, QIcon());
        setEngineNode(c, child.get());
        bind(c, child.get());
        ComPtr<IZVCollection> grand;
        LONG n = 0;
        // Only children that have components of their own get a placeholder, or with recursive
        // their full subtree at once.
        if (SUCCEEDED(child->get_Components(grand.put())) && grand && SUCCEEDED(grand->get_Count(&n)) && n > 0) {
            if (recursive)
                loadComponents(c, true);
            else
                addPlaceholder(c, kNodeComponentPlaceholder);
        }
    }
}

// Depth first, comparing with samePath. The continue comes before the descent, so only folder
// nodes are searched, and a collapsed folder holding only its placeholder yields nothing below it.
QTreeWidgetItem* CTreeCtrlEx::findFolderNode(const QString& folder, QTreeWidgetItem* start) const
{
    if (!start) return nullptr;
    for (int i = 0; i < start->childCount(); ++i) {
        QTreeWidgetItem* c = start->child(i);
        if (kindOf(c) != kNodeFolder) continue;
        if (samePath(nodePath(c), folder)) return c;
        if (c->childCount() > 0)
            if (QTreeWidgetItem* found = findFolderNode(folder, c)) return found;
    }
    return nullptr;
}

// --- expansion --------------------------------------------------------------------------

void CTreeCtrlEx::onExpanded(QTreeWidgetItem* node)
{
    const int kind = kindOf(node);
    // A folder reads the disk again every time it opens, throwing away whatever it held.
    if (kind == kNodeFolder) {
        deleteChildren(node);
        walkFolder(node, nodePath(node) + QLatin1Char('/'));
        return;
    }
    if (node->childCount() == 0) return;
    const quint64 id = idOf(node);
    const int first = kindOf(node->child(0));
    // The first expansion of a page binds it to its engine page and loads one level of components.
    if (first == kNodePagePlaceholder) {
        deleteChildren(node);
        if (!bindPageNode(node)) return;
        // bindPageNode succeeded yet left no object: code 10.
        if (!objectOf(node)) return traceCode(10);
        loadComponents(node, false);
    } else if (first == kNodeComponentPlaceholder) {
        loadComponents(node, false);
    }
    // Looked up again, as the loading may have removed the node; a page node then goes through
    // openNode.
    QTreeWidgetItem* again = byId(id);
    if (again && kindOf(again) == kNodePage) openNode(again);
}

void CTreeCtrlEx::onCollapsed(QTreeWidgetItem* node)
{
    if (kindOf(node) != kNodeFolder) return;
    // A collapsed folder forgets its children, so that opening it reads the disk again.
    deleteChildren(node);
    addPlaceholder(node, kNodeFolderPlaceholder);
}

// --- engine events ----------------------------------------------------------------------

void CTreeCtrlEx::onStateChanged(LONG state)
{
    // Open or modified reloads the tree from the project file's folder, with a trailing slash:
    // "D:/site/proj" gives "D:/site/". This happens only when a loadProject handler is set, the
    // path is not empty and the folder exists.
    if (state == zvStateOpen || state == zvStateModified) {
        Bstr path;
        if (!project_ || FAILED(project_->get_Path(&path))) return;
        QFileInfo file(qstr(path));
        const QString folder = file.absolutePath() + QLatin1Char('/');
        if (!qstr(path).isEmpty() && QFileInfo(folder).isDir() && loadProject) loadProject(folder);
    } else if (state == zvStateClosed) {
        clear();
    }
}

void CTreeCtrlEx::onObjectChanged(IDispatch* object, IDispatch* parent, LONG change)
{
    // Both objects are needed; nodes are found through their bindings.
    if (!object || !parent) return;
    switch (change) {
    case zvChangeAdded: {
        QTreeWidgetItem* owner = nodeOf(parent);
        if (!owner) return;
        // Under a page or a component the tree shows components only; the members of their
        // collections (a grid's or a record's fields) are no nodes of it.
        if (const int kind = kindOf(owner); kind == kNodePage || kind == kNodeComponent) {
            ComPtr<IZVComponent> component;
            object->QueryInterface(uuidof<IZVComponent>(), component.putVoid());
            if (!component) return;
        }
        ComPtr<IZVObject> obj;
        object->QueryInterface(uuidof<IZVObject>(), obj.putVoid());
        Bstr name;
        if (obj) obj->get_Name(&name);
        QTreeWidgetItem* node = insertNode(owner, qstr(name), kNodeComponent, QIcon());
        setEngineNode(node, object);
        bind(node, object);
        break;
    }
    case zvChangeRenamed: {
        QTreeWidgetItem* node = nodeOf(object);
        // The Pages node is bound to the project, so a project rename goes to the project node.
        if (node == pages_node_) node = project_node_;
        if (!node) return;
        ComPtr<IZVObject> obj;
        object->QueryInterface(uuidof<IZVObject>(), obj.putVoid());
        Bstr name;
        if (obj && SUCCEEDED(obj->get_Name(&name))) node->setText(0, qstr(name));
        break;
    }
    // deleteNode ignores a null node, so an object without a node is passed over.
    case zvChangeDeleted: deleteNode(nodeOf(object)); break;
    case zvChangeRedefined: {
        QTreeWidgetItem* node = nodeOf(object);
        if (!node) return;
        setEngineNode(node, object);
        // A redefined object gets its kind and icon again and its whole subtree reloaded,
        // placeholders included.
        loadComponents(node, true);
        break;
    }
    default: break;
    }
}

void CTreeCtrlEx::onShowProperties(LONG kind, const Variant& object)
{
    // Only data properties move the selection.
    if (kind != zvPropertiesData) return;
    Variant v = deref(object);
    if (v.isEmpty() || v.isNull()) return;
    IUnknown* obj = v.vt() == VT_DISPATCH  ? static_cast<IUnknown*>(v.pdispVal())
                    : v.vt() == VT_UNKNOWN ? v.punkVal()
                                           : nullptr;
    QTreeWidgetItem* node = nodeOf(obj);
    // The project is bound to the Pages node, so its properties select the project node.
    if (node == pages_node_) node = project_node_;
    if (!node || node == view_->currentItem()) return;
    QTreeWidgetItem* page = nearestPageNode(node);
    // Inside a page the node is selected only when it is that page, or when the page and the
    // node's parent are already open. The tree therefore does not open a collapsed page for it,
    // while nodes outside pages are always selected.
    if (page && !(page == node || (page->isExpanded() && node->parent() && node->parent()->isExpanded()))) return;
    selectNode(node);
}

void CTreeCtrlEx::onPageNew(IDispatch* page)
{
    if (!page) return traceCode(21);
    ComPtr<IZVPage> p;
    page->QueryInterface(uuidof<IZVPage>(), p.putVoid());
    if (!p || !pages_node_) return;
    Bstr name, path;
    p->get_Name(&name);
    p->get_Path(&path);
    QString folder;
    // A page with no path is logged as code 24 and placed under Pages.
    if (path.isEmpty())
        traceCode(24);
    else
        folder = QFileInfo(qstr(path)).absolutePath();
    QTreeWidgetItem* parent = folder.isEmpty() ? nullptr : findFolderNode(folder, pages_node_);
    // Without a folder node for its folder, the page goes directly under Pages.
    if (!parent) parent = pages_node_;
    QTreeWidgetItem* node = insertNode(parent, qstr(name), kNodePage, resourceIcon(210));
    const QString suffix = QFileInfo(qstr(path)).suffix();
    // "new.zvp" gives ".zvp", as does a path with no suffix.
    node->setData(0, kExtensionRole, suffix.isEmpty() ? QStringLiteral(".zvp") : QLatin1Char('.') + suffix);
    // The file is stored only where the tree position gives another path, e.g. a page of
    // "D:/site/docs" placed under Pages because the "docs" node was collapsed.
    if (!path.isEmpty() && !samePath(nodePath(node) + node->data(0, kExtensionRole).toString(), qstr(path)))
        node->setData(0, kFileRole, qstr(path));
    if (!bindPageNode(node, p.get())) return;
    // A collapsed folder reads its files when it opens to show the page: the new node is then the one it read.
    QTreeWidgetItem* shown = reveal(node);
    if (!shown) return;
    // A node read from disk is not bound yet, so it is bound to the new page.
    if (!objectOf(shown)) bindPageNode(shown, p.get());
    selectNode(shown);
}

void CTreeCtrlEx::onPageClose(IDispatch* page)
{
    // Only engine pages are handled.
    ComPtr<IZVPage> p;
    if (page) page->QueryInterface(uuidof<IZVPage>(), p.putVoid());
    if (!p) return;
    QTreeWidgetItem* node = nodeOf(p.get());
    VARIANT_BOOL isNew = VARIANT_FALSE;
    p->get_IsNew(&isNew);
    // A new page leaves the tree entirely; deleteNode ignores a null node.
    if (isNew != VARIANT_FALSE) {
        deleteNode(node);
        return;
    }
    if (!node) return;
    node->setExpanded(false);
    deleteChildren(node);
    unbind(node);
    // A saved page stays as an unbound node with a placeholder, so its next expansion binds it
    // again through its path.
    addPlaceholder(node, kNodePagePlaceholder);
    node->setExpanded(false);
}

// The node itself counts when it is a page; null when no ancestor is one.
QTreeWidgetItem* CTreeCtrlEx::nearestPageNode(QTreeWidgetItem* node) const
{
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        if (kindOf(n) == kNodePage) return n;
    return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::reveal(QTreeWidgetItem* node)
{
    if (!node || !view_) return nullptr;
    struct Step {
        QString label;
        int kind;
    };
    std::vector<Step> steps;
    // Label and kind of each node from the top level down, as expanding may replace the nodes
    // themselves.
    for (QTreeWidgetItem* n = node; n; n = n->parent()) steps.insert(steps.begin(), {n->text(0), kindOf(n)});
    const quint64 id = idOf(node);
    QTreeWidgetItem* at = nullptr;
    for (size_t depth = 0; depth < steps.size(); ++depth) {
        // At the last step the original node is returned if its id still exists.
        if (depth == steps.size() - 1 && byId(id)) return byId(id);
        QTreeWidgetItem* found = nullptr;
        const int n = at ? at->childCount() : view_->topLevelItemCount();
        for (int i = 0; i < n && !found; ++i) {
            QTreeWidgetItem* c = at ? at->child(i) : view_->topLevelItem(i);
            // A match needs the same label and the same kind.
            if (c->text(0) == steps[depth].label && kindOf(c) == steps[depth].kind) found = c;
        }
        if (!found) return nullptr;
        at = found;
        // Collapsed ancestors are opened. As opening a folder can rebuild its children (see
        // onExpanded), the node is looked up again by id. For "docs/new", for example, the disk
        // node "new" found after "docs" reopens is returned.
        if (depth + 1 < steps.size() && !at->isExpanded()) {
            const quint64 atId = idOf(at);
            at->setExpanded(true);
            at = byId(atId);
            if (!at) return nullptr;
        }
    }
    return at;
}

QTreeWidgetItem* CTreeCtrlEx::selectNode(QTreeWidgetItem* node)
{
    // Opens the ancestors first, so that the returned node, possibly a new one, can be scrolled
    // to.
    node = reveal(node);
    if (!node) return nullptr;
    view_->scrollToItem(node);
    view_->setCurrentItem(node);
    return node;
}

// Null when the node is unbound or its object is no page.
ComPtr<IZVPage> CTreeCtrlEx::pageOf(QTreeWidgetItem* node) const
{
    ComPtr<IZVPage> page;
    if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVPage>(), page.putVoid());
    return page;
}

}  // namespace zv::explorer
