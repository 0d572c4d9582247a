// Where the keys go in the IDE's own window (on a display of its own under a window manager,
// real key presses and clicks through the X server) with a page open in the design sheet: after
// one of the program's own message boxes or dialogs they go back to the pane the user was
// working in (the Properties window's editor and events tree, the Project Explorer's tree), never
// into the page; and a size typed into the Formatting bar's Size box goes to the page view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QAbstractButton>

#include <filesystem>
#include <memory>

#include "commandids.h"
#include "floatablegrippernode.h"
#include "framedockingfeature.h"
#include "frameworkapp.h"
#include "layoutplan.h"
#include "mainframe.h"
#include "platform/com/classregistry.h"
#include "platform/paths/files.h"
#include "platform/ui/messagebox.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/shownboxes.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/xdisplay.h"
#include "shelltestenv.h"
#include "toolbarmanager.h"
#include "zvviewhelper.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zv::test::waitFor;

namespace zv::shell::test {

namespace {

const bool kKeysShown = zv::test::shownWindows();

bool keys(const std::string& names) { return zv::test::xdotool({"key", "--clearmodifiers", names}); }
bool typed(const std::string& text) { return zv::test::xdotool({"type", "--delay", "40", text}); }
bool clickAt(QWidget* w, QPoint local, const std::string& button = "1", const std::string& repeat = "1")
{
    const QPoint g = w->mapToGlobal(local);
    return zv::test::xdotool(
        {"mousemove", "--sync", std::to_string(g.x()), std::to_string(g.y()), "click", "--repeat", repeat, button});
}

// A point on a node's label, near its start (a narrow pane may not show the middle of a long row).
QPoint labelOf(QTreeWidget* tree, QTreeWidgetItem* node)
{
    const QRect r = tree->visualItemRect(node);
    return QPoint(std::min(r.left() + 24, r.right()), r.center().y());
}

std::string html(IZVPage* page)
{
    Bstr text;
    page->get_Content(0, &text);
    return text.toUtf8();
}

class KeysInTheIde : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        env.useTestView("record");
        demo = env.copyDemo();
        app = std::make_unique<CZVFrameworkApp>();
        frame = std::make_unique<CMainFrame>(*app);
        ASSERT_TRUE(frame->create());
        frame->showFrame();
        frame->activateWindow();
        app->OpenStartupProject(demo.string(), [this](const std::string& n) { frame->UpdateTitle(n); });
        ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow() && frame->laidOut(); }, 20s));
    }
    void TearDown() override
    {
        if (page) page->put_Mode(zvModeHidden);
        page = nullptr;
        frame.reset();
        app.reset();
        CoUninitialize();
    }

    // Opens a page of the sample project in the design sheet, whose editing surface then holds the keys.
    void openPage(const std::string& relative)
    {
        ASSERT_EQ(app->pages()->Open(Bstr((demo.parent_path() / relative).string()), page.put()), S_OK);
        ASSERT_EQ(page->put_Mode(zvModeDesign), S_OK);
        ASSERT_TRUE(waitFor([&] { return frame->viewHelper()->hasView(); }));
        before = html(page.get());
        ASSERT_FALSE(before.empty());
    }
    // What the design sheet holds, as the engine gets it when the HTML sheet takes over.
    std::string pageNow()
    {
        page->put_Mode(zvModeHTML);
        return html(page.get());
    }
    bool keysIn(QWidget* w) const
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    template <typename T = QWidget> T* child(const char* name) const
    {
        return frame->findChild<T*>(QLatin1String(name));
    }
    ComPtr<IZVPropertiesWindow> propertiesWindow()
    {
        ComPtr<IZVPropertiesWindow> window;
        app->application()->get_PropertiesWindow(window.put());
        return window;
    }
    // The Properties window on a component of the open page.
    ComPtr<IZVComponent> showComponent(const std::string& name, LONG tab)
    {
        ComPtr<IZVComponent> c;
        page->ComponentByName(Bstr(name), c.put());
        EXPECT_TRUE(c) << name;
        ComPtr<IZVPropertiesWindow> window = propertiesWindow();
        EXPECT_TRUE(window);
        if (!c || !window) return c;
        window->ShowProperties(zvPropertiesData, Variant(static_cast<IDispatch*>(c.get())), 0);
        window->SetActiveTab(tab);
        return c;
    }

    // Floats a pane as the user does, with a double click on its caption.
    QWidget* floatPane(int pane)
    {
        ZVFloatableGripperNode* node = frame->docking()->PaneByNumber(pane);
        EXPECT_TRUE(node);
        if (!node) return nullptr;
        frame->showPane(pane);
        EXPECT_TRUE(waitFor([&] { return node->isVisible() && !node->isFloating(); }));
        QWidget* caption = node->titleBarWidget();
        EXPECT_TRUE(clickAt(caption, QPoint(caption->width() / 3, caption->height() / 2), "1", "2"));
        EXPECT_TRUE(waitFor([&] { return node->isFloating() && node->isVisible(); }, 5s)) << pane;
        QTest::qWait(500);  // until the window manager has it
        return node;
    }
    // The keys are in the pane's editor and its window has the activation.
    static bool typingIn(QWidget* w)
    {
        return w->isVisible() && w->hasFocus() && QApplication::activeWindow() == w->window();
    }
    // The shown page's design sheet, once its document is loaded.
    QWebEngineView* loadedDesignSheet()
    {
        QWebEngineView* design = nullptr;
        EXPECT_TRUE(waitFor(
            [&] {
                return (design = frame->findChild<QWebEngineView*>(QStringLiteral("designSheet"))) &&
                       design->isVisible();
            },
            10s));
        if (!design) return nullptr;
        const bool loaded = waitFor(
            [&] { return sheetScript(design, "!!window.zv && document.readyState === 'complete'").toBool(); }, 20s);
        EXPECT_TRUE(loaded);
        QTest::qWait(300);  // the sheet's script reports to the view
        return loaded ? design : nullptr;
    }
    // What a script of the design sheet's world answers (invalid when it does not within a while).
    static QVariant sheetScript(QWebEngineView* design, const char* code)
    {
        auto answer = std::make_shared<std::optional<QVariant>>();
        design->page()->runJavaScript(QString::fromUtf8(code), QWebEngineScript::ApplicationWorld,
                                      [answer](const QVariant& r) { *answer = r; });
        waitFor([&] { return answer->has_value(); }, 2s);
        return answer->value_or(QVariant());
    }
    // A click in the middle of a word of the shown page's text.
    void clickOnWord(const char* word)
    {
        QWebEngineView* design = loadedDesignSheet();
        ASSERT_TRUE(design);
        const QString code =
            QStringLiteral(
                "(function (w) { const t = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
                " for (let n = t.nextNode(); n; n = t.nextNode()) { const at = n.data.indexOf(w);"
                " if (at < 0) continue; const r = document.createRange(); r.setStart(n, at);"
                " r.setEnd(n, at + w.length); const b = r.getBoundingClientRect();"
                " return [b.left + b.width / 2, b.top + b.height / 2]; } return []; })(%1)")
                .arg(QLatin1String("'") + QLatin1String(word) + QLatin1String("'"));
        const QVariantList at = sheetScript(design, code.toUtf8().constData()).toList();
        ASSERT_EQ(at.size(), 2) << word;
        ASSERT_TRUE(clickAt(design, QPoint(int(at[0].toDouble()), int(at[1].toDouble()))));
        ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow() && keysIn(design); }, 5s));
        QTest::qWait(1500);  // the Properties window follows the caret once the choices are over
    }
    // Keys typed once the shown page's design sheet is loaded reach the page: its text holds them.
    void typeIntoTheShownPage()
    {
        QWebEngineView* design = loadedDesignSheet();
        ASSERT_TRUE(design);
        ComPtr<IZVPage> shown;
        ASSERT_EQ(app->pages()->get_ActivePage(shown.put()), S_OK);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(waitFor([&] { return keysIn(design); }, 5s));
        // The sheet's document has the keys too once its window's activation reached it, and a caret.
        ASSERT_TRUE(waitFor(
            [&] {
                return sheetScript(design,
                                   "document.hasFocus() && getSelection().rangeCount > 0 &&"
                                   " document.body.contains(getSelection().getRangeAt(0).startContainer)")
                    .toBool();
            },
            5s));
        ASSERT_TRUE(typed("Zq7"));
        QTest::qWait(300);
        ASSERT_EQ(shown->put_Mode(zvModeHTML), S_OK);
        EXPECT_NE(html(shown.get()).find("Zq7"), std::string::npos) << html(shown.get());
    }
    // F2 in the Project Explorer, names refused, the keys back in the tree (docked or floating).
    void refuseNamesInTheExplorer(bool floating);
    // A page made from the Project Explorer (docked or floating) takes the keys typed next.
    void makeAPageThroughItsDialog(bool floating);
    // The Name value of a component refused in the Properties window: its box answered with
    // Return, the editor is open again on the old value and takes the next key; the page is left alone.
    void refuseAName(const std::string& component)
    {
        ComPtr<IZVComponent> c = showComponent(component, 2);
        QWidget* data = child("dataList");
        ASSERT_TRUE(data);
        auto* editor = data->findChild<QLineEdit*>(QStringLiteral("editor"));
        ASSERT_TRUE(editor);
        ASSERT_TRUE(waitFor([&] { return data->isVisible(); }));
        const QString name = QString::fromStdString(component);
        QWidget* list = editor->parentWidget();
        // A click on the list's first row, then the keys down to the Name row, whose editor opens.
        auto onName = [&] { return editor->isVisible() && editor->text() == name; };
        QTest::qWait(1200);  // the window shows the last of a series of choices once it is over
        for (int i = 0; i < 10 && !onName(); ++i) {
            if (editor->isVisible())
                ASSERT_TRUE(keys("Down"));
            else
                ASSERT_TRUE(clickAt(list, QPoint(list->width() - 30, 8)));
            waitFor(onName, 1s);
        }
        ASSERT_TRUE(waitFor([&] { return onName() && typingIn(editor); }, 5s)) << editor->text().toStdString();
        ASSERT_TRUE(keys("ctrl+a"));
        ASSERT_TRUE(typed("9bad"));
        ASSERT_TRUE(waitFor([&] { return editor->text() == "9bad"; }, 5s));
        const size_t shown = boxes.calls().size();
        ASSERT_TRUE(keys("Return"));
        ASSERT_TRUE(waitFor([&] { return boxes.calls().size() == shown + 1 && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(boxes.focusTaken);
        EXPECT_TRUE(waitFor([&] { return typingIn(editor); }, 5s)) << "the editor is open again";
        EXPECT_EQ(editor->text(), name);
        ASSERT_TRUE(typed("Q"));
        EXPECT_TRUE(waitFor([&] { return editor->text() == "Q"; }, 5s)) << editor->text().toStdString();
        Bstr now;
        c->get_Name(&now);
        EXPECT_EQ(now.toUtf8(), component);
        EXPECT_EQ(pageNow(), before);
    }

    ShellTestEnv env;
    zv::test::ShownBoxesUi boxes;
    zv::ui::ScopedInstall scope{&boxes};
    fs::path demo;
    std::unique_ptr<CZVFrameworkApp> app;
    std::unique_ptr<CMainFrame> frame;
    ComPtr<IZVPage> page;
    std::string before;
};

}  // namespace

// A value the Properties window refuses: its box answered with Return, the editor is open again on
// the old value and takes the next key; the page beside it is left alone.
TEST_F(KeysInTheIde, ARefusedValueKeepsTheKeysInThePropertiesEditor)
{
    openPage("Products/List.zvp");
    refuseAName("Products");
}

// The same with the Properties window floating in a window of its own, after the user typed in the page.
TEST_F(KeysInTheIde, ARefusedValueKeepsTheKeysInAFloatingPropertiesWindow)
{
    openPage("Default.zvp");
    ASSERT_TRUE(floatPane(kPaneProperties));
    clickOnWord("with");
    refuseAName("Intro");
}

// Add Action… on the Events tab, an action chosen with a double click in its dialog, then Delete:
// the action goes again and the page keeps its text.
TEST_F(KeysInTheIde, DeleteAfterAddActionTakesTheActionAway)
{
    openPage("Products/List.zvp");
    ComPtr<IZVComponent> grid = showComponent("Products", 3);
    auto* events = child<QTreeWidget>("eventsTree");
    ASSERT_TRUE(events);
    ASSERT_TRUE(waitFor([&] { return events->isVisible() && events->topLevelItemCount() > 0; }));
    QTreeWidgetItem* server = events->topLevelItem(0);
    ASSERT_GT(server->childCount(), 0);
    QTreeWidgetItem* event = server->child(0);
    const int actionsBefore = event->childCount();
    const QString eventText = event->text(0);
    events->scrollToItem(event);
    ASSERT_TRUE(clickAt(events->viewport(), events->visualItemRect(event).center()));
    ASSERT_TRUE(waitFor([&] { return events->currentItem() == event && keysIn(events); }, 5s));

    // The toolbar's Add button drops its menu, whose first entry is Add Action…; its dialog lists the
    // actions. Both run loops of their own: each step is taken from a timer inside them.
    QToolButton* add = nullptr;
    for (QToolButton* b : child("eventsToolbar")->findChildren<QToolButton*>())
        if (b->menu() && b->isVisible()) add = b;
    ASSERT_TRUE(add);
    ASSERT_TRUE(waitFor([&] { return add->isEnabled(); }, 5s));
    std::unique_ptr<zv::test::ChildProcess> input;
    auto pointAt = [&](QWidget* w, QPoint local, const char* repeat) {
        const QPoint g = w->mapToGlobal(local);
        input = zv::test::xdotoolAsync({"mousemove", "--sync", std::to_string(g.x()), std::to_string(g.y()), "click",
                                        "--repeat", repeat, "--delay", "80", "1"});
    };
    bool entryClicked = false, chosen = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (!entryClicked) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || menu->actions().isEmpty()) return;
            entryClicked = true;
            pointAt(menu, menu->actionGeometry(menu->actions().front()).center(), "1");
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        auto* list = modal ? modal->findChild<QListWidget*>(QStringLiteral("actions")) : nullptr;
        if (chosen || !list || !list->isVisible() || list->count() == 0 || !modal->isActiveWindow()) return;
        chosen = true;
        list->scrollToItem(list->item(0));
        pointAt(list->viewport(), list->visualItemRect(list->item(0)).center(), "2");
    });
    steps.start(50);
    ASSERT_TRUE(clickAt(add, add->rect().center()));
    ASSERT_TRUE(waitFor([&] { return chosen && !QApplication::activeModalWidget(); }, 30s));
    steps.stop();
    ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow(); }));
    QTreeWidgetItem* now = nullptr;
    auto eventNode = [&] {
        for (int i = 0; i < events->topLevelItem(0)->childCount(); ++i)
            if (events->topLevelItem(0)->child(i)->text(0) == eventText) return events->topLevelItem(0)->child(i);
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    ASSERT_TRUE(waitFor([&] { return (now = eventNode()) && now->childCount() == actionsBefore + 1; }, 5s));
    ASSERT_TRUE(waitFor([&] { return keysIn(events); }, 5s)) << "the keys are back on the events tree";

    ASSERT_TRUE(keys("Delete"));
    EXPECT_TRUE(waitFor([&] { return (now = eventNode()) && now->childCount() == actionsBefore; }, 5s));
    EXPECT_EQ(pageNow(), before);
}

