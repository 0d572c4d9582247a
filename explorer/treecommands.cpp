// The project tree's menus and the commands they send.

#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>

#include "common/tamsinhtmldialog.h"
#include "common/zvdb.h"
#include "common/zvschema.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"
#include "platform/logclient/errorreport.h"
#include "platform/ui/activation.h"
#include "platform/ui/messagebox.h"
#include "treectrlex.h"
#include "treeview.h"
#include "platform/com/qtbstr.h"

namespace zv::explorer {

namespace {

using zv::bstr;
using zv::qstr;

constexpr const char* kAppTitle = "Zorvane Studio";

// The Copy and Cut pictures of the component menu: two sheets, and scissors.
QIcon editPicture(int icon)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x40, 0x40, 0x40));
    if (icon == kIconCopy) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
    } else {
        p.drawLine(QPointF(4, 9), QPointF(11, 1));
        p.drawLine(QPointF(12, 9), QPointF(5, 1));
        p.setBrush(QColor(0x2F, 0x5F, 0xC0));
        p.drawEllipse(QRectF(1.5, 9.5, 5, 5));
        p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
    }
    return QIcon(picture);
}

bool projectOpen(LONG state) { return state == 2 || state == 3 || state == 10 || state == 11; }

}  // namespace

void CTreeCtrlEx::reportComError(int code)
{
    zv::reportEngineError(app_.get(), zv::threadErrorText, [code] { traceCode(code); });
}

// --- menus ------------------------------------------------------------------------

CTreeCtrlEx::Menu CTreeCtrlEx::menuFor(QTreeWidgetItem* node)
{
    Menu menu;
    if (!node || !app_ || !project_ || !pages_) return menu;
    LONG state = 0;
    if (FAILED(project_->get_State(&state))) {
        traceCode(68);
        return menu;
    }
    if (!projectOpen(state)) return menu;
    const quint64 id = idOf(node);
    const int kind = kindOf(node);
    if (kind == kNodePage && !bindPageNode(node)) return menu;
    node = byId(id);
    if (!node) return menu;

    bool pageFile = false;
    if (kind == kNodeNone || kind == kNodePagePlaceholder || kind == kNodeFolderPlaceholder ||
        kind == kNodeComponentPlaceholder) {
        const QString path = nodePath(node);
        for (const char* ext : {".htm", ".html", ".zvp"})
            if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive) && QFileInfo(path).isFile()) pageFile = true;
    }
    menu.kind = menuKindFor(kind, pageFile);
    changeToTypes_.clear();
    MenuState s;
    if (menu.kind == kMenuPage) {
        LONG mode = 0;
        if (ComPtr<IZVPage> page = pageOf(node); page && SUCCEEDED(page->get_Mode(&mode))) s.pageShown = mode != 0;
    } else if (menu.kind == kMenuCommonFiles) {
        VARIANT_BOOL open = VARIANT_FALSE;
        project_->get_CommonFilesOpen(&open);
        s.commonFilesOpen = open != VARIANT_FALSE;
    } else if (menu.kind == kMenuComponent) {
        ComPtr<IZVComponent> component;
        if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVComponent>(), component.putVoid());
        ComPtr<IDispatch> schema;
        ComPtr<ISchemaComponent> definition;
        if (component && component->get_Schema(schema.put()) == S_OK && schema)
            schema->QueryInterface(uuidof<ISchemaComponent>(), definition.putVoid());
        if (definition) {
            Bstr dialog;
            s.editDialog = SUCCEEDED(definition->get_editDialog(&dialog)) && !dialog.isEmpty();
            ComPtr<ISchemaElements> list;
            LONG count = 0;
            if (SUCCEEDED(definition->get_compatibilityList(list.put())) && list &&
                SUCCEEDED(list->get_Count(&count))) {
                for (LONG i = 1; i <= count; ++i) {
                    Variant item;
                    if (FAILED(list->get_Item(i, &item))) break;
                    const QString type = QString::fromStdU16String(item.toString());
                    if (type.isEmpty()) continue;
                    QString caption = type;
                    ComPtr<IDispatch> typeSchema;
                    ComPtr<ISchemaObject> typeObject;
                    if (project_->GetComponentSchema(bstr(type), typeSchema.put()) == S_OK && typeSchema &&
                        SUCCEEDED(typeSchema->QueryInterface(uuidof<ISchemaObject>(), typeObject.putVoid()))) {
                        Bstr text;
                        if (SUCCEEDED(typeObject->get_Caption(&text)) && !text.isEmpty()) caption = qstr(text);
                    }
                    menu.changeTo.emplace_back(caption, type);
                    changeToTypes_.push_back(type);
                }
            }
            s.changeTo = !menu.changeTo.empty();
        }
    }
    menu.entries = menuEntries(menu.kind, s);
    menu.shown = true;
    return menu;
}

