// The control host with controls made in the test (embedded as objects) and a
// control of a real module created by ProgID through the class registry.

#include <dlfcn.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/control/controlhost.h"
#include "platform/control/controlwindowqt.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/testenv.h"
#include "testpane.h"

using zv::ControlHost;

namespace {

using Log = std::shared_ptr<QStringList>;

// A control whose widget is a line edit; it uses the keys it is given and
// writes what happens to it into a log shared with the test.
class TestControl : public ComObject<TestControl, ControlWindowImpl> {
public:
    // keys are the combinations the control claims; with makeWidget false, createControlWidget
    // answers null, which CreateControlWindow turns into E_FAIL.
    TestControl(Log log, QString name, QSet<QKeyCombination> keys = {}, bool makeWidget = true)
        : log_(std::move(log)), name_(std::move(name)), keys_(std::move(keys)), makeWidget_(makeWidget)
    {}
    // Logged at final release, so tests can check it comes after the widget is gone.
    ~TestControl() override { log_->append(name_ + " released"); }

    HRESULT DestroyControlWindow() override
    {
        // Logged before delegating, so "destroy" precedes "widget gone" in the log.
        log_->append(name_ + " destroy");
        return ControlWindowImpl::DestroyControlWindow();
    }

protected:
    QWidget* createControlWidget(QWidget* parent) override
    {
        log_->append(name_ + " create");
        if (!makeWidget_) return nullptr;
        auto* edit = new QLineEdit(parent);
        // Captures copies of the log and name rather than this.
        QObject::connect(edit, &QObject::destroyed, [log = log_, name = name_] { log->append(name + " widget gone"); });
        return edit;
    }
    bool translateKey(const QKeyEvent& e) override
    {
        log_->append(name_ + " key " + QKeySequence(e.keyCombination()).toString());
        // Only KeyPress counts; the host always passes a KeyPress copy, so this also claims keys
        // at the ShortcutOverride stage. Every offer is logged, used or not.
        return e.type() == QEvent::KeyPress && keys_.contains(e.keyCombination());
    }

private:
    Log log_;
    QString name_;
    QSet<QKeyCombination> keys_;
    bool makeWidget_;
};

// An object that is no control.
class NotAControl : public ComObject<NotAControl, ISupportErrorInfo> {
public:
    explicit NotAControl(Log log) : log_(std::move(log)) {}
    ~NotAControl() override { log_->append("plain released"); }
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }

private:
    Log log_;
};

// Joins log entries so a failure prints the whole sequence.
std::string joined(const QStringList& list) { return list.join(" | ").toStdString(); }

bool isEmptyPane(const ControlHost& host)
{
    // Empty means no control, no widget and no child widget of any kind left in the host.
    return !host.control() && !host.controlWidget() && host.findChildren<QWidget*>().isEmpty();
}

TEST(ControlHost, WidgetFillsTheHost)
{
    Log log = std::make_shared<QStringList>();
    ControlHost host;
    ASSERT_TRUE(host.createControl(TestControl::create(log, "c").get()));
    ASSERT_EQ(host.lastError(), S_OK);
    QWidget* w = host.controlWidget();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->parentWidget(), &host);
    host.resize(320, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The layout may set the child's geometry after resize returns, hence the waits; each size
    // must be matched exactly.
    EXPECT_TRUE(zv::test::waitFor([&] { return w->geometry() == host.rect(); }));
    host.resize(641, 479);
    EXPECT_TRUE(zv::test::waitFor([&] { return w->geometry() == host.rect(); }));
    host.resize(10, 10);
    EXPECT_TRUE(zv::test::waitFor([&] { return w->geometry() == host.rect(); }));
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;      // the line edit's text afterwards
    const char* shortcut;  // the window action that fired, if any
};