// F2 in the Project Explorer, a name refused by the explorer (a page's) or by the engine (a
// component's) and the box answered with Return: the keys are the tree's again (F2 starts another
// edit) and typing does not reach the open page.
void KeysInTheIde::refuseNamesInTheExplorer(bool floating)
{
    openPage("About.zvp");
    if (floating) {
        ASSERT_TRUE(floatPane(kPaneProjectExplorer));
    }
    auto* tree = child<QTreeWidget>("projectTree");
    ASSERT_TRUE(tree);
    auto nodeOf = [&](const char* label) {
        QList<QTreeWidgetItem*> found = tree->findItems(QLatin1String(label), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(waitFor([&] { return nodeOf("About") && nodeOf("Products"); }));
    nodeOf("Products")->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return nodeOf("List") != nullptr; }));
    QTreeWidgetItem* list = nodeOf("List");
    list->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return list->childCount() > 0; }));
    list->child(0)->setExpanded(true);  // the grid
    ASSERT_TRUE(waitFor([&] { return nodeOf("EditLink") != nullptr; }));
    // The Properties window is on its Data tab already: a node chosen in the tree does not switch
    // it there (which would give its list the keys).
    propertiesWindow()->SetActiveTab(2);
    auto nameEditor = [&] {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && tree->isAncestorOf(e) ? e : nullptr;
    };

    struct Case {
        const char* node;
        const char* name;
        const char* box;  // its text, when known here
    } cases[] = {
        {"About", "9bad", "The name is not valid."},
        {"EditLink", "price", nullptr},  // another component of its page has that name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        QTreeWidgetItem* node = nodeOf(c.node);
        ASSERT_TRUE(node);
        // A floating explorer's window is activated with a click on its top node.
        if (floating && QApplication::activeWindow() != tree->window()) {
            tree->scrollToItem(tree->topLevelItem(0));
            ASSERT_TRUE(clickAt(tree->viewport(), labelOf(tree, tree->topLevelItem(0))));
            ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == tree->window(); }, 5s));
        }
        // Chosen as the keys would (a deep node's label lies past the narrow pane's edge).
        tree->scrollToItem(node);
        tree->setCurrentItem(node);
        tree->setFocus();
        // Selecting a shown page brings it forward; the keys stay in the tree.
        QTest::qWait(1000);
        ASSERT_TRUE(keysIn(tree));
        ASSERT_TRUE(keys("F2"));
        ASSERT_TRUE(waitFor([&] { return nameEditor() != nullptr; }, 5s));
        ASSERT_TRUE(keys("ctrl+a"));
        ASSERT_TRUE(typed(c.name));
        ASSERT_TRUE(waitFor([&] { return nameEditor() && nameEditor()->text() == c.name; }, 5s));
        const size_t shown = boxes.calls().size();
        ASSERT_TRUE(keys("Return"));
        ASSERT_TRUE(waitFor([&] { return boxes.calls().size() == shown + 1 && !QApplication::activeModalWidget(); }));
        if (c.box) {
            EXPECT_EQ(boxes.calls().back().text, c.box);
        }
        EXPECT_TRUE(waitFor([&] { return keysIn(tree) && QApplication::activeWindow() == tree->window(); }, 5s));
        ASSERT_TRUE(typed("Q"));
        QTest::qWait(300);
        ASSERT_TRUE(keys("F2"));
        EXPECT_TRUE(waitFor([&] { return nameEditor() != nullptr; }, 5s)) << "F2 reaches the tree";
        ASSERT_TRUE(keys("Escape"));
        ASSERT_TRUE(waitFor([&] { return nameEditor() == nullptr; }, 5s));
        EXPECT_EQ(node->text(0), QLatin1String(c.node));
    }
    EXPECT_TRUE(fs::exists(demo.parent_path() / "About.zvp"));
    EXPECT_EQ(pageNow(), before);
}