void CTreeCtrlEx::showContextMenu(QTreeWidgetItem* node, const QPoint& global)
{
    Menu m = menuFor(node);
    if (!m.shown) return;
    QMenu menu(view_);
    QStyle* style = view_->style();
    auto iconOf = [&](int icon) -> QIcon {
        switch (icon) {
        case kIconOpen: return style->standardIcon(QStyle::SP_DialogOpenButton);
        case kIconDelete: return style->standardIcon(QStyle::SP_TrashIcon);
        case kIconSettings: return style->standardIcon(QStyle::SP_FileDialogInfoView);
        case kIconPublishProject:
        case kIconPublishPage: return style->standardIcon(QStyle::SP_ArrowUp);
        case kIconProperties: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
        case kIconCut:
        case kIconCopy: return editPicture(icon);
        default: return {};
        }
    };
    for (const MenuEntry& e : m.entries) {
        if (e.id == 0) {
            menu.addSeparator();
        } else if (e.id == -1) {
            QMenu* sub = menu.addMenu(translate(e.key, e.english));
            int n = 0;
            for (const auto& [caption, type] : m.changeTo) {
                LONG handle = 0;
                project_->GetComponentIcon(bstr(type), &handle);
                QAction* a = sub->addAction(iconOfHandle(handle), caption);
                // The type travels with the entry, so that any number of entries works.
                a->setData(QStringList{QString::number(ID_CHANGE_TO_FIRST + n++), type});
            }
        } else {
            QAction* a = menu.addAction(iconOf(e.icon), translate(e.key, e.english));
            a->setData(e.id);
        }
    }
    QAction* chosen = menu.exec(global);
    if (!chosen) return;
    if (chosen->data().typeId() == QMetaType::QStringList)
        changeType(chosen->data().toStringList().value(1));
    else
        runCommand(chosen->data().toInt());
}

// --- commands -----------------------------------------------------------------------

void CTreeCtrlEx::runCommand(int id)
{
    QTreeWidgetItem* node = view_ ? view_->currentItem() : nullptr;
    // A tree whose attaching stopped half-way runs no command.
    if (!app_ || !project_ || !pages_) return;
    if (isDeleteCommand(id)) return deleteSelected();
    if (isRenameCommand(id)) {
        beginLabelEdit(node);
        return;
    }
    switch (id) {
    case ID_GENERATE: return generate(node);
    case ID_PROPERTIES: return showProperties(true, node);
    case ID_PAGE_OPEN:
    case ID_DEFAULT_OPEN: return openNode(node);
    case ID_NEWPAGE_ROOT:
    case ID_PAGES_NEWPAGE: return newPage(QString());
    case ID_FOLDER_NEWPAGE:
        if (kindOf(node) == kNodeFolder) newPage(nodePath(node) + QLatin1Char('/'));
        return;
    case ID_COMMON_OPEN: project_->OpenCommonFiles(); return;
    case ID_COMMON_CLOSE: project_->CloseCommonFiles(); return;
    case ID_COMMON_GENERATE:
        if (FAILED(project_->generate())) reportComError(16);
        return;
    case ID_COMMON_PUBLISH: {
        Bstr address;
        if (app_) app_->PublishCommonFiles(&address);
        return;
    }
    case ID_DEFAULT_REFRESH: return;
    case ID_PROJECT_REFRESH:
        if (!root_.isEmpty()) load(root_);
        return;
    case ID_CONNECTION_REFRESH: return refreshConnection(node);
    case ID_PAGES_NEWFOLDER: return newFolder(pages_node_, root_);
    case ID_FOLDER_NEWFOLDER:
        if (kindOf(node) == kNodeFolder) newFolder(node, nodePath(node));
        return;
    case ID_FOLDER_REFRESH:
        if (kindOf(node) == kNodeFolder) {
            deleteChildren(node);
            walkFolder(node, nodePath(node) + QLatin1Char('/'));
        }
        return;
    case ID_CONNECTION_EDIT: return showDialog("/Dialogs/Connections/AddConnection.html", true, node);
    case ID_NEW_CONNECTION: return showDialog("/Dialogs/Connections/AddConnection.html", false, node);
    case ID_PROJECT_SETTINGS: return showDialog("/Dialogs/Project/project.html", false, node);
    case ID_CHANGE_THEME: return showDialog("/Dialogs/Project/ChangeTheme.html", false, node);
    case ID_PAGE_PUBLISH:
    case ID_PROJECT_PUBLISH: return publish(id, node);
    case ID_PAGE_CLOSE: return closePage(node);
    case ID_PAGE_EDIT: return externalEditor(node, true);
    case ID_COPY: return copyOrCut(node, false);
    case ID_CUT: return copyOrCut(node, true);
    case ID_EDIT_DIALOG: {
        ComPtr<IZVComponent> component;
        if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVComponent>(), component.putVoid());
        if (component && app_ && FAILED(app_->EditComponent(component.get()))) reportComError(97);
        return;
    }
    default:
        // The Change to entries of the last menu built.
        if (id >= ID_CHANGE_TO_FIRST && id < ID_CHANGE_TO_FIRST + int(changeToTypes_.size()))
            changeType(changeToTypes_[size_t(id - ID_CHANGE_TO_FIRST)]);
        return;
    }
}