// Presses the case's key in a control hosted in a window with three shortcuts of its own.
void pressInHostedControl(const KeyCase& c)
{
    Log log = std::make_shared<QStringList>();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* host = new ControlHost;
    layout->addWidget(host);
    // Ctrl+K is also claimed by the control, Ctrl+J is not, and Ctrl+A is the line edit's own
    // select-all.
    for (const char* seq : {"Ctrl+K", "Ctrl+J", "Ctrl+A"}) {
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(seq));
        QObject::connect(action, &QAction::triggered, [log, seq] { log->append(QString("action ") + seq); });
        window.addAction(action);
    }
    // The control claims one plain letter, a function key and one combination that is also a
    // window shortcut.
    QSet<QKeyCombination> keys{Qt::Key_X, Qt::Key_F5, Qt::ControlModifier | Qt::Key_K};
    ASSERT_TRUE(host->createControl(TestControl::create(log, "c", keys).get()));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* edit = qobject_cast<QLineEdit*>(host->controlWidget());
    ASSERT_TRUE(edit);
    host->setFocus();  // the host hands focus to its control
    ASSERT_TRUE(zv::test::waitFor([&] { return QApplication::focusWidget() == edit; }));
    // Drops the entries from creation and focus, leaving only the key click's.
    log->clear();

    const auto combination = QKeyCombination(c.modifiers, c.key);
    // keyClick presses and releases the modifier and the key; releases are never offered, so the
    // log holds one entry per press.
    QTest::keyClick(edit, c.key, c.modifiers);

    // Offered once each, the modifier's own press included.
    QStringList expected;
    if (c.modifiers & Qt::ControlModifier) expected << "c key Control";
    expected << "c key " + QKeySequence(combination).toString();
    // A shortcut the control declined fires after the control was offered the key.
    if (*c.shortcut) expected << c.shortcut;
    EXPECT_EQ(joined(*log), joined(expected));
    EXPECT_EQ(edit->text().toStdString(), c.text);
}

TEST(ControlHost, KeysReachTheControlFirst)
{
    // Ctrl+J passes and fires the action, so the line edit gets no press and stays empty; Ctrl+A
    // passes, but the line edit takes it as select-all, so no action fires.
    const KeyCase cases[] = {
        {"letter passes", Qt::Key_A, Qt::NoModifier, "a", ""},
        {"letter used", Qt::Key_X, Qt::NoModifier, "", ""},
        {"function key used", Qt::Key_F5, Qt::NoModifier, "", ""},
        {"shortcut key used", Qt::Key_K, Qt::ControlModifier, "", ""},
        {"shortcut key passes", Qt::Key_J, Qt::ControlModifier, "", "action Ctrl+J"},
        // The window's shortcut that the line edit wants for itself: the control still comes first.
        {"select all passes", Qt::Key_A, Qt::ControlModifier, "", ""},
    };
    // Each case builds its own window, so no focus or shortcut state carries over.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        pressInHostedControl(c);
    }
}

TEST(ControlHost, DestructionDestroysTheWindowThenReleases)
{
    Log log = std::make_shared<QStringList>();
    auto* host = new ControlHost;
    ASSERT_TRUE(host->createControl(TestControl::create(log, "c").get()));
    QPointer<QWidget> widget = host->controlWidget();
    // Deleting the host runs destroyControl: window destroyed, widget gone, then the last
    // reference released.
    delete host;
    ASSERT_FALSE(widget);
    EXPECT_EQ(joined(*log), joined(QStringList({"c create", "c destroy", "c widget gone", "c released"})));

    // A client that still holds the control keeps it alive, not its window.
    log->clear();
    host = new ControlHost;
    ASSERT_TRUE(host->createControl(TestControl::create(log, "d").get()));
    // A reference of the client's own, so the host's destruction cannot free the object.
    ComPtr<IControlWindow> kept = host->queryControl<IControlWindow>();
    ASSERT_TRUE(kept);
    delete host;
    // No "released" yet: only the window went with the host.
    EXPECT_EQ(joined(*log), joined(QStringList({"d create", "d destroy", "d widget gone"})));
    kept.reset();
    EXPECT_EQ(log->last().toStdString(), "d released");
}

TEST(ControlHost, AnotherControlReplacesTheFirst)
{
    Log log = std::make_shared<QStringList>();
    ControlHost host;
    ASSERT_TRUE(host.createControl(TestControl::create(log, "a").get()));
    ASSERT_TRUE(host.createControl(TestControl::create(log, "b").get()));
    // The second createControl fully tears down the first control before creating the second.
    EXPECT_EQ(joined(*log), joined(QStringList({"a create", "a destroy", "a widget gone", "a released", "b create"})));
    ASSERT_EQ(host.findChildren<QLineEdit*>().size(), 1);
}

