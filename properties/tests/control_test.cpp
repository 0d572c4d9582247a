// The control as hosts use it: created by its ProgID in a control host, given
// the engine through dispatch member 1, then driven only by the engine (and by the
// page view beside it, as in the IDE).

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QThread>
#include <QComboBox>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QLineEdit>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <fstream>

#include "common/zvproperties.h"
#include "common/zvviews.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/control/controlhost.h"
#include "properties/tamsin/extabctrl.h"
#include "properties/tamsin/hierviewctrl.h"
#include "platform/testsupport/shownboxes.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/text/text.h"
#include "properties/tamsin/rules.h"
#include "addactiondialog.h"
#include "propertiesctrl.h"
#include "viewfixture.h"

namespace zv::properties::test {

namespace {

// Focus and message boxes behave as on a desktop only with shown windows.
const bool kShown = zv::test::shownWindows();

// Polls with short waits until done() or a generous deadline.
bool waitFor(const std::function<bool()>& done, int deadlineMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

class ControlTest : public PropertiesTest {
protected:
    ControlTest() { view.reset(); }  // the control makes its own view

    // The control hosted in a shown, active window and given the engine, showing the
    // grid of the product list; null when a step failed.
    zv::properties::CPropertiesFrame* showGrid(QWidget& top, zv::ControlHost& host)
    {
        if (!host.createControl(QStringLiteral("ZVProperties.ZVPropertiesCtrl"))) return nullptr;
        top.show();
        top.activateWindow();
        if (!QTest::qWaitForWindowActive(&top, 20000)) return nullptr;
        Variant result;
        if (zv::disp::tryInvoke(host.control().as<IDispatch>().get(), 1, DISPATCH_METHOD,
                                {Variant(static_cast<IDispatch*>(app.get()))}, &result) != S_OK)
            return nullptr;
        auto* ctrl = static_cast<zv::properties::CZVPropertiesCtrl*>(host.control().as<IZVPropertiesCtrl>().get());
        zv::properties::CPropertiesFrame* frame = ctrl->frame();
        grid = component("Products/List.zvp", "Products");
        if (!frame || window->ShowProperties(1, Variant(static_cast<IDispatch*>(grid.get())), 1) != S_OK)
            return nullptr;
        return waitFor([&] { return frame->view().shownObject() != nullptr; }) ? frame : nullptr;
    }
    ComPtr<IZVComponent> grid;
};

}  // namespace

TEST_F(ControlTest, ContainerTypeAndNullApplication)
{
    ComPtr<IZVPropertiesCtrl> ctrl;
    ASSERT_EQ(zv::createInstance("ZVProperties.ZVPropertiesCtrl.1", &ctrl), S_OK);
    EXPECT_EQ(ctrl->put_ContainerType(ContainerType(7)), S_OK);
    ContainerType t = zvContainerType_MFC;
    EXPECT_EQ(ctrl->get_ContainerType(&t), S_OK);
    EXPECT_EQ(int(t), 7);
    EXPECT_EQ(ctrl->SetZorvane(nullptr), S_OK);
    EXPECT_EQ(ctrl->SetZorvane(ctrl.get()), S_OK);  // not the engine: nothing happens
}

TEST_F(ControlTest, HostedControlFollowsTheEngine)
{
    QWidget top;
    top.resize(320, 480);
    zv::ControlHost host(&top);
    host.resize(320, 480);
    ASSERT_TRUE(host.createControl(QStringLiteral("ZVProperties.ZVPropertiesCtrl")));
    top.show();
    ComPtr<IDispatch> disp = host.control().as<IDispatch>();
    ASSERT_TRUE(disp);
    Variant result;
    ASSERT_EQ(
        zv::disp::tryInvoke(disp.get(), 1, DISPATCH_METHOD, {Variant(static_cast<IDispatch*>(app.get()))}, &result),
        S_OK);
    auto* ctrl = static_cast<zv::properties::CZVPropertiesCtrl*>(host.control().as<IZVPropertiesCtrl>().get());
    zv::properties::CPropertiesFrame* frame = ctrl->frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->tabStrip()->count(), 3);

