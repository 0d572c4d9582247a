// The project explorer over the engine with a copy of the Demo project: the
// tree the project folder gives, the engine's events, menus, renaming,
// deleting, new folders and pages, dragging pages, and attaching.

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "common/zvoptions.h"
#include "explorerctrl.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "platform/com/sink.h"
#include "platform/testsupport/enginestubs.h"
#include "platform/testsupport/pane/panefixture.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/shownboxes.h"
#include "platform/testsupport/xdisplay.h"
#include "treeview.h"

namespace fs = std::filesystem;

namespace zv::explorer::test {

namespace {

// Focus, drags and message boxes behave as on a desktop only with shown windows.
const bool kShown = zv::test::shownWindows();

QStringList labels(QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
}

// The label editor while one is open (closed editors are hidden until they go).
QLineEdit* openEditor(QTreeWidget* view)
{
    for (QLineEdit* e : view->findChildren<QLineEdit*>())
        if (!e->isHidden()) return e;
    return nullptr;
}

class ExplorerTest : public zv::test::PaneTest {
protected:
    void SetUp() override
    {
        startEngine();
        ctrl = CZVProjectExplorerCtrl::create();
        void* widget = nullptr;
        ASSERT_EQ(ctrl->CreateControlWindow(host.get(), &widget), S_OK);
        // As the shell does: the member by its number, the engine as IUnknown.
        Variant result;
        ASSERT_EQ(zv::disp::tryInvoke(ctrl->dispatchInterface(), 1, DISPATCH_METHOD,
                                      {Variant(static_cast<IUnknown*>(app.get()))}, &result),
                  S_OK);
    }
    void TearDown() override
    {
        if (ctrl) ctrl->DestroyControlWindow();
        ctrl = nullptr;
    }

    CTreeCtrlEx& tree() { return ctrl->tree(); }
    QTreeWidget* view() { return tree().widget(); }
    QTreeWidgetItem* node(const QStringList& path)
    {
        QTreeWidgetItem* n = tree().nodeByLabels(path);
        EXPECT_NE(n, nullptr) << path.join('/').toStdString();
        return n;
    }
    QTreeWidgetItem* pagesChild(const QString& label) { return node({"Demo", "Pages", label}); }
    void select(QTreeWidgetItem* n) { view()->setCurrentItem(n); }
    // The page object the engine keeps for a file, or null.
    ComPtr<IZVPage> enginePage(const fs::path& file)
    {
        ComPtr<IZVPage> page;
        pages->ItemByPath(Bstr(file.string()), page.put());
        return page;
    }