void CTreeCtrlEx::changeType(const QString& typeName)
{
    QTreeWidgetItem* node = view_ ? view_->currentItem() : nullptr;
    ComPtr<IZVComponent> component;
    if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVComponent>(), component.putVoid());
    if (component && FAILED(component->ChangeType(bstr(typeName)))) reportComError(37);
}

void CTreeCtrlEx::newPage(const QString& folder)
{
    ComPtr<IZVPage> page;
    if (app_ && FAILED(app_->NewPage(bstr(folder), page.put()))) reportComError(62);
}

void CTreeCtrlEx::onSelectionChanged()
{
    if (deleting_ == 0) showNode(false, false);
}

bool CTreeCtrlEx::onDoubleClick(QTreeWidgetItem* node)
{
    bool expand = true;
    if (kindOf(node) == kNodePage) {
        LONG mode = 0;
        if (bindPageNode(node)) {
            if (ComPtr<IZVPage> page = pageOf(node); page && SUCCEEDED(page->get_Mode(&mode)) && mode == 0)
                expand = false;
        }
    }
    const quint64 id = idOf(node);
    if (kindOf(node) == kNodeConnection)
        showDialog("/Dialogs/Connections/AddConnection.html", true, node);
    else
        showNode(true, true);
    return expand && byId(id) != nullptr;
}

void CTreeCtrlEx::showNode(bool open, bool showPane)
{
    QTreeWidgetItem* node = view_ ? view_->currentItem() : nullptr;
    if (!node || !project_) return;
    const quint64 id = idOf(node);
    // Bringing a shown page forward on a selection activates the page view; the keys
    // stay with the tree, where F2 and Delete act on the selected node.
    const bool keepFocus = !open && view_->hasFocus();
    if (node == common_node_) {
        if (open) project_->OpenCommonFiles();
    } else if (QTreeWidgetItem* page = nearestPageNode(node); page && bindPageNode(page)) {
        LONG mode = 0;
        ComPtr<IZVPage> p = pageOf(page);
        const bool shown = page == node && p && SUCCEEDED(p->get_Mode(&mode)) && mode != 0;
        if (open || shown) openNode(page);
        if (keepFocus && view_) {
            if (!view_->hasFocus()) view_->setFocus(Qt::OtherFocusReason);
            // Floating off the frame in a window of its own, the tree keeps that window active
            // against the page view's request for the frame; one that is not active (a box of the
            // program just closed, another program activated) is not activated here.
            QWidget* window = view_->window();
            if (shown && window->windowType() == Qt::Tool && window->isActiveWindow() &&
                !zv::ui::anotherProgramActive())
                window->activateWindow();
        }
    }
    if (QTreeWidgetItem* again = byId(id)) showProperties(showPane, again);
}

void CTreeCtrlEx::showProperties(bool showPane, QTreeWidgetItem* node)
{
    if (!node || !app_) return;
    ComPtr<IZVPropertiesWindow> window;
    if (FAILED(app_->get_PropertiesWindow(window.put())) || !window) return traceCode(20);
    const LONG focus = view_ && view_->hasFocus() ? -1 : 0;
    if (node == common_node_ || node == pages_node_ || node == connections_node_) {
        window->Show(showPane ? -1 : 0);
        window->ShowProperties(zvPropertiesData, Variant(), focus);
        return;
    }
    IUnknown* object = objectOf(node == project_node_ ? pages_node_ : node);
    ComPtr<IDispatch> disp;
    if (object) object->QueryInterface(IID_IDispatch, disp.putVoid());
    if (!disp) return;
    window->Show(showPane ? -1 : 0);
    window->ShowProperties(zvPropertiesData, Variant(disp.get()), focus);
}

void CTreeCtrlEx::openNode(QTreeWidgetItem* node)
{
    if (kindOf(node) != kNodePage || !bindPageNode(node) || !pages_) return;
    ComPtr<IZVPage> page;
    if (FAILED(pages_->Open(bstr(pageFilePath(node)), page.put()))) traceCode(6);
}