TEST_F(KeysInTheIde, ARefusedNameKeepsTheKeysInTheExplorer) { refuseNamesInTheExplorer(false); }

// The same with the Project Explorer floating in a window of its own.
TEST_F(KeysInTheIde, ARefusedNameKeepsTheKeysInAFloatingExplorer) { refuseNamesInTheExplorer(true); }

// Every pane, docked and floating, clicked after typing in the page: the keys are in the pane, or
// in the page still when the pane has nothing to type into (the Toolbox); then one of the program's
// boxes answered with Return, and the keys are back there with their window active.
TEST_F(KeysInTheIde, EveryPaneGetsItsKeysBackAfterABox)
{
    openPage("About.zvp");
    QWidget* sheet = frame->viewHelper();
    for (bool floating : {false, true}) {
        for (int pane : kPaneNumbers) {
            SCOPED_TRACE(testing::Message() << pane << (floating ? " floating" : " docked"));
            ZVFloatableGripperNode* node = frame->docking()->PaneByNumber(pane);
            ASSERT_TRUE(node);
            frame->showPane(pane);
            if (floating) {
                ASSERT_TRUE(floatPane(pane));
            }
            ASSERT_TRUE(waitFor([&] { return node->isVisible(); }));
            ASSERT_TRUE(clickAt(sheet, QPoint(sheet->width() / 2, sheet->height() / 2)));
            ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow() && keysIn(sheet); }, 5s));
            QWidget* inPage = QApplication::focusWidget();
            QWidget* spot = nullptr;
            for (QWidget* w : node->widget()->findChildren<QWidget*>()) {
                if (!spot && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) &&
                    !qobject_cast<QAbstractButton*>(w) && w->width() > 30 && w->height() > 30)
                    spot = w;
            }
            ASSERT_TRUE(clickAt(spot ? spot : node->widget(), spot ? QPoint(spot->width() / 2, spot->height() - 10)
                                                                   : node->widget()->rect().center()));
            QWidget* target = nullptr;
            ASSERT_TRUE(waitFor(
                [&] {
                    target = QApplication::focusWidget();
                    return target && (spot ? node->isAncestorOf(target) : target == inPage) &&
                           QApplication::activeWindow() == target->window();
                },
                5s))
                << (target ? target->metaObject()->className() : "none");
            const size_t shown = boxes.calls().size();
            QTimer::singleShot(0, [] { ::MessageBox(nullptr, "Done.", "Zorvane Studio", MB_OK); });
            ASSERT_TRUE(
                waitFor([&] { return boxes.calls().size() == shown + 1 && !QApplication::activeModalWidget(); }));
            EXPECT_TRUE(waitFor([&] { return typingIn(target); }, 5s))
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
            if (floating) node->setFloating(false);
        }
    }
}