    ComPtr<IZVComponent> grid = component("Products/List.zvp", "Products");
    ASSERT_EQ(window->ShowProperties(1, Variant(static_cast<IDispatch*>(grid.get())), 1), S_OK);
    tamsin::HierViewCtrl* dataPane = frame->dataPane();
    // Events that follow the window's creation closely are held back and shown a moment later.
    ASSERT_TRUE(waitFor([&] { return frame->view().shownObject() != nullptr; }));
    EXPECT_TRUE(dataPane->isVisible());
    int name = dataPane->FindItemByName("name");
    ASSERT_NE(name, -1);
    EXPECT_EQ(dataPane->GetItemValue(name), "Products");

    // The engine sets and reads the tab through the view.
    window->SetActiveTab(3);
    LONG tab = 0;
    window->GetActiveTab(&tab);
    EXPECT_EQ(tab, 3);
    EXPECT_TRUE(frame->eventsTree()->isVisible());
    EXPECT_EQ(frame->eventsTree()->topLevelItemCount(), 2);
    EXPECT_EQ(frame->eventsTree()->topLevelItem(0)->text(0), "Server");

    // Delete in the events tree removes the selected action, through the control's key routing.
    QTreeWidgetItem* beforeShow = frame->eventsTree()->topLevelItem(0)->child(0);
    ASSERT_NE(beforeShow, nullptr);
    ASSERT_EQ(beforeShow->childCount(), 1);
    frame->eventsTree()->setCurrentItem(beforeShow->child(0));
    QApplication::setActiveWindow(&top);
    frame->eventsTree()->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == frame->eventsTree(); }));
    QTest::keyClick(frame->eventsTree(), Qt::Key_Delete);
    ComPtr<IZVEvents> events;
    grid->get_ServerEvents(events.put());
    ComPtr<IZVEvent> gone;
    events->get_Item(Variant("BeforeShow"), gone.put());
    EXPECT_FALSE(gone);
    EXPECT_EQ(beforeShow->childCount(), 0);

    // Shift+Tab in a property list moves the selection up, through the control's key routing.
    window->SetActiveTab(2);
    tamsin::ExTreeListCtrl* list = dataPane->list();
    int connection = dataPane->FindItemByName("connection");
    list->selectItem(connection);
    list->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == list; }));
    QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(list->GetSelectedItem(), dataPane->FindItemByName("name"));
    QTest::keyClick(list, Qt::Key_Right);  // dropped: the selection stays
    EXPECT_EQ(list->GetSelectedItem(), dataPane->FindItemByName("name"));
    window->SetActiveTab(3);

    // For review by eye: ZV_SCREENSHOT_DIR=<folder> keeps pictures of the tabs.
    if (qEnvironmentVariableIsSet("ZV_SCREENSHOT_DIR")) {
        QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
        frame->grab().save(dir + QStringLiteral("/properties-events.png"));
        window->SetActiveTab(2);
        frame->grab().save(dir + QStringLiteral("/properties-data.png"));
        window->SetActiveTab(3);
    }

    // A value the list reports as changed goes into the engine.
    int order = dataPane->FindItemByName("orderBy");
    dataPane->SetItemValue(order, "price");
    frame->view().valueChanged(frame->dataList(), order);
    EXPECT_EQ(attribute(grid.get(), "orderBy"), "price");

    // Closing the window keeps the tab for the next one.
    host.destroyControl();
    ComPtr<IDispatch> options;
    app->get_Options(options.put());
    Variant saved = zv::disp::get(options.get(), u"item", {Variant("properties"), Variant("activetab")});
    EXPECT_EQ(saved.toUtf8(), "3");
}