    ComPtr<CZVProjectExplorerCtrl> ctrl;
};

TEST_F(ExplorerTest, ProjectFolderGivesTheTree)
{
    // What the folder holds beside the Demo's own pages.
    // "publish" is where the project publishes its site: no page folder.
    for (const char* dir : {"b", "A", "_vit_data", "_VITcache", ".hidden", "publish"})
        fs::create_directories(folder / dir);
    fs::copy_file(folder / "About.zvp", folder / "Extra.ZVP");
    fs::copy_file(folder / "About.zvp", folder / ".Secret.zvp");
    temp.write("Demo/notes.txt", "text");
    temp.write("Demo/index.html", "<html></html>");
    openDemo();

    EXPECT_EQ(labels(view()->invisibleRootItem()), QStringList{"Demo"});
    EXPECT_EQ(labels(node({"Demo"})), (QStringList{"Common Files", "Pages", "Connections"}));
    EXPECT_EQ(labels(node({"Demo", "Pages"})),
              (QStringList{"A", "b", "Customers", "Products", "About", "Default", "Extra"}));
    EXPECT_EQ(labels(node({"Demo", "Connections"})), QStringList{"DemoDB"});
    struct Kind {
        QStringList path;
        int kind;
    } kinds[] = {
        {{"Demo"}, kNodeProject},
        {{"Demo", "Common Files"}, kNodeCommonFiles},
        {{"Demo", "Pages"}, kNodePages},
        {{"Demo", "Connections"}, kNodeConnections},
        {{"Demo", "Connections", "DemoDB"}, kNodeConnection},
        {{"Demo", "Pages", "Products"}, kNodeFolder},
        {{"Demo", "Pages", "Default"}, kNodePage},
    };
    for (const Kind& k : kinds) EXPECT_EQ(CTreeCtrlEx::kindOf(node(k.path)), k.kind) << k.path.join('/').toStdString();
    EXPECT_EQ(view()->currentItem(), node({"Demo"}));
    EXPECT_EQ(tree().pageFilePath(pagesChild("Extra")).toStdString(), (folder / "Extra.ZVP").string());

    // Closing the project empties the tree.
    ui.pushButton(IDNO);
    ASSERT_EQ(project->Close(), S_OK);
    EXPECT_EQ(view()->topLevelItemCount(), 0);
}

TEST_F(ExplorerTest, FoldersAreReadWhenOpenedAndPagesLoadTheirComponents)
{
    openDemo();
    QTreeWidgetItem* products = pagesChild("Products");
    products->setExpanded(true);
    EXPECT_EQ(labels(products), (QStringList{"Edit", "List"}));
    fs::copy_file(folder / "About.zvp", folder / "Products" / "New.zvp");
    products->setExpanded(false);
    products->setExpanded(true);
    EXPECT_EQ(labels(products), (QStringList{"Edit", "List", "New"}));

    // Refresh reads a folder again; on the project it loads the whole tree anew.
    fs::copy_file(folder / "About.zvp", folder / "Products" / "Newer.zvp");
    select(products);
    tree().runCommand(ID_FOLDER_REFRESH);
    EXPECT_EQ(labels(products), (QStringList{"Edit", "List", "New", "Newer"}));
    fs::copy_file(folder / "About.zvp", folder / "Top.zvp");
    select(node({"Demo"}));
    tree().runCommand(ID_PROJECT_REFRESH);
    EXPECT_EQ(labels(node({"Demo", "Pages"})), (QStringList{"Customers", "Products", "About", "Default", "Top"}));
    products = pagesChild("Products");
    products->setExpanded(true);

    QTreeWidgetItem* list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    ASSERT_EQ(labels(list), QStringList{"Products"});
    QTreeWidgetItem* grid = list->child(0);
    EXPECT_EQ(CTreeCtrlEx::kindOf(grid), kNodeComponent);
    ComPtr<IZVPage> page = enginePage(folder / "Products" / "List.zvp");
    ASSERT_TRUE(page);
    EXPECT_TRUE(IsSameObject(tree().objectOf(list), page.get()));
    LONG mode = 0;
    page->get_Mode(&mode);
    EXPECT_NE(mode, 0) << "expanding a page opens it";
    EXPECT_EQ(CTreeCtrlEx::kindOf(grid->child(0)), kNodeComponentPlaceholder);
    grid->setExpanded(true);
    EXPECT_GT(grid->childCount(), 0);
    host->show();
    screenshot(host.get(), "explorer");
    EXPECT_NE(CTreeCtrlEx::kindOf(grid->child(0)), kNodeComponentPlaceholder);
}

TEST_F(ExplorerTest, PropertiesWindowSelectsTheShownObjectsNode)
{
    openDemo();
    QTreeWidgetItem* list = node({"Demo", "Pages", "Products"});
    list->setExpanded(true);
    list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    QTreeWidgetItem* grid = list->child(0);
    ComPtr<IZVPropertiesWindow> window;
    ASSERT_EQ(app->get_PropertiesWindow(window.put()), S_OK);
    ComPtr<IDispatch> gridObject;
    tree().objectOf(grid)->QueryInterface(IID_IDispatch, gridObject.putVoid());
    ASSERT_TRUE(gridObject);

    select(node({"Demo", "Connections"}));
    list->setExpanded(false);
    window->ShowProperties(1, Variant(gridObject.get()), 0);
    EXPECT_EQ(view()->currentItem(), node({"Demo", "Connections"})) << "hidden inside a collapsed page";
    list->setExpanded(true);
    grid = list->child(0);
    window->ShowProperties(2, Variant(gridObject.get()), 0);
    EXPECT_EQ(view()->currentItem(), node({"Demo", "Connections"})) << "the Format tab selects nothing";
    window->ShowProperties(1, Variant(), 0);
    EXPECT_EQ(view()->currentItem(), node({"Demo", "Connections"}));
    tree().objectOf(grid)->QueryInterface(IID_IDispatch, gridObject.putVoid());
    window->ShowProperties(1, Variant(gridObject.get()), 0);
    EXPECT_EQ(view()->currentItem(), grid);
}

TEST_F(ExplorerTest, MenusFollowTheNodeAndTheEngineState)
{
    openDemo();
    struct Case {
        QStringList path;
        MenuKind kind;
    } cases[] = {
        {{"Demo"}, kMenuProject},
        {{"Demo", "Common Files"}, kMenuCommonFiles},
        {{"Demo", "Pages"}, kMenuPages},
        {{"Demo", "Connections"}, kMenuConnections},
        {{"Demo", "Connections", "DemoDB"}, kMenuConnection},
        {{"Demo", "Pages", "Products"}, kMenuFolder},
        {{"Demo", "Pages", "About"}, kMenuPage},
    };
    for (const Case& c : cases) {
        CTreeCtrlEx::Menu m = tree().menuFor(node(c.path));
        EXPECT_TRUE(m.shown) << c.path.join('/').toStdString();
        EXPECT_EQ(m.kind, c.kind) << c.path.join('/').toStdString();
    }
    auto hasClose = [&] {
        for (const MenuEntry& e : tree().menuFor(pagesChild("About")).entries)
            if (e.id == ID_PAGE_CLOSE) return true;
        return false;
    };
    EXPECT_FALSE(hasClose()) << "a page not shown has no Close";
    ComPtr<IZVPage> about;
    ASSERT_EQ(pages->Open(Bstr((folder / "About.zvp").string()), about.put()), S_OK);
    EXPECT_TRUE(hasClose());
    select(pagesChild("About"));
    tree().runCommand(ID_PAGE_CLOSE);
    LONG mode = -1;
    about->get_Mode(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(hasClose());

    // A grid can become another container: the Change to submenu lists the types.
    pagesChild("Products")->setExpanded(true);
    QTreeWidgetItem* list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    CTreeCtrlEx::Menu component = tree().menuFor(list->child(0));
    EXPECT_EQ(component.kind, kMenuComponent);

    // With no project open, a tree loaded by hand shows no menu.
    ui.pushButton(IDNO);
    ASSERT_EQ(project->Close(), S_OK);
    BOOL loaded = FALSE;
    ctrl->LoadProject(Bstr(folder.string()), &loaded);
    ASSERT_NE(tree().pagesNode(), nullptr);
    EXPECT_FALSE(tree().menuFor(tree().pagesNode()).shown);
}

TEST_F(ExplorerTest, RenamingNodes)
{
    openDemo();
    // A page through the label editor: the file follows and the node takes the name.
    QTreeWidgetItem* page = pagesChild("Default");
    ASSERT_TRUE(tree().beginLabelEdit(page));
    auto* editor = openEditor(view());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Start"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits through a queued call
    EXPECT_TRUE(fs::exists(folder / "Start.zvp")) << lastError();
    EXPECT_FALSE(fs::exists(folder / "Default.zvp"));
    EXPECT_EQ(page->text(0).toStdString(), "Start");

    // Names that would leave the folder reach neither the engine nor the tree.
    for (const char* bad : {"../Evil", "sub/Evil", ".."}) {
        tree().endLabelEdit(page, QString::fromUtf8(bad));
        EXPECT_EQ(page->text(0).toStdString(), "Start") << bad;
    }
    EXPECT_TRUE(fs::exists(folder / "Start.zvp"));
    EXPECT_FALSE(fs::exists(temp.path() / "Evil.zvp"));

    // A folder.
    tree().endLabelEdit(pagesChild("Customers"), QStringLiteral("Clients"));
    EXPECT_TRUE(fs::is_directory(folder / "Clients"));
    EXPECT_FALSE(fs::exists(folder / "Customers"));
    EXPECT_NE(tree().nodeByLabels({"Demo", "Pages", "Clients"}), nullptr);

    // F2 edits the selected node's label, except on the special nodes.
    select(node({"Demo", "Pages"}));
    QTest::keyClick(view(), Qt::Key_F2);
    EXPECT_EQ(openEditor(view()), nullptr);
    select(node({"Demo"}));
    QTest::keyClick(view(), Qt::Key_F2);
    editor = openEditor(view());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The special nodes refuse the edit; the project takes its new name at once.
    EXPECT_FALSE(tree().beginLabelEdit(node({"Demo", "Pages"})));
    EXPECT_FALSE(tree().beginLabelEdit(node({"Demo", "Connections"})));
    EXPECT_FALSE(tree().beginLabelEdit(node({"Demo", "Common Files"})));
    tree().endLabelEdit(node({"Demo"}), QStringLiteral("Shop"));
    Bstr name;
    project->get_Name(&name);
    EXPECT_EQ(name.toUtf8(), "Shop");
    EXPECT_NE(tree().nodeByLabels({"Shop", "Pages"}), nullptr);

    // A component: the label comes from the engine; a refused name shows the engine's text.
    node({"Shop", "Pages", "Products"})->setExpanded(true);
    QTreeWidgetItem* list = node({"Shop", "Pages", "Products", "List"});
    list->setExpanded(true);
    QTreeWidgetItem* grid = list->child(0);
    tree().endLabelEdit(grid, QStringLiteral("Items"));
    EXPECT_EQ(grid->text(0).toStdString(), "Items");
    ui.clear();
    tree().endLabelEdit(grid, QStringLiteral("1 bad"));
    EXPECT_EQ(grid->text(0).toStdString(), "Items");
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(ui.calls()[0].text.empty());
}

TEST_F(ExplorerTest, DeletingNodes)
{
    fs::create_directories(folder / "Spare");
    openDemo();
    // The Delete key on the project and the special nodes does nothing.
    for (const QStringList& path : {QStringList{"Demo"}, QStringList{"Demo", "Pages"},
                                    QStringList{"Demo", "Connections"}, QStringList{"Demo", "Common Files"}}) {
        select(node(path));
        QTest::keyClick(view(), Qt::Key_Delete);
        EXPECT_NE(tree().nodeByLabels(path), nullptr) << path.join('/').toStdString();
    }
    // A folder goes without a question, with its pages.
    select(pagesChild("Customers"));
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(folder / "Customers"));
    EXPECT_EQ(tree().nodeByLabels({"Demo", "Pages", "Customers"}), nullptr);
    EXPECT_TRUE(ui.calls().empty());
    // Offered by the host before its own shortcuts, while the tree has the focus.
    host->show();
    QApplication::setActiveWindow(host.get());
    view()->setFocus();
    select(pagesChild("Spare"));
    ASSERT_EQ(QApplication::focusWidget(), view());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(ctrl->TranslateAccelerator(&del), S_OK);
    EXPECT_FALSE(fs::exists(folder / "Spare"));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(ctrl->TranslateAccelerator(&other), S_FALSE);
    // A page.
    select(pagesChild("About"));
    tree().runCommand(ID_PAGE_DELETE);
    EXPECT_FALSE(fs::exists(folder / "About.zvp"));
    EXPECT_EQ(tree().nodeByLabels({"Demo", "Pages", "About"}), nullptr);
    // A component leaves through the engine's event.
    pagesChild("Products")->setExpanded(true);
    QTreeWidgetItem* list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    select(list->child(0));
    tree().runCommand(ID_DELETE);
    EXPECT_EQ(list->childCount(), 0);
    ComPtr<IZVPage> page = enginePage(folder / "Products" / "List.zvp");
    ComPtr<IZVCollection> components;
    LONG count = -1;
    page->get_Components(components.put());
    components->get_Count(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(ExplorerTest, NewFolderAndNewPage)
{
    fs::create_directories(folder / "Products" / "Sub");
    openDemo();
    select(node({"Demo", "Pages"}));
    tree().runCommand(ID_PAGES_NEWFOLDER);
    EXPECT_TRUE(fs::is_directory(folder / "NewFolder"));
    QTreeWidgetItem* created = tree().nodeByLabels({"Demo", "Pages", "NewFolder"});
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(CTreeCtrlEx::kindOf(created), kNodeFolder);
    EXPECT_EQ(view()->currentItem(), created);
    auto* editor = openEditor(view());
    ASSERT_NE(editor, nullptr) << "the new folder is named at once";
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fs::is_directory(folder / "NewFolder"));

    // A new page lands under its folder's node, or under Pages when that node is not there.
    select(pagesChild("Customers"));
    tree().runCommand(ID_FOLDER_NEWPAGE);
    EXPECT_EQ(labels(pagesChild("Customers")).last().toStdString(), "NewPage1");
    ComPtr<IZVPage> page;
    ASSERT_EQ(app->NewPage(Bstr((folder / "Products" / "Sub").string() + "/"), page.put()), S_OK) << lastError();
    QTreeWidgetItem* added = tree().nodeByLabels({"Demo", "Pages", "NewPage1"});
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(view()->currentItem(), added);
    EXPECT_EQ(tree().pageFilePath(added).toStdString(), (folder / "Products" / "Sub" / "NewPage1.zvp").string())
        << "the node knows where its file is, though it is not under its folder's node";
    tree().endLabelEdit(added, QStringLiteral("Moved"));
    EXPECT_TRUE(fs::exists(folder / "Products" / "Sub" / "Moved.zvp")) << lastError();
    EXPECT_FALSE(fs::exists(folder / "Moved.zvp"));
}

TEST_F(ExplorerTest, DraggingPagesBetweenFolders)
{
    openDemo();
    QTreeWidgetItem* products = pagesChild("Products");
    QTreeWidgetItem* page = pagesChild("Default");
    tree().dropPage(page, products);
    EXPECT_TRUE(fs::exists(folder / "Products" / "Default.zvp"));
    EXPECT_FALSE(fs::exists(folder / "Default.zvp"));
    EXPECT_EQ(tree().nodeByLabels({"Demo", "Pages", "Default"}), nullptr);
    QTreeWidgetItem* moved = tree().nodeByLabels({"Demo", "Pages", "Products", "Default"});
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(view()->currentItem(), moved);
    ComPtr<IZVPage> enginePageObj = enginePage(folder / "Products" / "Default.zvp");
    ASSERT_TRUE(enginePageObj);
    EXPECT_TRUE(IsSameObject(tree().objectOf(moved), enginePageObj.get()));

    // And back onto the Pages node.
    tree().dropPage(moved, node({"Demo", "Pages"}));
    EXPECT_TRUE(fs::exists(folder / "Default.zvp"));

    // Onto a connection or the common files: nothing moves.
    page = pagesChild("About");
    tree().dropPage(page, node({"Demo", "Connections", "DemoDB"}));
    tree().dropPage(page, node({"Demo", "Common Files"}));
    EXPECT_TRUE(fs::exists(folder / "About.zvp"));
    EXPECT_TRUE(ui.calls().empty());

    // Onto one of its own components: the message, nothing moves.
    pagesChild("Products")->setExpanded(true);
    QTreeWidgetItem* list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    tree().dropPage(list, list->child(0));
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "An item can\u2019t be dropped onto one of its children");
    EXPECT_EQ(ui.calls()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(fs::exists(folder / "Products" / "List.zvp"));

    // Right after a label edit the first drag attempt starts nothing, the second one does.
    tree().endLabelEdit(pagesChild("About"), QStringLiteral("About"));
    EXPECT_FALSE(tree().takeDragGuard());
    EXPECT_TRUE(tree().takeDragGuard());
}

TEST_F(ExplorerTest, DoubleClickOpensAHiddenPageBeforeExpandingIt)
{
    openDemo();
    QTreeWidgetItem* about = pagesChild("About");
    select(about);
    EXPECT_FALSE(tree().onDoubleClick(about)) << "the first double-click opens without expanding";
    ComPtr<IZVPage> page = enginePage(folder / "About.zvp");
    LONG mode = 0;
    page->get_Mode(&mode);
    EXPECT_NE(mode, 0);
    EXPECT_TRUE(tree().onDoubleClick(about));
}

TEST_F(ExplorerTest, GenerateOfAPageTheEngineDoesNotKnow)
{
    fs::copy_file(folder / "About.zvp", folder / "Ghost.zvp");
    openDemo();
    QTreeWidgetItem* ghost = pagesChild("Ghost");
    fs::remove(folder / "Ghost.zvp");
    select(ghost);
    tree().runCommand(ID_PAGE_PUBLISH);
    EXPECT_TRUE(traces().empty());
    tree().runCommand(ID_GENERATE);
    EXPECT_EQ(traces(), std::vector<std::string>{"ProjectExplorer|#17"});
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(ExplorerTest, ExternalEditorGetsThePagePathAsOneArgument)
{
    // No dialog page may open here: the options dialog is left out.
    unregisterProgId("TamsinHTMLDialog.HTMLDialog2");
    openDemo();
    ComPtr<IDispatch> options;
    app->get_Options(options.put());
    ComPtr<IOptionsData> store;
    options->QueryInterface(uuidof<IOptionsData>(), store.putVoid());
    ASSERT_TRUE(store);
    store->put_item(Bstr("general"), Bstr("ExternalEditor"), Bstr(""));
    select(pagesChild("About"));

    ui.pushButton(IDNO);
    tree().runCommand(ID_PAGE_EDIT);
    ui.pushButton(IDYES);
    tree().runCommand(ID_PAGE_EDIT);
    ASSERT_EQ(ui.calls().size(), 2u) << "asked once per command, not again after the options";
    EXPECT_EQ(ui.calls()[0].type, MB_YESNO | MB_ICONWARNING);

    // An editor that writes down what it was given.
    const fs::path seen = temp.path() / "seen.txt";
    const fs::path editor = temp.write("editor.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + seen.string() +
                                                        ".tmp\"\n"
                                                        "mv \"" +
                                                        seen.string() + ".tmp\" \"" + seen.string() + "\"\n");
    fs::permissions(editor, fs::perms::owner_all);
    store->put_item(Bstr("general"), Bstr("ExternalEditor"), Bstr(editor.string()));
    tree().runCommand(ID_PAGE_EDIT);
    QDeadlineTimer deadline(20000);
    while (!fs::exists(seen) && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_EQ(zv::test::readFile(seen), "1|" + (folder / "About.html").string());

    // An editor that cannot start: the error box names it.
    store->put_item(Bstr("general"), Bstr("ExternalEditor"), Bstr((temp.path() / "missing-editor").string()));
    ui.clear();
    tree().runCommand(ID_PAGE_EDIT);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_NE(ui.calls()[0].text.find("File: " + (temp.path() / "missing-editor").string()), std::string::npos);
}

TEST_F(ExplorerTest, ComponentNodesFollowTheEngine)
{
    openDemo();
    pagesChild("Products")->setExpanded(true);
    QTreeWidgetItem* list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    QTreeWidgetItem* grid = list->child(0);
    grid->setExpanded(true);
    const int children = grid->childCount();
    ComPtr<IZVComponent> gridObject;
    tree().objectOf(grid)->QueryInterface(uuidof<IZVComponent>(), gridObject.putVoid());
    ASSERT_TRUE(gridObject);

    // Added under a bound node.
    ComPtr<IZVComponent> added;
    ASSERT_EQ(gridObject->AddComponent(Bstr("Label"), Bstr("extra"), added.put()), S_OK) << lastError();
    ASSERT_EQ(grid->childCount(), children + 1);
    EXPECT_EQ(grid->child(children)->text(0).toStdString(), "extra");
    EXPECT_EQ(tree().nodeOf(added.get()), grid->child(children));
    // A member added to one of its collections (a field) is none of its nodes.
    ComPtr<IZVCollection> fields;
    ASSERT_EQ(gridObject->get_Collection(Bstr("Fields"), fields.put()), S_OK);
    ComPtr<IDispatch> field;
    ASSERT_EQ(fields->Add(Bstr(""), field.put()), S_OK) << lastError();
    EXPECT_EQ(grid->childCount(), children + 1);
    EXPECT_EQ(tree().nodeOf(field.get()), nullptr);

    // Redefined through the Change to submenu: the children are read again, all of them.
    select(grid);
    CTreeCtrlEx::Menu menu = tree().menuFor(grid);
    ASSERT_FALSE(menu.changeTo.empty());
    const std::string type = menu.changeTo.front().second.toStdString();
    tree().runCommand(ID_CHANGE_TO_FIRST);
    Bstr typeName;
    gridObject->get_TypeName(&typeName);
    EXPECT_EQ(typeName.toUtf8(), type) << lastError();
    grid = tree().nodeOf(gridObject.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->childCount(), children + 1);
    for (int i = 0; i < grid->childCount(); ++i)
        EXPECT_NE(CTreeCtrlEx::kindOf(grid->child(i)), kNodeComponentPlaceholder);

    // Cut leaves through the engine's event.
    select(grid->child(children));
    tree().runCommand(ID_CUT);
    EXPECT_EQ(grid->childCount(), children);
    ComPtr<IZVCollection> left;
    LONG count = -1;
    gridObject->get_Components(left.put());
    left->get_Count(&count);
    EXPECT_EQ(count, children);
}

TEST_F(ExplorerTest, PropertiesGoThroughTheEnginesPropertiesWindow)
{
    openDemo();
    ComPtr<IZVPropertiesWindow> window;
    ASSERT_EQ(app->get_PropertiesWindow(window.put()), S_OK);
    struct Seen {
        DISPID id;
        Variant arg;
    };
    std::vector<Seen> seen;
    zv::EventConnection sink;
    ASSERT_EQ(sink.connect(window.get(), uuidof<_IPropertiesWindowEvents>(),
                           [&](DISPID id, std::vector<Variant>& a) {
                               Variant v = a.size() > 1 ? a[1] : a.empty() ? Variant() : a[0];
                               while (v.isByRef()) v = v.dereferenced();
                               seen.push_back({id, v});
                               return S_OK;
                           }),
              S_OK);
    // A selection shows the object without the pane; the command shows the pane too.
    QTreeWidgetItem* connection = node({"Demo", "Connections", "DemoDB"});
    select(connection);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, zv::om::dispid::PropertiesShow);
    EXPECT_FALSE(seen[0].arg.toBool());
    EXPECT_EQ(seen[1].id, zv::om::dispid::ShowProperties);
    EXPECT_TRUE(IsSameObject(seen[1].arg.pdispVal(), tree().objectOf(connection)));
    seen.clear();
    tree().runCommand(ID_PROPERTIES);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].arg.toBool());
    // The special nodes show an empty object.
    seen.clear();
    select(node({"Demo", "Pages"}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].arg.isEmpty());
}

TEST_F(ExplorerTest, CommonFilesCommands)
{
    openDemo();
    QTreeWidgetItem* common = node({"Demo", "Common Files"});
    auto ids = [&] {
        std::vector<int> out;
        for (const MenuEntry& e : tree().menuFor(common).entries) out.push_back(e.id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{ID_COMMON_OPEN, ID_COMMON_GENERATE, ID_COMMON_PUBLISH}));
    select(common);
    tree().runCommand(ID_COMMON_OPEN);
    VARIANT_BOOL open = VARIANT_FALSE;
    project->get_CommonFilesOpen(&open);
    EXPECT_NE(open, VARIANT_FALSE);
    EXPECT_EQ(ids().back(), ID_COMMON_CLOSE);
    tree().runCommand(ID_COMMON_CLOSE);
    project->get_CommonFilesOpen(&open);
    EXPECT_EQ(open, VARIANT_FALSE);
    tree().runCommand(ID_COMMON_GENERATE);
    EXPECT_TRUE(ui.calls().empty()) << lastError();
    EXPECT_TRUE(traces().empty());
}

TEST_F(ExplorerTest, RefreshingAConnection)
{
    openDemo();
    ComPtr<IDispatch> connections;
    project->get_Connections(connections.put());
    if (!connections) GTEST_SKIP() << "the database objects are not installed";
    select(node({"Demo", "Connections", "DemoDB"}));
    tree().runCommand(ID_CONNECTION_REFRESH);
    EXPECT_TRUE(ui.calls().empty()) << lastError();
    EXPECT_TRUE(traces().empty());
    ComPtr<IZVObject> connection;
    tree().objectOf(node({"Demo", "Connections", "DemoDB"}))->QueryInterface(uuidof<IZVObject>(), connection.putVoid());
    Bstr name;
    connection->get_Attribute(Bstr("connection"), &name);
    EXPECT_EQ(name.toUtf8(), "DemoDB");
}

TEST_F(ExplorerTest, TabStripStaysHiddenAndSwitchesTheTree)
{
    EXPECT_FALSE(ctrl->tabStrip()->isVisible());
    host->show();
    EXPECT_TRUE(view()->isVisible());
    ctrl->onTabChanged(1);
    EXPECT_FALSE(view()->isVisible());
    ctrl->onTabChanged(0);
    EXPECT_TRUE(view()->isVisible());
    BOOL result = FALSE;
    EXPECT_EQ(ctrl->LoadProject(Bstr(""), &result), S_OK);
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(traces(), std::vector<std::string>{"ProjectExplorer|#12"});
}

// Attaching: each missing object is logged under its code.
class ExplorerAttachTest : public zv::test::PaneTest {};

TEST_F(ExplorerAttachTest, MissingObjectsAreLogged)
{
    startEngine();
    auto ctrl = CZVProjectExplorerCtrl::create();
    EXPECT_EQ(ctrl->SetZorvane(nullptr), S_OK);
    EXPECT_TRUE(traces().empty());
    ComPtr<IZVToolBoxData> notAnApplication;
    app->get_ToolBoxData(notAnApplication.put());
    EXPECT_EQ(ctrl->SetZorvane(notAnApplication.get()), S_OK);
    EXPECT_EQ(traces(), std::vector<std::string>{"ProjectExplorer|#29"});
    EXPECT_FALSE(ctrl->tree().attached());
}

TEST_F(ExplorerAttachTest, MissingOptionsStoreIsLogged)
{
    unregisterProgId("ZVOptions.OptionsData");
    startEngine();
    auto ctrl = CZVProjectExplorerCtrl::create();
    EXPECT_EQ(ctrl->SetZorvane(app.get()), S_OK);
    EXPECT_EQ(traces(), std::vector<std::string>{"ProjectExplorer|#31"});
}

TEST_F(ExplorerAttachTest, RegisteredUnderItsNames)
{
    ComPtr<_DZVProjectExplorer> byProgId;
    EXPECT_EQ(zv::createInstance("ZVPROJECTEXPLORER.ZVProjectExplorerCtrl.1", &byProgId), S_OK);
    EXPECT_TRUE(zv::isControlClass(CLSID_ZVProjectExplorer));
    ComPtr<IUnknown> page;
    EXPECT_EQ(zv::createInstance("ZVPROJECTEXPLORER.ZVProjectExplorerPropPage.1", &page), S_OK);
    EXPECT_EQ(zv::createInstance("ZVProjectExplorer.ZorvaneEvents", &page), S_OK);
}

}  // namespace

namespace {

using zv::test::waitFor;

std::vector<std::string> xy(QPoint p) { return {std::to_string(p.x()), std::to_string(p.y())}; }

// The explorer in a shown window under the window manager, driven by real input.
class ShownExplorerTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        openDemo();
        host->resize(320, 600);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get(), 20000));
        view()->setFocus();
    }
    // The screen point of a node's label.
    QPoint point(QTreeWidgetItem* n)
    {
        view()->scrollToItem(n);
        QRect r = view()->visualItemRect(n);
        return view()->viewport()->mapToGlobal(QPoint(r.left() + 24, r.center().y()));
    }
    void click(QTreeWidgetItem* n, const char* button = "1")
    {
        const std::vector<std::string> p = xy(point(n));
        ASSERT_TRUE(zv::test::xdotool({"mousemove", "--sync", p[0], p[1], "click", button}));
    }
    // Presses on one node, moves in steps to another and releases there.
    void drag(QTreeWidgetItem* from, QTreeWidgetItem* to)
    {
        const QPoint a = point(from), b = point(to);
        std::vector<std::string> args{"mousemove", "--sync", xy(a)[0], xy(a)[1], "mousedown", "1"};
        for (int i = 1; i <= 6; ++i) {
            const QPoint p = a + (b - a) * i / 6;
            args.insert(args.end(), {"sleep", "0.1", "mousemove", xy(p)[0], xy(p)[1]});
        }
        args.insert(args.end(),
                    {"sleep", "0.3", "mousemove", xy(b + QPoint(2, 0))[0], xy(b)[1], "sleep", "0.3", "mouseup", "1"});
        input = zv::test::xdotoolAsync(args);
    }
    bool inputDone() { return !input || input->wait(std::chrono::milliseconds(0)) >= 0; }
    std::unique_ptr<zv::test::ChildProcess> input;
};