TEST(ControlHost, FailureLeavesAnEmptyPane)
{
    Log log = std::make_shared<QStringList>();
    ControlHost host;
    host.resize(200, 100);
    host.show();

    // The cast selects the IUnknown overload over the QString one.
    ASSERT_FALSE(host.createControl(static_cast<IUnknown*>(nullptr)));
    ASSERT_EQ(host.lastError(), E_POINTER);
    ASSERT_TRUE(isEmptyPane(host));

    // A failed creation also removes the control that was there.
    ASSERT_TRUE(host.createControl(TestControl::create(log, "old").get()));
    // NotAControl lacks IControlWindow, and the call first destroyed "old".
    ASSERT_FALSE(host.createControl(NotAControl::create(log).get()));
    ASSERT_EQ(host.lastError(), E_NOINTERFACE);
    ASSERT_TRUE(isEmptyPane(host));

    // With no widget the mixin answers E_FAIL; the host then calls no DestroyControlWindow, so
    // "blank destroy" never appears.
    ASSERT_FALSE(host.createControl(TestControl::create(log, "blank", QSet<QKeyCombination>{}, false).get()));
    ASSERT_EQ(host.lastError(), E_FAIL);
    ASSERT_TRUE(isEmptyPane(host));
    EXPECT_EQ(joined(*log), joined(QStringList({"old create", "old destroy", "old widget gone", "old released",
                                                "plain released", "blank create", "blank released"})));

    // Keys go on as usual in an empty pane.
    auto* edit = new QLineEdit(&host);
    QTest::keyClick(edit, Qt::Key_Q);
    EXPECT_EQ(edit->text().toStdString(), "q");
}

TEST(ControlHost, UnknownClassFailsCleanly)
{
    zv::test::PrivateHives hives;
    struct Case {
        const char* name;
        HRESULT expected;
    } cases[] = {
        {"No.SuchClass", CO_E_CLASSSTRING},
        {"", CO_E_CLASSSTRING},
        {"{CCA92FBA-9C78-496E", CO_E_CLASSSTRING},
        {"{CCA92FBA-9C78-496E-AE28-364002CB503D}", REGDB_E_CLASSNOTREG},  // well formed, not registered
    };
    // The last name is CLSID_TestPane's own GUID, unregistered here because this test never loads
    // the module; malformed names, the empty one included, give CO_E_CLASSSTRING instead.
    for (const Case& c : cases) {
        ControlHost host;
        ASSERT_TRUE(!host.createControl(QString(c.name))) << c.name;
        ASSERT_EQ(host.lastError(), c.expected);
        ASSERT_TRUE(isEmptyPane(host));
    }
}

TEST(ControlHost, ControlOfARegisteredModule)
{
    zv::test::PrivateHives hives;
    // Loads the test pane module and calls its DllRegisterServer, after which the registry knows
    // the class as a control.
    void* module = dlopen(ZV_TEST_PANE_MODULE, RTLD_NOW);
    ASSERT_TRUE(module) << dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg(), S_OK);
    ASSERT_TRUE(zv::isControlClass(CLSID_TestPane));

    // The same class, once by ProgID and once by braced CLSID string.
    for (const QString& name : {QString(kTestPaneProgId), QString::fromStdString(CLSID_TestPane.toString())}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* host = new ControlHost;
        layout->addWidget(host);
        ASSERT_TRUE(host->createControl(name)) << name.toStdString();
        auto* label = qobject_cast<QLabel*>(host->controlWidget());
        ASSERT_TRUE(label);
        ASSERT_EQ(label->text().toStdString(), "Test pane");
        ASSERT_TRUE(host->queryControl<IControlWindow>());

        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        host->setFocus();
        // The watched object is the host itself, which isInside accepts, so the control is offered
        // F2 and relabels.
        QTest::keyClick(host, Qt::Key_F2);
        ASSERT_EQ(label->text().toStdString(), "F2");

        QPointer<QLabel> gone = label;
        // Deleting the host destroys the control's label with it.
        delete host;
        ASSERT_FALSE(gone);
    }
}

}  // namespace