// The two panes side by side as the IDE hosts them: loading the explorer's tree selects the
// project node, and the project reaches this window through the engine's properties window.
TEST_F(ControlTest, ExplorerSelectionShowsTheProject)
{
    QWidget top;
    zv::ControlHost explorer(&top), properties(&top);
    ASSERT_TRUE(properties.createControl(QStringLiteral("ZVProperties.ZVPropertiesCtrl")));
    ASSERT_TRUE(explorer.createControl(QStringLiteral("ZVPROJECTEXPLORER.ZVProjectExplorerCtrl.1")));
    top.show();
    ComPtr<IDispatch> tree = explorer.control().as<IDispatch>();
    ASSERT_TRUE(tree);
    IUnknown* engine = static_cast<IDispatch*>(app.get());
    Variant result;
    ASSERT_EQ(
        zv::disp::tryInvoke(properties.control().as<IDispatch>().get(), 1, DISPATCH_METHOD, {Variant(engine)}, &result),
        S_OK);
    ASSERT_EQ(zv::disp::tryInvoke(tree.get(), 1, DISPATCH_METHOD, {Variant(engine)}, &result), S_OK);
    ASSERT_EQ(zv::disp::tryInvoke(tree.get(), 2, DISPATCH_METHOD, {Variant((folder.string() + "/").c_str())}, &result),
              S_OK);

    auto* ctrl = static_cast<zv::properties::CZVPropertiesCtrl*>(properties.control().as<IZVPropertiesCtrl>().get());
    zv::properties::CPropertiesFrame* frame = ctrl->frame();
    ASSERT_NE(frame, nullptr);
    // The load follows the window's creation closely: the event is held back, then shown.
    ASSERT_TRUE(waitFor([&] { return frame->view().shownObject() != nullptr; }));
    EXPECT_TRUE(IsSameObject(frame->view().shownObject(), project.get()));
    EXPECT_EQ(frame->view().shownKind(), kindProject);
    int language = frame->dataPane()->FindItemByName("language");
    ASSERT_NE(language, -1);
    EXPECT_EQ(frame->dataPane()->GetItemValue(language), "PHP");
    // Without a stored tab and without the focus in the tree, the Format tab stays in front.
    LONG tab = 0;
    window->GetActiveTab(&tab);
    EXPECT_EQ(tab, 1);
}

// The Events tab: pictures on its toolbar, plain action captions, and a right-click that takes an
// item (selects it and opens its menu) only on the item's icon and label.
TEST_F(ControlTest, EventsTabPicturesAndMenus)
{
    QWidget top;
    top.resize(420, 560);
    zv::ControlHost host(&top);
    host.resize(420, 560);
    zv::properties::CPropertiesFrame* frame = showGrid(top, host);
    ASSERT_NE(frame, nullptr);
    window->SetActiveTab(3);
    QTreeWidget* events = frame->eventsTree();
    ASSERT_TRUE(waitFor([&] { return events->isVisible() && events->topLevelItemCount() > 0; }));

    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("eventsToolbar"));
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        auto* button = qobject_cast<QToolButton*>(w);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            << button->text().toStdString();
    }
    auto* actionPane = static_cast<tamsin::HierViewCtrl*>(frame->findChild<QWidget*>(QStringLiteral("actionList")));
    ASSERT_NE(actionPane, nullptr);
    EXPECT_FALSE(actionPane->list()->boldTopLevel());

    ASSERT_GT(events->topLevelItem(0)->childCount(), 0);
    QTreeWidgetItem* event = events->topLevelItem(0)->child(0);  // Before Show: its menu adds actions
    ASSERT_GT(event->childCount(), 0);
    event->setExpanded(true);
    QTreeWidgetItem* action = event->child(0);  // its action
    events->setCurrentItem(event);
    ASSERT_TRUE(waitFor([&] { return !events->visualItemRect(action).isEmpty(); }));
    auto rightClick = [&](QPoint p) {
        const QPoint g = events->viewport()->mapToGlobal(p);
        return zv::test::xdotool({"mousemove", "--sync", std::to_string(g.x()), std::to_string(g.y()), "click", "3"});
    };
    struct Click {
        const char* where;
        QTreeWidgetItem* item;
        int dx;  // from the left of the item's icon and label
        bool taken;
    };
    const Click clicks[] = {
        {"beside an event's label", event, 220, false},
        {"in the indentation left of an action's label", action, -12, false},
        {"beside an action's label", action, 220, false},
        {"on an action's label", action, 8, true},
        {"on an event's label", event, 8, true},
    };
    for (const Click& c : clicks) {
        QTreeWidgetItem* before = events->currentItem();
        const QRect row = events->visualItemRect(c.item);
        zv::test::PopupWatch watch;
        ASSERT_TRUE(rightClick(QPoint(row.left() + c.dx, row.center().y()))) << c.where;
        if (c.taken) {
            EXPECT_TRUE(waitFor([&] { return watch.seen; })) << c.where;
            EXPECT_EQ(events->currentItem(), c.item) << c.where;
        } else {
            QTest::qWait(300);
            EXPECT_FALSE(watch.seen) << c.where << ": " << watch.withoutPicture.join(",").toStdString();
            // The selection stays, and with it the action list.
            EXPECT_EQ(events->currentItem(), before) << c.where;
        }
    }
}