TEST_F(ShownExplorerTest, PageDroppedOnACollapsedNewFolderIsSelectedThere)
{
    select(node({"Demo", "Pages"}));
    tree().runCommand(ID_PAGES_NEWFOLDER);
    QTreeWidgetItem* created = tree().nodeByLabels({"Demo", "Pages", "NewFolder"});
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(waitFor([&] { return openEditor(view()) != nullptr; }));
    ASSERT_TRUE(zv::test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return openEditor(view()) == nullptr; }));
    ASSERT_FALSE(created->isExpanded());

    drag(pagesChild("Default"), created);
    EXPECT_TRUE(waitFor([&] { return inputDone() && fs::exists(folder / "NewFolder" / "Default.zvp"); }))
        << lastError();
    QTreeWidgetItem* moved = nullptr;
    ASSERT_TRUE(waitFor([&] {
        moved = tree().nodeByLabels({"Demo", "Pages", "NewFolder", "Default"});
        return moved && view()->currentItem() == moved;
    }));
    EXPECT_TRUE(IsSameObject(tree().objectOf(moved), enginePage(folder / "NewFolder" / "Default.zvp").get()));
    // Collapsing and opening the folder again reads it from the disk.
    tree().nodeByLabels({"Demo", "Pages", "NewFolder"})->setExpanded(false);
    tree().nodeByLabels({"Demo", "Pages", "NewFolder"})->setExpanded(true);
    EXPECT_EQ(labels(tree().nodeByLabels({"Demo", "Pages", "NewFolder"})), QStringList{"Default"});

    // A new page or folder in a collapsed folder: the folder opens and the new node is selected.
    struct Made {
        const char* folder;
        int command;
        const char* label;
    } made[] = {{"Customers", ID_FOLDER_NEWPAGE, "NewPage1"}, {"Products", ID_FOLDER_NEWFOLDER, "NewFolder"}};
    for (const Made& m : made) {
        QTreeWidgetItem* parent = pagesChild(m.folder);
        ASSERT_FALSE(parent->isExpanded()) << m.folder;
        select(parent);
        tree().runCommand(m.command);
        QTest::qWait(50);  // no expansion may follow the selection
        QTreeWidgetItem* added = tree().nodeByLabels({"Demo", "Pages", m.folder, m.label});
        ASSERT_NE(added, nullptr) << m.label;
        EXPECT_EQ(view()->currentItem(), added) << m.label;
    }
    EXPECT_NE(tree().objectOf(tree().nodeByLabels({"Demo", "Pages", "Customers", "NewPage1"})), nullptr);
    // The new folder is named in place.
    ASSERT_TRUE(waitFor([&] { return openEditor(view()) != nullptr; }));
}