// A page made through the Add New Page dialog (Ctrl+N in the explorer, docked or floating) is
// shown, and the keys go to it rather than back to the tree.
void KeysInTheIde::makeAPageThroughItsDialog(bool floating)
{
    openPage("About.zvp");
    if (floating) {
        ASSERT_TRUE(floatPane(kPaneProjectExplorer));
    }
    auto* tree = child<QTreeWidget>("projectTree");
    ASSERT_TRUE(tree);
    propertiesWindow()->SetActiveTab(2);
    QList<QTreeWidgetItem*> found;
    ASSERT_TRUE(waitFor([&] {
        found = tree->findItems(QStringLiteral("Default"), Qt::MatchExactly | Qt::MatchRecursive);
        return !found.isEmpty();
    }));
    tree->scrollToItem(found.front());
    ASSERT_TRUE(clickAt(tree->viewport(), labelOf(tree, found.front())));
    ASSERT_TRUE(waitFor(
        [&] { return tree->currentItem() == found.front() && keysIn(tree) && tree->window()->isActiveWindow(); }, 5s));
    // The dialog runs its own loop: the name is typed and confirmed from a timer inside it.
    std::unique_ptr<zv::test::ChildProcess> input, confirm;
    bool named = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* name = modal ? modal->findChild<QLineEdit*>(QStringLiteral("nameEdit")) : nullptr;
        if (!name || !modal->isActiveWindow()) return;
        if (!name->hasFocus()) {
            name->setFocus();
            return;
        }
        if (!named) {
            named = true;
            input = zv::test::xdotoolAsync({"key", "ctrl+a", "type", "--delay", "40", "Fresh"});
        } else if (name->text() == QLatin1String("Fresh") && !confirm) {
            confirm = zv::test::xdotoolAsync({"key", "Return"});
        }
    });
    // A dialog that never gets its keys must not hold the test.
    QTimer::singleShot(20000, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    steps.start(50);
    ASSERT_TRUE(keys("ctrl+n"));
    ASSERT_TRUE(waitFor([&] { return named && !QApplication::activeModalWidget(); }, 30s));
    steps.stop();
    ASSERT_TRUE(waitFor([&] { return fs::exists(demo.parent_path() / "Fresh.zvp"); }, 10s));
    ASSERT_TRUE(waitFor([&] { return frame->isActiveWindow(); }));
    EXPECT_TRUE(waitFor([&] { return keysIn(frame->viewHelper()); }, 10s))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    typeIntoTheShownPage();
}