// A refused value, its box answered with a real key: the keys typed next go on editing the value,
// not into the page beside the window.
TEST_F(ControlTest, RefusedValueKeepsTheKeysInTheEditor)
{
    QWidget top;
    top.resize(640, 480);
    zv::ControlHost host(&top);
    host.setGeometry(0, 0, 320, 480);
    // The page view's design sheet follows the window in the focus chain.
    QLineEdit page(&top);
    page.setGeometry(330, 10, 300, 30);
    zv::properties::CPropertiesFrame* frame = showGrid(top, host);
    ASSERT_NE(frame, nullptr);
    window->SetActiveTab(2);
    tamsin::HierViewCtrl* dataPane = frame->dataPane();
    tamsin::ExTreeListCtrl* list = dataPane->list();
    const int name = dataPane->FindItemByName("name");
    ASSERT_NE(name, -1);
    ASSERT_TRUE(waitFor([&] { return list->displayPosition(name) >= 0; }));

    zv::test::ShownBoxesUi boxes;
    zv::ui::ScopedInstall install(&boxes);
    const int y = (list->displayPosition(name) - list->top()) * 16 + 8;
    const QPoint cell = list->mapToGlobal(QPoint(tamsin::rules::columnLeft(list->columnWidths(), 1) + 20, y));
    ASSERT_TRUE(
        zv::test::xdotool({"mousemove", "--sync", std::to_string(cell.x()), std::to_string(cell.y()), "click", "1"}));
    ASSERT_TRUE(waitFor([&] { return list->editorOpen() && list->editor()->hasFocus(); }));
    ASSERT_TRUE(zv::test::xdotool({"key", "ctrl+a", "type", "9lives"}));
    ASSERT_TRUE(waitFor([&] { return list->editor()->text() == "9lives"; }));
    ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
    ASSERT_TRUE(waitFor([&] { return boxes.calls().size() == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(boxes.focusTaken);
    EXPECT_EQ(boxes.calls()[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    ASSERT_TRUE(waitFor([&] { return top.isActiveWindow() && list->editorOpen(); }));
    ASSERT_TRUE(zv::test::xdotool({"type", "Q"}));
    EXPECT_TRUE(waitFor([&] { return list->editor()->text().contains('Q'); })) << list->editor()->text().toStdString();
    EXPECT_TRUE(page.text().isEmpty()) << page.text().toStdString();
    EXPECT_EQ(attribute(grid.get(), "name"), "Products");
    EXPECT_EQ(boxes.calls().size(), 1u);
}

// The pane is filled again while the box that refused a value is up (as after a rename, when the
// explorer shows the renamed page anew): the editor reopens on the row whose value was refused,
// found again in the new rows, so the keys typed next go to that property and to no other.
TEST_F(ControlTest, ARefusedValueReopensItsOwnRowAfterTheListIsFilledAgain)
{
    QWidget top;
    top.resize(320, 480);
    zv::ControlHost host(&top);
    host.setGeometry(0, 0, 320, 480);
    zv::properties::CPropertiesFrame* frame = showGrid(top, host);
    ASSERT_NE(frame, nullptr);
    ComPtr<IZVPage> shown = page("Products/List.zvp");
    ASSERT_TRUE(shown);
    IDispatch* pageObject = shown.get();
    ASSERT_EQ(window->ShowProperties(1, Variant(pageObject), 1), S_OK);
    ASSERT_TRUE(waitFor([&] { return IsSameObject(frame->view().shownObject(), pageObject); }));
    window->SetActiveTab(2);
    tamsin::HierViewCtrl* dataPane = frame->dataPane();
    tamsin::ExTreeListCtrl* list = dataPane->list();
    auto clickValue = [&](const std::string& property) {
        const int id = dataPane->FindItemByName(property);
        if (!waitFor([&] { return id != -1 && list->displayPosition(id) >= 0; })) return false;
        const int y = (list->displayPosition(id) - list->top()) * 16 + 8;
        const QPoint at = list->mapToGlobal(QPoint(tamsin::rules::columnLeft(list->columnWidths(), 1) + 20, y));
        return zv::test::xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    };
    auto editing = [&](const std::string& property) {
        return waitFor([&] {
            return list->editorOpen() && list->editor()->hasFocus() &&
                   list->GetItemAttribute(list->editorRow(), "name") == property;
        });
    };
    const std::string title = attribute(shown.get(), "title");

    // The rename, with Return (the editor moves on to the next row).
    ASSERT_TRUE(clickValue("name"));
    ASSERT_TRUE(editing("name"));
    ASSERT_TRUE(zv::test::xdotool({"key", "ctrl+a", "type", "Renamed"}));
    ASSERT_TRUE(waitFor([&] { return list->editor()->text() == "Renamed"; }));
    ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
    ASSERT_TRUE(waitFor([&] { return attribute(shown.get(), "name") == "Renamed"; }));

    // The Name value clicked twice, a refused value: the pane fills again while the box is up (forced
    // there, where the explorer's show lands now and then), and the next keys come at once as it closes.
    zv::test::ShownBoxesUi boxes;
    zv::ui::ScopedInstall install(&boxes);
    ASSERT_TRUE(clickValue("name"));
    ASSERT_TRUE(editing("name"));
    ASSERT_TRUE(clickValue("name"));
    boxes.whileUp = [&](QMessageBox&) { frame->view().onObjectChanged(pageObject, nullptr, zvChangeRedefined); };
    std::unique_ptr<zv::test::ChildProcess> typing;
    boxes.afterClose = [&] { typing = zv::test::xdotoolAsync({"key", "--delay", "0", "shift+z", "e", "d", "Return"}); };
    ASSERT_TRUE(zv::test::xdotool({"key", "ctrl+a", "type", "9 bad"}));
    ASSERT_TRUE(waitFor([&] { return list->editor()->text() == "9 bad"; }));
    ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
    ASSERT_TRUE(waitFor([&] { return boxes.calls().size() == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(waitFor([&] { return attribute(shown.get(), "name") == "Zed"; }))
        << attribute(shown.get(), "name") << " / title " << attribute(shown.get(), "title");
    EXPECT_EQ(attribute(shown.get(), "title"), title);
    EXPECT_EQ(boxes.calls().size(), 1u);
}

// Another program holds the Demo database's write lock while the user clicks the grid's Data Source
// value: after the listing's time-out a box says so with the database's text, and a click once the
// lock is gone lists the tables.
TEST_F(ControlTest, ADataSourceListThatGaveUpSaysSoAndIsReadAgain)
{
    QWidget top;
    top.resize(640, 480);
    zv::ControlHost host(&top);
    host.setGeometry(0, 0, 320, 480);
    zv::properties::CPropertiesFrame* frame = showGrid(top, host);
    ASSERT_NE(frame, nullptr);
    window->SetActiveTab(2);
    tamsin::HierViewCtrl* dataPane = frame->dataPane();
    tamsin::ExTreeListCtrl* list = dataPane->list();
    const int ds = dataPane->FindItemByName("dataSource"), name = dataPane->FindItemByName("name");
    ASSERT_NE(ds, -1);
    ASSERT_NE(name, -1);
    ASSERT_TRUE(waitFor([&] { return list->displayPosition(ds) >= 0 && list->displayPosition(name) >= 0; }));
    // A click on the value, or on the arrow that drops the list down (left of the dialog button).
    auto click = [&](int row, bool arrow = false) {
        const int y = (list->displayPosition(row) - list->top()) * 16 + 8;
        const int left = tamsin::rules::columnLeft(list->columnWidths(), 1);
        const QPoint cell = list->mapToGlobal(QPoint(arrow ? left + list->columnWidths()[1] - 22 : left + 20, y));
        return zv::test::xdotool(
            {"mousemove", "--sync", std::to_string(cell.x()), std::to_string(cell.y()), "click", "1"});
    };
    auto choices = [&] {
        const tamsin::TreeListItem* item = list->model().item(ds);
        const tamsin::TreeListCell* cell = item ? item->cell(1) : nullptr;
        return cell ? cell->values : std::vector<std::string>{};
    };
    // The IDE's connection is open before the lock is taken, as when the user worked on before.
    ComPtr<IDispatch> dbs;
    project->get_Connections(dbs.put());
    ComPtr<IConnections> connections;
    ASSERT_TRUE(dbs && SUCCEEDED(dbs->QueryInterface(uuidof<IConnections>(), connections.putVoid())));
    ComPtr<IConnection> open;
    ASSERT_EQ(connections->Open(grid.get(), open.put()), S_OK);
    ASSERT_EQ(open->Open(), S_OK);

    zv::test::ShownBoxesUi boxes;
    zv::ui::ScopedInstall install(&boxes);
    SqliteWriteLock lock(folder / "demo.db");
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(click(ds, true));
    ASSERT_TRUE(waitFor([&] { return boxes.calls().size() == 1 && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_NE(boxes.calls()[0].text.find("locked"), std::string::npos) << boxes.calls()[0].text;
    EXPECT_TRUE(choices().empty());

    lock.release();
    ASSERT_TRUE(waitFor([&] { return top.isActiveWindow(); }));
    ASSERT_TRUE(click(name));  // elsewhere, then the list again
    ASSERT_TRUE(click(ds, true));
    const bool listed = waitFor([&] {
        auto values = choices();
        return std::find(values.begin(), values.end(), "products") != values.end();
    });
    EXPECT_TRUE(listed);
    EXPECT_EQ(boxes.calls().size(), 1u);
}

// The Design sheet beside the window, as the IDE has them: a header cell clicked in the sheet shows
// its flags on the Format tab, and a flag unticked there leaves the live element and the saved page.
TEST_F(ControlTest, AFlagUntickedForADesignSheetCellLeavesThePage)
{
    CLSID viewClass{};
    if (FAILED(CLSIDFromProgID(std::string_view("ZVViews.ZVView"), &viewClass)))
        GTEST_SKIP() << "the page view is not installed";
    const fs::path file = folder / "Flags.zvp";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Page format=\"1\" nextId=\"1\">\n"
                           "  <Html><![CDATA[<html><head><title>Flags</title></head><body>\n"
                           "<table border=\"1\"><tr><th nowrap>Heading</th><td>cell</td></tr></table>\n"
                           "</body></html>]]></Html>\n</Page>\n";
    QWidget top;
    top.resize(1100, 600);
    zv::ControlHost host(&top), sheet(&top);
    host.setGeometry(0, 0, 360, 600);
    sheet.setGeometry(370, 0, 730, 600);
    ASSERT_TRUE(sheet.createControl(QStringLiteral("ZVViews.ZVView")));
    ComPtr<IZVView> view = sheet.queryControl<IZVView>();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->SetApplication(app.get()), S_OK);
    zv::properties::CPropertiesFrame* frame = showGrid(top, host);
    ASSERT_NE(frame, nullptr);
    ComPtr<IZVPage> page;
    ASSERT_EQ(pages->Open(Bstr(file.string()), page.put()), S_OK) << lastError();
    auto* design = sheet.findChild<QWebEngineView*>(QStringLiteral("designSheet"));
    ASSERT_NE(design, nullptr);
    auto inSheet = [&](const QString& script) {
        QVariant result;
        bool done = false;
        // The sheet's own world: the page's world runs no script in the Design sheet.
        design->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& r) {
            result = r;
            done = true;
        });
        waitFor([&] { return done; });
        return result;
    };
    auto ready = [&] {
        LONG status = DECMDF_DISABLED;
        return view->QueryStatus(DECMD_BOLD, &status) == S_OK && status != DECMDF_DISABLED;
    };
    ASSERT_TRUE(waitFor(ready, 30000)) << "the design sheet never reported";
    window->SetActiveTab(1);

    // The user clicks into the header cell.
    const QStringList box = inSheet(QStringLiteral("(function () { const r = document.querySelector('th')"
                                                   ".getBoundingClientRect(); return [r.left + r.width / 2, r.top"
                                                   " + r.height / 2].join(','); })()"))
                                .toString()
                                .split(',');
    ASSERT_EQ(box.size(), 2);
    const QPoint cellCentre = design->mapToGlobal(QPoint(int(box[0].toDouble()), int(box[1].toDouble())));
    ASSERT_TRUE(zv::test::xdotool(
        {"mousemove", "--sync", std::to_string(cellCentre.x()), std::to_string(cellCentre.y()), "click", "1"}));
    PropertyList& format = frame->formatList();
    int nowrap = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            nowrap = -1;
            for (int r : format.rows())
                if (format.itemText(r) == "nowrap") nowrap = r;
            return nowrap != -1 && format.itemValue(nowrap) == "true";
        },
        30000))
        << "the Format tab never showed the header cell";

    // Unticked with a click on its check box.
    tamsin::ExTreeListCtrl* list = frame->formatPane()->list();
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && list->displayPosition(nowrap) >= 0; }));
    const int y = (list->displayPosition(nowrap) - list->top()) * 16 + 8;
    const QPoint check = list->mapToGlobal(QPoint(tamsin::rules::columnLeft(list->columnWidths(), 1) + 8, y));
    ASSERT_TRUE(
        zv::test::xdotool({"mousemove", "--sync", std::to_string(check.x()), std::to_string(check.y()), "click", "1"}));
    EXPECT_TRUE(waitFor([&] { return format.itemValue(nowrap) == "false"; })) << "the row was ticked again";
    EXPECT_TRUE(waitFor([&] {
        return !inSheet(QStringLiteral("document.querySelector('th').hasAttribute('nowrap')")).toBool();
    })) << "the live cell kept its flag";

    // Saved, the page file has the cell without it.
    Variant none;
    ASSERT_EQ(view->ExecCommand(VIEWCMD_SAVE, 0, Variant(), &none), S_OK);
    ASSERT_TRUE(waitFor([&] {
        const std::string saved = zv::test::readFile(file);
        return saved.find("Heading") != std::string::npos && saved.find("<th nowrap") == std::string::npos;
    })) << zv::test::readFile(file);
    EXPECT_EQ(zv::text::toLower(zv::test::readFile(file)).find("nowrap"), std::string::npos)
        << zv::test::readFile(file);
    view->SetApplication(nullptr);
    sheet.destroyControl();
}

// The Events tab's splitter dragged with the mouse past either end stops 22 pixels below the events
// tree's top, or 45 pixels above the action list's bottom edge.
TEST_F(ControlTest, TheEventsSplitterStopsShortOfBothEnds)
{
    QWidget top;
    top.resize(420, 560);
    zv::ControlHost host(&top);
    host.resize(420, 560);
    zv::properties::CPropertiesFrame* frame = showGrid(top, host);
    ASSERT_NE(frame, nullptr);
    window->SetActiveTab(3);
    // The control comes from its module: its classes are told by name.
    QWidget* bar = nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->inherits("zv::properties::tamsin::SplitterBar")) bar = w;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(waitFor([&] { return bar->isVisible(); }));
    QTreeWidget* tree = frame->eventsTree();
    auto drag = [&](int toY) {
        const QPoint from = bar->mapToGlobal(bar->rect().center());
        const QPoint to = frame->mapToGlobal(QPoint(bar->width() / 2, toY));
        return zv::test::xdotool({"mousemove", "--sync", std::to_string(from.x()), std::to_string(from.y()),
                                  "mousedown", "1", "mousemove", "--sync", std::to_string(to.x()),
                                  std::to_string(to.y() - 10), "mousemove", "--sync", std::to_string(to.x()),
                                  std::to_string(to.y()), "mouseup", "1"});
    };
    ASSERT_TRUE(drag(frame->height() + 40));
    EXPECT_TRUE(waitFor([&] { return frame->height() - bar->y() == 45; })) << frame->height() - bar->y();
    ASSERT_TRUE(drag(tree->y() - 30));
    EXPECT_TRUE(waitFor([&] { return bar->y() - tree->y() == 22; })) << bar->y() - tree->y();
}

}  // namespace zv::properties::test