void CTreeCtrlEx::generate(QTreeWidgetItem* node)
{
    if (!node || !app_) return;
    HRESULT hr = S_OK;
    if (node == project_node_) {
        hr = app_->GenerateProject();
    } else {
        ComPtr<IZVPage> page;
        hr = pages_->ItemByPath(bstr(pageFilePath(node)), page.put());
        if (SUCCEEDED(hr) && !page) return traceCode(17);
        if (SUCCEEDED(hr)) hr = page->generate();
    }
    if (FAILED(hr)) reportComError(18);
}

void CTreeCtrlEx::publish(int id, QTreeWidgetItem* node)
{
    Bstr address;
    if (id == ID_PROJECT_PUBLISH) {
        if (FAILED(app_->PublishProject(&address))) reportComError(28);
        return;
    }
    ComPtr<IZVPage> page = pageOf(node);
    if (page && FAILED(app_->PublishPage(page.get(), -1, &address))) reportComError(26);
}

QString CTreeCtrlEx::componentsFolder()
{
    Bstr folder;
    if (options_ && FAILED(options_->get_item(Bstr("paths"), Bstr("components"), &folder))) {
        reportComError(36);
        return {};
    }
    return qstr(folder);
}

void CTreeCtrlEx::showDialog(const char* page, bool withLabel, QTreeWidgetItem* node)
{
    const QString path = componentsFolder() + QString::fromLatin1(page);
    const QString label = node ? node->text(0) : QString();
    ComPtr<ITamsinHTMLDialog> dialog;
    if (FAILED(createInstance("TamsinHTMLDialog.HTMLDialog2", &dialog)) || !dialog) return;
    Variant arg1(static_cast<IDispatch*>(project_.get()));
    Variant arg2(bstr(label));
    Variant result;
    HRESULT hr = dialog->ShowHTMLDialog(bstr(path), &arg1, withLabel ? &arg2 : nullptr, nullptr, &result);
    if (FAILED(hr)) reportComError(withLabel ? 4 : 3);
}

void CTreeCtrlEx::refreshConnection(QTreeWidgetItem* node)
{
    ComPtr<IZVObject> object;
    if (IUnknown* o = objectOf(node)) o->QueryInterface(uuidof<IZVObject>(), object.putVoid());
    if (!object) return;
    HRESULT hr = object->put_Attribute(Bstr("connection"), bstr(node->text(0)));
    ComPtr<IDispatch> connections;
    ComPtr<IConnections> list;
    if (SUCCEEDED(hr)) hr = project_->get_Connections(connections.put());
    if (SUCCEEDED(hr) && connections) connections->QueryInterface(uuidof<IConnections>(), list.putVoid());
    if (SUCCEEDED(hr) && list) {
        ComPtr<IConnection> connection;
        hr = list->Refresh(object.get(), connection.put());
    }
    if (FAILED(hr)) reportComError(141);
}

void CTreeCtrlEx::closePage(QTreeWidgetItem* node)
{
    ComPtr<IZVPage> page = pageOf(node);
    if (!page) return;
    HRESULT hr = app_->QueryClosePage(page.get(), 0);
    if (hr == S_OK) hr = pages_->Close(page.get());
    if (FAILED(hr)) reportComError(38);
}

void CTreeCtrlEx::externalEditor(QTreeWidgetItem* node, bool ask)
{
    if (!node || !options_) return;
    Bstr editor;
    if (FAILED(options_->get_item(Bstr("general"), Bstr("ExternalEditor"), &editor))) return reportComError(137);
    if (editor.isEmpty()) {
        if (!ask) return;
        const int answer = MessageBox(
            GetActiveWindow(),
            translate("PE_NoExternalEditor", "No external HTML editor is set. Do you want to choose one now?")
                .toStdString(),
            kAppTitle, MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES) return;
        const quint64 id = idOf(node);
        showDialog("/Dialogs/Options/Options.html", false, node);
        if (QTreeWidgetItem* again = byId(id)) externalEditor(again, false);
        return;
    }
    QString path = pageFilePath(node);
    QFileInfo info(path);
    if (info.suffix().isEmpty()) return;
    path = path.left(path.size() - info.suffix().size()) + QStringLiteral("html");
    // An argument vector, never a command line: no path can become a command.
    if (!QProcess::startDetached(qstr(editor), {path})) {
        const std::string text = std::string("The program could not be started.") + "\nFile: " + editor.toUtf8();
        MessageBox(GetActiveWindow(), text, kAppTitle, MB_OK | MB_ICONERROR);
    }
}

}  // namespace zv::explorer