TEST_F(ShownExplorerTest, LabelEditsEndOnceAndRefusalsAreSaid)
{
    zv::test::ShownBoxesUi boxes;
    zv::ui::ScopedInstall install(&boxes);
    // New Folder and Enter on the proposed name: nothing to do, nothing said.
    select(node({"Demo", "Pages"}));
    tree().runCommand(ID_PAGES_NEWFOLDER);
    ASSERT_TRUE(waitFor([&] { return openEditor(view()) != nullptr; }));
    ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
    ASSERT_TRUE(waitFor([&] { return openEditor(view()) == nullptr; }));
    QTest::qWait(50);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text;
    EXPECT_TRUE(fs::is_directory(folder / "NewFolder"));

    // A refused name is said once, though the box takes the focus from the editor.
    struct Case {
        QStringList node;
        const char* typed;
    } cases[] = {
        {{"Demo", "Pages", "NewFolder"}, "a/b"},
        {{"Demo", "Pages", "About"}, " Lead "},
        {{"Demo", "Pages", "About"}, "2nd"},
        {{"Demo", "Pages", "About"}, "K\xc3\xa4se"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        QTreeWidgetItem* n = node(c.node);
        select(n);
        ASSERT_TRUE(zv::test::xdotool({"key", "F2"}));
        ASSERT_TRUE(waitFor([&] { return openEditor(view()) != nullptr; })) << c.typed;
        openEditor(view())->setText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
        ASSERT_TRUE(waitFor([&] { return !boxes.calls().empty() && openEditor(view()) == nullptr; })) << c.typed;
        QTest::qWait(100);
        EXPECT_TRUE(boxes.focusTaken);
        ASSERT_EQ(boxes.calls().size(), 1u) << c.typed;
        EXPECT_EQ(boxes.calls()[0].text, "The name is not valid.");
        EXPECT_EQ(node(c.node)->text(0), c.node.last()) << c.typed;
        view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get(), 20000));
        view()->setFocus();
    }
    EXPECT_TRUE(fs::exists(folder / "About.zvp"));
    // A page name as the New Page dialog takes it.
    select(pagesChild("About"));
    ASSERT_TRUE(tree().beginLabelEdit(pagesChild("About")));
    openEditor(view())->setText("Lead_2");
    ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
    EXPECT_TRUE(waitFor([&] { return fs::exists(folder / "Lead_2.zvp"); })) << lastError();
}

