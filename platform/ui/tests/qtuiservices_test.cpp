// The Qt boxes and dialogs under the offscreen platform: a timer finds the
// dialog the call opened and presses its buttons as a user would.

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/ui/monitors.h"
#include "platform/ui/qtuiservices.h"

using namespace zv::ui;

namespace {

// Acts on the first modal dialog of type D that shows up; rejects whatever is
// open after a generous deadline so that a broken test fails instead of hanging.
template <class D>
void whenShown(std::function<void(D*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(d);
        } else if (clock->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible()) dlg->reject();
        }
    });
    timer->start();
}

QMessageBox::StandardButton buttonNamed(const QString& name)
{
    static const QHash<QString, QMessageBox::StandardButton> names = {
        {"Ok", QMessageBox::Ok},       {"Cancel", QMessageBox::Cancel}, {"Abort", QMessageBox::Abort},
        {"Retry", QMessageBox::Retry}, {"Ignore", QMessageBox::Ignore}, {"Yes", QMessageBox::Yes},
        {"No", QMessageBox::No}};
    return names.value(name, QMessageBox::NoButton);
}

struct SeenBox {
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
};

// action: "click:<Button>" or "key:Return" / "key:Escape".
void pressWhenShown(const QString& action, SeenBox* seen)
{
    whenShown<QMessageBox>([action, seen](QMessageBox* box) {
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->format = box->textFormat();
        seen->icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen->buttons << box->standardButton(b);
        std::sort(seen->buttons.begin(), seen->buttons.end());
        if (box->defaultButton()) seen->defaultButton = box->standardButton(box->defaultButton());
        seen->parent = box->parentWidget();
        if (action.startsWith("click:")) {
            if (QAbstractButton* b = box->button(buttonNamed(action.mid(6)))) b->click();
        } else if (action == "key:Return") {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (action == "key:Escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
}

}  // namespace

class QtUiServicesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installQtServices(); }

    void messageBoxAnswers_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
        using SB = QMessageBox::StandardButton;
        const QList<SB> ok{SB::Ok}, okCancel{SB::Ok, SB::Cancel}, yesNo{SB::Yes, SB::No},
            yesNoCancel{SB::Yes, SB::No, SB::Cancel}, ari{SB::Abort, SB::Retry, SB::Ignore},
            retryCancel{SB::Retry, SB::Cancel};
        QTest::newRow("ok return") << uint(MB_OK) << "key:Return" << IDOK << ok << SB::Ok;
        QTest::newRow("ok escape") << uint(MB_OK | MB_ICONERROR) << "key:Escape" << IDOK << ok << SB::Ok;
        QTest::newRow("okcancel cancel") << uint(MB_OKCANCEL) << "click:Cancel" << IDCANCEL << okCancel << SB::Ok;
        QTest::newRow("okcancel def2 return") << uint(MB_OKCANCEL | MB_DEFBUTTON2) << "key:Return" << IDCANCEL
                                              << okCancel << SB::Cancel;
        QTest::newRow("yesno yes") << uint(MB_YESNO | MB_ICONQUESTION) << "click:Yes" << IDYES << yesNo << SB::Yes;
        QTest::newRow("yesno def2 return") << uint(MB_YESNO | MB_DEFBUTTON2) << "key:Return" << IDNO << yesNo
                                           << SB::No;
        QTest::newRow("yesno escape") << uint(MB_YESNO) << "key:Escape" << IDNO << yesNo << SB::Yes;
        QTest::newRow("yesnocancel def3 return") << uint(MB_YESNOCANCEL | MB_DEFBUTTON3) << "key:Return"
                                                 << IDCANCEL << yesNoCancel << SB::Cancel;
        QTest::newRow("yesnocancel no") << uint(MB_YESNOCANCEL | MB_ICONWARNING) << "click:No" << IDNO
                                        << yesNoCancel << SB::Yes;
        QTest::newRow("abortretryignore retry") << uint(MB_ABORTRETRYIGNORE) << "click:Retry" << IDRETRY << ari
                                                << SB::Abort;
        QTest::newRow("abortretryignore ignore") << uint(MB_ABORTRETRYIGNORE | MB_DEFBUTTON3) << "key:Return"
                                                 << IDIGNORE << ari << SB::Ignore;
        QTest::newRow("abortretryignore escape") << uint(MB_ABORTRETRYIGNORE) << "key:Escape" << IDABORT << ari
                                                 << SB::Abort;
        QTest::newRow("retrycancel retry") << uint(MB_RETRYCANCEL | MB_TOPMOST | MB_SETFOREGROUND) << "click:Retry"
                                           << IDRETRY << retryCancel << SB::Retry;
    }

    void messageBoxAnswers()
    {
        QFETCH(uint, type);
        QFETCH(QString, action);
        QFETCH(int, expected);
        QFETCH(QList<QMessageBox::StandardButton>, buttons);
        QFETCH(QMessageBox::StandardButton, defaultButton);
        SeenBox seen;
        pressWhenShown(action, &seen);
        int answer = MessageBox(nullptr, "Continue?", "Zorvane", type);
        QCOMPARE(answer, expected);
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.defaultButton, defaultButton);
        QCOMPARE(seen.title, QString("Zorvane"));
    }

    void messageBoxShowsTextPlainWithIconAndOwner()
    {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(widgetOf(activeWindow()), &window);

        struct Case {
            UINT type;
            QMessageBox::Icon icon;
        } cases[] = {{MB_ICONERROR, QMessageBox::Critical},     {MB_ICONSTOP, QMessageBox::Critical},
                     {MB_ICONQUESTION, QMessageBox::Question},  {MB_ICONWARNING, QMessageBox::Warning},
                     {MB_ICONINFORMATION, QMessageBox::Information}, {MB_OK, QMessageBox::NoIcon}};
        for (const Case& c : cases) {
            // Closing a box leaves no active window on this platform: make it active again.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            SeenBox seen;
            pressWhenShown("key:Return", &seen);
            // Text from data that looks like markup is shown as it is.
            QCOMPARE(MessageBox(nullptr, "<b>Can't</b> open\n\"a.txt\"", "", c.type), IDOK);
            QCOMPARE(seen.icon, c.icon);
            QCOMPARE(seen.text, QString("<b>Can't</b> open\n\"a.txt\""));
            QCOMPARE(seen.format, Qt::PlainText);
            QCOMPARE(seen.title, QString("Error"));
            QCOMPARE(seen.parent, &window);  // a null owner is the active window
        }

        QWidget other;
        SeenBox seen;
        pressWhenShown("click:No", &seen);
        QCOMPARE(MessageBox(windowHandle(&other), "t", "c", MB_YESNO), IDNO);
        QCOMPARE(seen.parent, &other);
    }

    void messageBoxFromWorkerThreadShowsOnGuiThread()
    {
        SeenBox seen;
        pressWhenShown("click:Yes", &seen);
        std::atomic<int> answer{0};
        std::thread worker([&] { answer = MessageBox(nullptr, "From a worker", "Upload", MB_YESNO); });
        QTRY_VERIFY_WITH_TIMEOUT(answer != 0, 20000);
        worker.join();
        QCOMPARE(answer.load(), IDYES);
        QCOMPARE(seen.text, QString("From a worker"));
    }

    void fileDialogs()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FileDialogOptions options{"Save the page", dir.path().toStdString(), "", "Pages (*.htm)|*.htm|", "htm"};

        whenShown<QFileDialog>([&](QFileDialog* d) {
            d->selectFile(dir.filePath("page"));
            static_cast<QDialog*>(d)->accept();  // QFileDialog's own accept is protected
        });
        QCOMPARE(QString::fromStdString(getSaveFileName(nullptr, options).value_or("(none)")),
                 dir.filePath("page.htm"));

        whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
        QVERIFY(!getOpenFileName(nullptr, options));

        whenShown<QFileDialog>([&](QFileDialog* d) { d->reject(); });
        QVERIFY(!browseForFolder(nullptr, "Please select a folder", dir.path().toStdString()));
    }

    void colourDialogKeepsWindowsChannelOrder()
    {
        QColor seen;
        whenShown<QColorDialog>([&](QColorDialog* d) {
            seen = d->currentColor();
            d->setCurrentColor(QColor(10, 20, 30));
            d->accept();
        });
        QCOMPARE(chooseColor(nullptr, RGB(1, 2, 3)).value_or(0xFFFFFFFF), RGB(10, 20, 30));
        QCOMPARE(seen, QColor(1, 2, 3));

        whenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
        QVERIFY(!chooseColor(nullptr, 0));
    }

    void fontDialogRoundTrip()
    {
        // A family the dialog lists with a bold style (aliases such as "Sans" have none).
        QString family;
        for (const QString& f : QFontDatabase::families())
            if (QFontDatabase::styles(f).contains("Bold") && QFontDatabase::styles(f).contains("Italic")) {
                family = f;
                break;
            }
        if (family.isEmpty()) QSKIP("no font family with bold and italic styles installed");
        QFont seen;
        whenShown<QFontDialog>([&](QFontDialog* d) {
            seen = d->currentFont();
            QFont f = d->currentFont();
            f.setStyleName(QString());  // the dialog's style name would outrank weight and slant
            f.setPointSize(14);
            f.setBold(true);
            f.setItalic(false);
            d->setCurrentFont(f);
            d->accept();
        });
        std::optional<FontChoice> font = chooseFont(nullptr, {family.toStdString(), 11, false, true});
        QVERIFY(font);
        QCOMPARE(seen.family(), family);
        QCOMPARE(seen.pointSize(), 11);
        QVERIFY(seen.italic());
        QCOMPARE(font->pointSize, 14);
        QVERIFY(font->bold);
        QVERIFY(!font->italic);
        QCOMPARE(QString::fromStdString(font->face), family);

        whenShown<QFontDialog>([](QFontDialog* d) { d->reject(); });
        QVERIFY(!chooseFont(nullptr, {family.toStdString(), 11, false, false}));
    }

    // Two monitors side by side: the one a rectangle overlaps most, else the nearest.
    void monitorOfRect()
    {
        const std::vector<QRect> monitors{QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 800)};
        struct Case {
            QRect rect;
            int monitor;
        } cases[] = {
            {QRect(10, 10, 90, 90), 0},    {QRect(1100, 10, 100, 90), 1}, {QRect(900, 0, 400, 100), 1},
            {QRect(5000, 0, 100, 100), 1}, {QRect(-500, 0, 100, 100), 0}, {QRect(100, 2000, 10, 10), 0},
        };
        for (const Case& c : cases) QCOMPARE(zv::ui::monitorOfRect(c.rect, monitors), c.monitor);
        QCOMPARE(zv::ui::monitorOfRect(QRect(0, 0, 10, 10), {}), -1);
        // The real screens: a rectangle anywhere lies on one of them.
        auto area = zv::ui::workAreaOfRect(QRect(-5000, -5000, 10, 10));
        QVERIFY(area && !area->isEmpty());
    }
};

QTEST_MAIN(QtUiServicesTest)
#include "qtuiservices_test.moc"