TEST_F(KeysInTheIde, APageMadeThroughItsDialogTakesTheKeys) { makeAPageThroughItsDialog(false); }

TEST_F(KeysInTheIde, APageMadeFromAFloatingExplorerTakesTheKeys) { makeAPageThroughItsDialog(true); }

// A page opened with a double click in the Project Explorer takes what is typed next.
TEST_F(KeysInTheIde, APageOpenedFromTheExplorerTakesTyping)
{
    openPage("About.zvp");
    auto* tree = child<QTreeWidget>("projectTree");
    ASSERT_TRUE(tree);
    QList<QTreeWidgetItem*> found;
    ASSERT_TRUE(waitFor([&] {
        found = tree->findItems(QStringLiteral("Default"), Qt::MatchExactly | Qt::MatchRecursive);
        return !found.isEmpty();
    }));
    tree->scrollToItem(found.front());
    QTest::qWait(200);
    ASSERT_TRUE(clickAt(tree->viewport(), labelOf(tree, found.front()), "1", "2"));
    typeIntoTheShownPage();
}

// A component node of the Project Explorer chosen with a click brings the Properties window to
// its Data tab, as choosing it with the keys does.
TEST_F(KeysInTheIde, AComponentChosenWithTheMouseShowsItsDataTab)
{
    openPage("Products/List.zvp");
    auto* tree = child<QTreeWidget>("projectTree");
    ASSERT_TRUE(tree);
    auto nodeOf = [&](const char* label) {
        QList<QTreeWidgetItem*> found = tree->findItems(QLatin1String(label), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(waitFor([&] { return nodeOf("Products") != nullptr; }));
    nodeOf("Products")->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return nodeOf("List") != nullptr; }));
    QTreeWidgetItem* list = nodeOf("List");
    list->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return list->childCount() > 0 && list->child(0)->text(0) == "Products"; }));
    QTreeWidgetItem* grid = list->child(0);
    ComPtr<IZVPropertiesWindow> window = propertiesWindow();
    auto activeTab = [&] {
        LONG tab = 0;
        window->GetActiveTab(&tab);
        return tab;
    };
    auto choose = [&](bool mouse) {
        window->SetActiveTab(1);
        tree->scrollToItem(list);
        EXPECT_TRUE(clickAt(tree->viewport(), labelOf(tree, list)));
        EXPECT_TRUE(waitFor([&] { return tree->currentItem() == list; }, 5s));
        QTest::qWait(1200);  // the Properties window takes a series of choices as one
        window->SetActiveTab(1);
        tree->setFocus();
        EXPECT_TRUE(waitFor([&] { return keysIn(tree); }, 5s));
        if (mouse)
            EXPECT_TRUE(clickAt(tree->viewport(), labelOf(tree, grid)));
        else
            EXPECT_TRUE(keys("Down"));
        EXPECT_TRUE(waitFor([&] { return tree->currentItem() == grid; }, 5s));
        QTest::qWait(1500);
        return activeTab();
    };
    EXPECT_EQ(choose(false), 2);
    EXPECT_EQ(choose(true), 2);
}