TEST_F(ShownExplorerTest, KeysStayWithTheTreeWhenAShownPageIsSelected)
{
    // The shell activates the page view whenever the engine shows a page.
    auto* pageView = new QLineEdit(host.get());
    pageView->setGeometry(0, 560, 300, 30);
    pageView->show();
    zv::EventConnection shown;
    ASSERT_EQ(shown.connect(app.get(), uuidof<_IApplicationEvents>(),
                            [&](DISPID id, std::vector<Variant>&) {
                                if (id == zv::om::dispid::PageShowMode) pageView->setFocus();
                                return S_OK;
                            }),
              S_OK);
    ComPtr<IZVPage> about;
    ASSERT_EQ(pages->Open(Bstr((folder / "About.zvp").string()), about.put()), S_OK);
    select(node({"Demo", "Connections"}));
    view()->setFocus();
    click(pagesChild("About"));
    ASSERT_TRUE(waitFor([&] { return view()->currentItem() == pagesChild("About"); }));
    EXPECT_TRUE(view()->hasFocus());
    ASSERT_TRUE(zv::test::xdotool({"key", "F2"}));
    EXPECT_TRUE(waitFor([&] { return openEditor(view()) != nullptr; }));
}

TEST_F(ShownExplorerTest, DroppingAPageOnItsOwnComponentIsRefusedWithTheMessage)
{
    pagesChild("Products")->setExpanded(true);
    QTreeWidgetItem* list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    list = node({"Demo", "Pages", "Products", "List"});
    ASSERT_GT(list->childCount(), 0);
    drag(list, list->child(0));
    ASSERT_TRUE(waitFor([&] { return inputDone() && !ui.calls().empty(); }));
    EXPECT_EQ(ui.calls()[0].text, "An item can\u2019t be dropped onto one of its children");
    EXPECT_EQ(ui.calls().size(), 1u);
    EXPECT_TRUE(fs::exists(folder / "Products" / "List.zvp"));
}

