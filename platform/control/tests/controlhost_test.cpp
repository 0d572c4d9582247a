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

#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/control/controlhost.h"
#include "platform/control/controlwindowqt.h"
#include "platform/testsupport/testenv.h"
#include "testpane.h"

using zv::ControlHost;

namespace {

using Log = std::shared_ptr<QStringList>;

// A control whose widget is a line edit; it uses the keys it is given and
// writes what happens to it into a log shared with the test.
class TestControl : public ComObject<TestControl, ControlWindowImpl> {
public:
    TestControl(Log log, QString name, QSet<QKeyCombination> keys = {}, bool makeWidget = true)
        : log_(std::move(log)), name_(std::move(name)), keys_(std::move(keys)), makeWidget_(makeWidget)
    {
    }
    ~TestControl() override { log_->append(name_ + " released"); }

    HRESULT DestroyControlWindow() override
    {
        log_->append(name_ + " destroy");
        return ControlWindowImpl::DestroyControlWindow();
    }

protected:
    QWidget* createControlWidget(QWidget* parent) override
    {
        log_->append(name_ + " create");
        if (!makeWidget_) return nullptr;
        auto* edit = new QLineEdit(parent);
        QObject::connect(edit, &QObject::destroyed, [log = log_, name = name_] { log->append(name + " widget gone"); });
        return edit;
    }
    bool translateKey(const QKeyEvent& e) override
    {
        log_->append(name_ + " key " + QKeySequence(e.keyCombination()).toString());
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

bool isEmptyPane(const ControlHost& host)
{
    return !host.control() && !host.controlWidget() && host.findChildren<QWidget*>().isEmpty();
}

}  // namespace

class ControlHostTest : public QObject {
    Q_OBJECT

private slots:
    void widgetFillsTheHost()
    {
        Log log = std::make_shared<QStringList>();
        ControlHost host;
        QVERIFY(host.createControl(TestControl::create(log, "c").get()));
        QCOMPARE(host.lastError(), S_OK);
        QWidget* w = host.controlWidget();
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), &host);
        host.resize(320, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_COMPARE(w->geometry(), host.rect());
        host.resize(641, 479);
        QTRY_COMPARE(w->geometry(), host.rect());
        host.resize(10, 10);
        QTRY_COMPARE(w->geometry(), host.rect());
    }

    void keysReachTheControlFirst_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");      // the line edit's text afterwards
        QTest::addColumn<QString>("shortcut");  // the window action that fired, if any
        QTest::newRow("letter passes") << int(Qt::Key_A) << int(Qt::NoModifier) << "a" << "";
        QTest::newRow("letter used") << int(Qt::Key_X) << int(Qt::NoModifier) << "" << "";
        QTest::newRow("function key used") << int(Qt::Key_F5) << int(Qt::NoModifier) << "" << "";
        QTest::newRow("shortcut key used") << int(Qt::Key_K) << int(Qt::ControlModifier) << "" << "";
        QTest::newRow("shortcut key passes") << int(Qt::Key_J) << int(Qt::ControlModifier) << ""
                                             << "action Ctrl+J";
        // The window's shortcut that the line edit wants for itself: the control still comes first.
        QTest::newRow("select all passes") << int(Qt::Key_A) << int(Qt::ControlModifier) << "" << "";
    }