namespace zv::properties::test {

TEST(AddActionDialog, OkResolvesTheCategory)
{
    zv::test::TempDir temp;
    temp.write("Actions/Server/Beta/Same.xml", "<Action/>");
    temp.write("Actions/Server/Alpha/Same.xml", "<Action/>");
    temp.write("Actions/Server/Alpha/First.xml", "<Action/>");
    auto tr = [](const char* key) { return std::string(key); };
    zv::properties::CAddActionDialog dialog(temp.path(), "server", tr);
    ASSERT_EQ(dialog.categories()->count(), 3);
    EXPECT_EQ(dialog.categories()->itemText(0).toStdString(), "PW_ACTIONSDLG_ALLCATEGORIES");
    ASSERT_EQ(dialog.actions()->count(), 3);
    dialog.accept();  // nothing chosen: the dialog stays open
    EXPECT_FALSE(dialog.choice());
    dialog.actions()->setCurrentRow(2);  // the second "Same", of Beta
    dialog.accept();
    ASSERT_TRUE(dialog.choice());
    EXPECT_EQ(dialog.choice()->category, "Beta");
    EXPECT_EQ(dialog.choice()->name, "Same");

    zv::properties::CAddActionDialog alpha(temp.path(), "server", tr);
    alpha.categories()->setCurrentIndex(1);
    ASSERT_EQ(alpha.actions()->count(), 2);
    alpha.actions()->setCurrentRow(0);
    alpha.accept();
    ASSERT_TRUE(alpha.choice());
    EXPECT_EQ(alpha.choice()->category, "Alpha");
    EXPECT_EQ(alpha.choice()->name, "First");

    // Names sort as the list shows them, without regard to case.
    zv::test::TempDir mixed;
    mixed.write("Actions/Client/Misc/beta.xml", "<Action/>");
    mixed.write("Actions/Client/Misc/Alpha.xml", "<Action/>");
    mixed.write("Actions/Client/Misc/gamma.xml", "<Action/>");
    zv::properties::CAddActionDialog misc(mixed.path(), "client", tr);
    ASSERT_EQ(misc.actions()->count(), 3);
    EXPECT_EQ(misc.actions()->item(0)->text(), "Alpha");
    EXPECT_EQ(misc.actions()->item(1)->text(), "beta");
    EXPECT_EQ(misc.actions()->item(2)->text(), "gamma");
    // Tab onto the list and Enter: no action is chosen, the dialog stays.
    misc.show();
    misc.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&misc, 20000));
    misc.categories()->setFocus();
    ASSERT_TRUE(waitFor([&] { return misc.categories()->hasFocus(); }));
    ASSERT_TRUE(zv::test::xdotool({"key", "Tab"}));
    ASSERT_TRUE(waitFor([&] { return misc.actions()->hasFocus(); }));
    ASSERT_TRUE(zv::test::xdotool({"key", "Return"}));
    QTest::qWait(200);
    EXPECT_FALSE(misc.choice());
    EXPECT_TRUE(misc.isVisible());
    misc.reject();

    // A side without a folder says so in a box and lists nothing.
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope(&ui);
    zv::properties::CAddActionDialog none(temp.path(), "client", tr);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].caption, "Invalid path");
    EXPECT_EQ(none.categories()->count(), 1);
}

}  // namespace zv::properties::test