TEST_F(ShownExplorerTest, ComponentMenuShowsCopyAndCutPictures)
{
    pagesChild("Products")->setExpanded(true);
    QTreeWidgetItem* list = node({"Demo", "Pages", "Products", "List"});
    list->setExpanded(true);
    QTreeWidgetItem* grid = node({"Demo", "Pages", "Products", "List"})->child(0);
    zv::test::PopupWatch menu;
    click(grid, "3");
    ASSERT_TRUE(waitFor([&] { return menu.seen; }));
    EXPECT_TRUE(menu.withPicture.contains("Copy")) << menu.withPicture.join(',').toStdString();
    EXPECT_TRUE(menu.withPicture.contains("Cut")) << menu.withPicture.join(',').toStdString();
}

TEST_F(ShownExplorerTest, LongLabelsScrollInsteadOfBeingCut)
{
    fs::create_directories(folder / "Customers and their orders of the last twelve months");
    tree().runCommand(ID_PROJECT_REFRESH);
    host->resize(180, 400);
    QTreeWidgetItem* longOne = pagesChild("Customers and their orders of the last twelve months");
    ASSERT_NE(longOne, nullptr);
    ASSERT_TRUE(waitFor([&] { return view()->horizontalScrollBar()->maximum() > 0; }));
    const QRect r = view()->visualItemRect(longOne);
    EXPECT_GE(view()->columnWidth(0) - r.left(), view()->fontMetrics().horizontalAdvance(longOne->text(0)));
}