    void keysReachTheControlFirst()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);

        Log log = std::make_shared<QStringList>();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* host = new ControlHost;
        layout->addWidget(host);
        for (const char* seq : {"Ctrl+K", "Ctrl+J", "Ctrl+A"}) {
            auto* action = new QAction(&window);
            action->setShortcut(QKeySequence(seq));
            QObject::connect(action, &QAction::triggered, [log, seq] { log->append(QString("action ") + seq); });
            window.addAction(action);
        }
        QSet<QKeyCombination> keys{Qt::Key_X, Qt::Key_F5, Qt::ControlModifier | Qt::Key_K};
        QVERIFY(host->createControl(TestControl::create(log, "c", keys).get()));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* edit = qobject_cast<QLineEdit*>(host->controlWidget());
        QVERIFY(edit);
        host->setFocus();  // the host hands focus to its control
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        log->clear();

        const auto combination = QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key));
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Offered once each, the modifier's own press included.
        QStringList expected;
        if (modifiers & Qt::ControlModifier) expected << "c key Control";
        expected << "c key " + QKeySequence(combination).toString();
        if (!shortcut.isEmpty()) expected << shortcut;
        QCOMPARE(log->join(" | "), expected.join(" | "));
        QCOMPARE(edit->text(), text);
    }

    void destructionDestroysTheWindowThenReleases()
    {
        Log log = std::make_shared<QStringList>();
        auto* host = new ControlHost;
        QVERIFY(host->createControl(TestControl::create(log, "c").get()));
        QPointer<QWidget> widget = host->controlWidget();
        delete host;
        QVERIFY(!widget);
        QCOMPARE(*log, QStringList({"c create", "c destroy", "c widget gone", "c released"}));

        // A client that still holds the control keeps it alive, not its window.
        log->clear();
        host = new ControlHost;
        QVERIFY(host->createControl(TestControl::create(log, "d").get()));
        ComPtr<IControlWindow> kept = host->queryControl<IControlWindow>();
        QVERIFY(kept);
        delete host;
        QCOMPARE(*log, QStringList({"d create", "d destroy", "d widget gone"}));
        kept.reset();
        QCOMPARE(log->last(), QString("d released"));
    }

    void anotherControlReplacesTheFirst()
    {
        Log log = std::make_shared<QStringList>();
        ControlHost host;
        QVERIFY(host.createControl(TestControl::create(log, "a").get()));
        QVERIFY(host.createControl(TestControl::create(log, "b").get()));
        QCOMPARE(*log, QStringList({"a create", "a destroy", "a widget gone", "a released", "b create"}));
        QCOMPARE(host.findChildren<QLineEdit*>().size(), 1);
    }

    void failureLeavesAnEmptyPane()
    {
        Log log = std::make_shared<QStringList>();
        ControlHost host;
        host.resize(200, 100);
        host.show();

        QVERIFY(!host.createControl(static_cast<IUnknown*>(nullptr)));
        QCOMPARE(host.lastError(), E_POINTER);
        QVERIFY(isEmptyPane(host));

        // A failed creation also removes the control that was there.
        QVERIFY(host.createControl(TestControl::create(log, "old").get()));
        QVERIFY(!host.createControl(NotAControl::create(log).get()));
        QCOMPARE(host.lastError(), E_NOINTERFACE);
        QVERIFY(isEmptyPane(host));

        QVERIFY(!host.createControl(TestControl::create(log, "blank", QSet<QKeyCombination>{}, false).get()));
        QCOMPARE(host.lastError(), E_FAIL);
        QVERIFY(isEmptyPane(host));
        QCOMPARE(*log, QStringList({"old create", "old destroy", "old widget gone", "old released",
                                    "plain released", "blank create", "blank released"}));

        // Keys go on as usual in an empty pane.
        auto* edit = new QLineEdit(&host);
        QTest::keyClick(edit, Qt::Key_Q);
        QCOMPARE(edit->text(), QString("q"));
    }

    void unknownClassFailsCleanly()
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
        for (const Case& c : cases) {
            ControlHost host;
            QVERIFY2(!host.createControl(QString(c.name)), c.name);
            QCOMPARE(host.lastError(), c.expected);
            QVERIFY(isEmptyPane(host));
        }
    }

    void controlOfARegisteredModule()
    {
        zv::test::PrivateHives hives;
        void* module = dlopen(ZV_TEST_PANE_MODULE, RTLD_NOW);
        QVERIFY2(module, dlerror());
        auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
        QVERIFY(reg);
        QCOMPARE(reg(), S_OK);
        QVERIFY(zv::isControlClass(CLSID_TestPane));

        for (const QString& name : {QString(kTestPaneProgId), QString::fromStdString(CLSID_TestPane.toString())}) {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* host = new ControlHost;
            layout->addWidget(host);
            QVERIFY2(host->createControl(name), qPrintable(name));
            auto* label = qobject_cast<QLabel*>(host->controlWidget());
            QVERIFY(label);
            QCOMPARE(label->text(), QString("Test pane"));
            QVERIFY(host->queryControl<IControlWindow>());

            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            host->setFocus();
            QTest::keyClick(host, Qt::Key_F2);
            QCOMPARE(label->text(), QString("F2"));

            QPointer<QLabel> gone = label;
            delete host;
            QVERIFY(!gone);
        }
    }
};

QTEST_MAIN(ControlHostTest)
#include "controlhost_test.moc"
