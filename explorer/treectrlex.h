#pragma once
// CTreeCtrlEx: the project tree. It holds the engine references and the three
// event sinks, binds nodes to engine objects, reads folders only when their
// node opens, follows the engine's events and runs the commands of its menus.
// The widget (a QTreeWidget) only draws and forwards input; every rule is a
// member here, so that tests drive the tree without a screen.

#include <functional>
#include <unordered_map>
#include <vector>

#include <QIcon>
#include <QPointer>
#include <QString>

#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "platform/com/comptr.h"
#include "platform/com/sink.h"
#include "basemap.h"
#include "treerules.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace zv::explorer {

class TreeView;

inline constexpr const char* kModule = "ProjectExplorer";

// Trace codes of the explorer's log.
void traceCode(int code);

class CTreeCtrlEx {
public:
    CTreeCtrlEx();
    ~CTreeCtrlEx();
    CTreeCtrlEx(const CTreeCtrlEx&) = delete;
    CTreeCtrlEx& operator=(const CTreeCtrlEx&) = delete;

    QTreeWidget* widget() const;
    // Called by the tree's events to load a project folder (the control's LoadProject).
    std::function<void(const QString&)> loadProject;

    // --- attaching ----------------------------------------------------------
    void attach(IUnknown* zorvane);
    void detach();
    bool attached() const { return bool(app_); }

    // --- model ----------------------------------------------------------------
    bool load(const QString& folder);
    void clear();
    void walkFolder(QTreeWidgetItem* parent, const QString& folder);
    bool bindPageNode(QTreeWidgetItem* node, IZVPage* page = nullptr);
    void loadComponents(QTreeWidgetItem* node, bool recursive);
    QTreeWidgetItem* findFolderNode(const QString& folder, QTreeWidgetItem* start) const;