// "6" typed into the Formatting bar's Size box and Enter: the box completes it to its sixth size,
// which goes to the page view.
TEST_F(KeysInTheIde, ASizeTypedIntoTheSizeBoxGoesWithEnter)
{
    openPage("About.zvp");
    QComboBox* size = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QComboBox* box : frame->findChildren<QComboBox*>())
            if (box->isVisible() && box->isEnabled() && box->count() == 7 &&
                box->itemText(5) == QLatin1String("6 (24pt)"))
                size = box;
        return size != nullptr;
    }));
    ASSERT_TRUE(clickAt(size, QPoint(10, size->height() / 2)));
    ASSERT_TRUE(waitFor([&] { return size->lineEdit()->hasFocus(); }, 5s));
    env.clearLog();
    ASSERT_TRUE(keys("ctrl+a"));
    ASSERT_TRUE(typed("6"));
    ASSERT_TRUE(waitFor([&] { return size->currentText().startsWith(QLatin1Char('6')); }, 5s));
    ASSERT_TRUE(keys("Return"));
    EXPECT_TRUE(waitFor([&] { return !env.calls("view ExecCommand 5045").empty(); }, 5s));
    EXPECT_EQ(env.calls("view ExecCommand 5045"), (std::vector<std::string>{"view ExecCommand 5045 6"}));
}