TEST_F(ExplorerTest, EngineEventsWithAResultAreAnsweredTrue)
{
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(project->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
    ComPtr<IConnectionPointContainer> pagesContainer;
    ASSERT_EQ(pages->QueryInterface(IID_IConnectionPointContainer, pagesContainer.putVoid()), S_OK);
    struct Case {
        IConnectionPointContainer* source;
        IID events;
        DISPID id;
        std::vector<Variant> args;  // in declared order
    } cases[] = {
        {container.get(), uuidof<_IZorvaneEvents>(), zv::om::dispid::ObjectStateChanged, {Variant(0), Variant(7)}},
        {container.get(), uuidof<_IZorvaneEvents>(), zv::om::dispid::ObjectStateChanged, {Variant(0), Variant(1)}},
        {pagesContainer.get(),
         uuidof<_IPagesEvents>(),
         zv::om::dispid::OnPageClose,
         {Variant(static_cast<IDispatch*>(nullptr))}},
    };
    for (const Case& c : cases) {
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(c.source->FindConnectionPoint(c.events, point.put()), S_OK);
        ComPtr<IEnumConnections> sinks;
        ASSERT_EQ(point->EnumConnections(sinks.put()), S_OK);
        CONNECTDATA data;
        ULONG fetched = 0;
        int answered = 0;
        while (sinks->Next(1, &data, &fetched) == S_OK && fetched == 1) {
            ComPtr<IDispatch> sink;
            data.pUnk->QueryInterface(IID_IDispatch, sink.putVoid());
            data.pUnk->Release();
            std::vector<Variant> reversed(c.args.rbegin(), c.args.rend());
            DISPPARAMS dp{reversed.data(), nullptr, UINT(reversed.size()), 0};
            Variant result;
            ASSERT_EQ(sink->Invoke(c.id, GUID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
            EXPECT_EQ(result.vt(), VT_BOOL) << c.id;
            EXPECT_TRUE(result.toBool()) << c.id;
            ++answered;
        }
        EXPECT_GE(answered, 1) << c.id;
    }
}

// An engine whose every member fails.
class FailingEngine : public ComObject<FailingEngine, zv::test::Stub<IZVApplication>> {};

TEST_F(ExplorerAttachTest, RaisedErrorWhileAttachingIsReported)
{
    auto engine = FailingEngine::create();
    SetErrorInfo(0, nullptr);
    auto ctrl = CZVProjectExplorerCtrl::create();
    EXPECT_EQ(ctrl->SetZorvane(engine.get()), S_OK);
    EXPECT_EQ(traces(), std::vector<std::string>{"ProjectExplorer|#35"});
}

}  // namespace

}  // namespace zv::explorer::test