    QString rootFolder() const { return root_; }
    QTreeWidgetItem* projectNode() const { return project_node_; }
    QTreeWidgetItem* pagesNode() const { return pages_node_; }
    QTreeWidgetItem* connectionsNode() const { return connections_node_; }
    QTreeWidgetItem* commonFilesNode() const { return common_node_; }
    static int kindOf(const QTreeWidgetItem* node);
    QString nodePath(const QTreeWidgetItem* node) const;
    QString pageFilePath(const QTreeWidgetItem* node) const;
    // The object bound to a node (no new reference); null when unbound.
    IUnknown* objectOf(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* nodeOf(IUnknown* object) const;
    // Finds a node by its labels from the root ("Demo", "Pages", "Products", "List").
    QTreeWidgetItem* nodeByLabels(const QStringList& labels) const;

    // --- engine events ------------------------------------------------------
    void onStateChanged(LONG state);
    void onObjectChanged(IDispatch* object, IDispatch* parent, LONG change);
    void onShowProperties(LONG kind, const Variant& object);
    void onPageNew(IDispatch* page);
    void onPageClose(IDispatch* page);

    // --- expansion and selection ----------------------------------------------
    void onExpanded(QTreeWidgetItem* node);
    void onCollapsed(QTreeWidgetItem* node);
    void onSelectionChanged();
    // Double-click on a node; answers whether the tree's own expansion may happen.
    bool onDoubleClick(QTreeWidgetItem* node);

    // --- menus and commands -----------------------------------------------------
    struct Menu {
        MenuKind kind = kMenuDefault;
        std::vector<MenuEntry> entries;
        std::vector<std::pair<QString, QString>> changeTo;  // caption and type name
        bool shown = false;                                 // false: no menu for this node now
    };
    Menu menuFor(QTreeWidgetItem* node);
    void showContextMenu(QTreeWidgetItem* node, const QPoint& global);
    void runCommand(int id);
    void changeType(const QString& typeName);
    QString translate(const char* key, const char* english) const;

    // --- editing --------------------------------------------------------------
    // Starts editing a node's label; false when the node refuses it.
    bool beginLabelEdit(QTreeWidgetItem* node);
    // The end of an edit with the typed text (cancelled edits never come here).
    void endLabelEdit(QTreeWidgetItem* node, const QString& text);
    void deleteSelected();
    // A name that no rename may take: the box says so and the label stays.
    void refuseName();
    void newFolder(QTreeWidgetItem* parent, const QString& folder);

    // --- dragging ---------------------------------------------------------------
    // The drag guard: off after a label edit, so that the next drag attempt starts nothing.
    bool takeDragGuard();
    // Drops a page node onto a target node.
    void dropPage(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    static bool isAncestor(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* node);

private:
    friend class TreeView;

    QTreeWidgetItem* insertNode(QTreeWidgetItem* parent, const QString& label, int kind, const QIcon& icon);
    void addPlaceholder(QTreeWidgetItem* parent, int kind);
    void deleteNode(QTreeWidgetItem* node);
    void deleteChildren(QTreeWidgetItem* node);
    void bind(QTreeWidgetItem* node, IUnknown* object);
    void unbind(QTreeWidgetItem* node);
    void setEngineNode(QTreeWidgetItem* node, IDispatch* object);
    // Follows a renamed file for a page node shown away from its folder.
    void setPageFile(QTreeWidgetItem* node, const QString& file);
    void fillConnections();
    QTreeWidgetItem* byId(quint64 id) const;
    quint64 idOf(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* nearestPageNode(QTreeWidgetItem* node) const;
    // Opens the collapsed ancestors of a node, top down, and answers the node again:
    // opening a folder reads it anew and replaces its children, so the answer may be
    // another node with the same label and kind (null when the folder no longer has it).
    QTreeWidgetItem* reveal(QTreeWidgetItem* node);
    // Selects a node without letting the view open an ancestor under the selection.
    QTreeWidgetItem* selectNode(QTreeWidgetItem* node);
    ComPtr<IZVPage> pageOf(QTreeWidgetItem* node) const;

    void showNode(bool open, bool showPane);
    void showProperties(bool showPane, QTreeWidgetItem* node);
    void openNode(QTreeWidgetItem* node);
    void generate(QTreeWidgetItem* node);
    void publish(int id, QTreeWidgetItem* node);
    void showDialog(const char* page, bool withLabel, QTreeWidgetItem* node);
    void refreshConnection(QTreeWidgetItem* node);
    void closePage(QTreeWidgetItem* node);
    void externalEditor(QTreeWidgetItem* node, bool ask);
    void newPage(const QString& folder);
    void copyOrCut(QTreeWidgetItem* node, bool cut);
    void movePage(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    QTreeWidgetItem* copySubtree(QTreeWidgetItem* node, QTreeWidgetItem* parent);
    QString componentsFolder();
    // The COM error report: the engine's text, else the error's own, else the code.
    void reportComError(int code);

    QIcon resourceIcon(int id) const;
    QIcon iconOfHandle(LONG handle) const;

    ComPtr<IZVApplication> app_;
    ComPtr<IZVProject> project_;
    ComPtr<IOptionsData> options_;
    ComPtr<IZVTranslations> translations_;
    ComPtr<IZVPages> pages_;
    ComPtr<IZVPropertiesWindow> propertiesWindow_;
    ComPtr<IZVCollection> connections_;
    EventConnection projectSink_;
    EventConnection propertiesSink_;
    EventConnection pagesSink_;

    QPointer<TreeView> view_;
    QString root_;
    QString publish_;  // the project's publish folder, kept out of the tree
    QTreeWidgetItem* project_node_ = nullptr;
    QTreeWidgetItem* pages_node_ = nullptr;
    QTreeWidgetItem* connections_node_ = nullptr;
    QTreeWidgetItem* common_node_ = nullptr;

    ZVBaseMap bindings_;
    std::unordered_map<quint64, QTreeWidgetItem*> items_;
    quint64 nextId_ = 1;

    std::vector<QString> changeToTypes_;
    // Deleting nodes moves the selection: no properties are shown for the nodes it passes.
    int deleting_ = 0;
    bool dragGuard_ = true;
};

}  // namespace zv::explorer