// A page closed with Ctrl+F4 and edited outside the program shows the file's text when the
// explorer opens it again, and Save All keeps the outside edit.
TEST_F(KeysInTheIde, APageOpenedAgainShowsWhatItsFileNowHolds)
{
    openPage("Customers/List.zvp");
    ASSERT_NE(before.find("<h1>Customers</h1>"), std::string::npos);
    ASSERT_TRUE(keys("ctrl+F4"));
    auto mode = [&] {
        LONG m = -1;
        page->get_Mode(&m);
        return m;
    };
    ASSERT_TRUE(waitFor([&] { return mode() == zvModeHidden; }, 5s));
    const fs::path file = demo.parent_path() / "Customers" / "List.zvp";
    std::string text = zv::test::readFile(file);
    const size_t at = text.find("<h1>Customers</h1>");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 18, "<h1>Clients EXT</h1>");
    ASSERT_EQ(zv::paths::writeFileAtomically(file.string(), text, 0644), 0);

    auto* tree = child<QTreeWidget>("projectTree");
    ASSERT_TRUE(tree);
    auto nodeOf = [&](const char* label, QTreeWidgetItem* under) -> QTreeWidgetItem* {
        for (QTreeWidgetItem* n : tree->findItems(QLatin1String(label), Qt::MatchExactly | Qt::MatchRecursive))
            if (!under || n->parent() == under) return n;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return nodeOf("Customers", nullptr) != nullptr; }));
    QTreeWidgetItem* folder = nodeOf("Customers", nullptr);
    folder->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return nodeOf("List", folder) != nullptr; }));
    QTreeWidgetItem* list = nodeOf("List", folder);
    list->setExpanded(false);
    tree->scrollToItem(list);
    QTest::qWait(200);
    ASSERT_TRUE(clickAt(tree->viewport(), labelOf(tree, list), "1", "2"));
    ASSERT_TRUE(waitFor([&] { return mode() != zvModeHidden; }, 5s));
    EXPECT_NE(html(page.get()).find("<h1>Clients EXT</h1>"), std::string::npos) << html(page.get());

    // File > Save All through the menu's keys.
    ASSERT_TRUE(keys("alt+f"));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5s));
    ASSERT_TRUE(keys("l"));
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == nullptr; }, 5s));
    QTest::qWait(500);
    EXPECT_NE(zv::test::readFile(file).find("<h1>Clients EXT</h1>"), std::string::npos);
    EXPECT_EQ(zv::test::readFile(file).find("<h1>Customers</h1>"), std::string::npos);
}

// A connection renamed in the explorer (F2) rewrites the code files generated before at once;
// answering No when the project closes (File > Close Project) puts them back byte for byte, so that
// no code file names a connection the saved project does not have.
TEST_F(KeysInTheIde, ARenamedConnectionDroppedAtCloseTakesItsCodeBack)
{
    const fs::path folder = demo.parent_path();
    ComPtr<IZVPage> list;
    ASSERT_EQ(app->pages()->get_Item(Variant((folder / "Products" / "List.zvp").string()), list.put()), S_OK);
    ASSERT_EQ(list->generate(), S_OK);
    ASSERT_EQ(app->project()->generate(), S_OK);
    const fs::path code = folder / "Products" / "List.php", common = folder / "Common.php";
    const std::string codeBefore = zv::test::readFile(code), commonBefore = zv::test::readFile(common),
                      projectBefore = zv::test::readFile(demo);
    ASSERT_NE(codeBefore.find("'DemoDB'"), std::string::npos);

    auto* tree = child<QTreeWidget>("projectTree");
    ASSERT_TRUE(tree);
    auto nodeOf = [&](const char* label) {
        QList<QTreeWidgetItem*> found = tree->findItems(QLatin1String(label), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(waitFor([&] { return nodeOf("Connections") != nullptr; }));
    nodeOf("Connections")->setExpanded(true);
    ASSERT_TRUE(waitFor([&] { return nodeOf("DemoDB") != nullptr; }));
    QTreeWidgetItem* node = nodeOf("DemoDB");
    tree->scrollToItem(node);
    tree->setCurrentItem(node);
    tree->setFocus();
    ASSERT_TRUE(waitFor([&] { return keysIn(tree); }, 5s));
    ASSERT_TRUE(keys("F2"));
    auto nameEditor = [&] {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && tree->isAncestorOf(e) ? e : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return nameEditor() != nullptr; }, 5s));
    ASSERT_TRUE(keys("ctrl+a"));
    ASSERT_TRUE(typed("ShopData"));
    ASSERT_TRUE(waitFor([&] { return nameEditor() && nameEditor()->text() == "ShopData"; }, 5s));
    ASSERT_TRUE(keys("Return"));
    ASSERT_TRUE(waitFor([&] { return zv::test::readFile(code).find("'ShopData'") != std::string::npos; }, 10s))
        << zv::test::readFile(code);
    EXPECT_NE(zv::test::readFile(common).find("ShopData"), std::string::npos);

    boxes.pushButton(IDNO);
    ASSERT_TRUE(keys("alt+f"));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5s));
    ASSERT_TRUE(keys("j"));
    auto state = [&] {
        LONG s = 0;
        app->project()->get_State(&s);
        return s;
    };
    ASSERT_TRUE(waitFor([&] { return state() == zvStateClosed; }, 10s));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_NE(boxes.calls()[0].text.find("save the changes to the project"), std::string::npos)
        << boxes.calls()[0].text;
    EXPECT_EQ(zv::test::readFile(code), codeBefore);
    EXPECT_EQ(zv::test::readFile(common), commonBefore);
    EXPECT_EQ(zv::test::readFile(demo), projectBefore);
}

}  // namespace zv::shell::test
