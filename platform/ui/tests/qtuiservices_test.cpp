// The Qt boxes and dialogs under the offscreen platform: a timer finds the
// dialog the call opened and presses its buttons as a user would.

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testsupport/qtwait.h"
#include "platform/ui/monitors.h"
#include "platform/ui/qtuiservices.h"
#include "whenshown.h"

using namespace zv::ui;
using zv::test::whenShown;

namespace {

// Maps the name after "click:" to its standard button; an unknown name gives NoButton, for which
// box->button finds nothing and no button is clicked.
QMessageBox::StandardButton buttonNamed(const QString& name)
{
    static const QHash<QString, QMessageBox::StandardButton> names = {
        {"Ok", QMessageBox::Ok},       {"Cancel", QMessageBox::Cancel}, {"Abort", QMessageBox::Abort},
        {"Retry", QMessageBox::Retry}, {"Ignore", QMessageBox::Ignore}, {"Yes", QMessageBox::Yes},
        {"No", QMessageBox::No}};
    return names.value(name, QMessageBox::NoButton);
}

// What the opened box showed, recorded inside the callback while the box is still up, so the test
// can check it after MessageBox has returned.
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
        // Sorting makes the comparison independent of the order the box lays its buttons out in;
        // each case's expected list is sorted the same way.
        for (QAbstractButton* b : box->buttons()) seen->buttons << box->standardButton(b);
        std::sort(seen->buttons.begin(), seen->buttons.end());
        // A box with no default button leaves NoButton.
        if (box->defaultButton()) seen->defaultButton = box->standardButton(box->defaultButton());
        seen->parent = box->parentWidget();
        if (action.startsWith("click:")) {
            // mid(6) skips the six characters of "click:", so "click:Retry" presses Retry.
            if (QAbstractButton* b = box->button(buttonNamed(action.mid(6)))) b->click();
        } else if (action == "key:Return") {
            // Return presses the box's default button, so the MB_DEFBUTTON cases show which button
            // the box made the default.
            QTest::keyClick(box, Qt::Key_Return);
        } else if (action == "key:Escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
}

// The Qt implementation installed for each test.
class QtUiServices : public ::testing::Test {
protected:
    // Makes the Qt services current for each test's lifetime, so MessageBox and the dialog
    // functions reach them, and puts back the previous ones afterwards.
    ScopedInstall installed{qtServices()};
};

TEST_F(QtUiServices, MessageBoxAnswers)
{
    using SB = QMessageBox::StandardButton;
    const QList<SB> ok{SB::Ok}, okCancel{SB::Ok, SB::Cancel}, yesNo{SB::Yes, SB::No},
        yesNoCancel{SB::Yes, SB::No, SB::Cancel}, ari{SB::Abort, SB::Retry, SB::Ignore},
        retryCancel{SB::Retry, SB::Cancel};
    // Without an MB_DEFBUTTON flag the first button is the default, and Escape answers what the
    // console table gives for closing: IDOK for OK alone, IDNO for Yes/No, IDABORT for
    // Abort/Retry/Ignore.
    struct Case {
        const char* name;
        UINT type;
        const char* action;
        int expected;
        QList<SB> buttons;
        SB defaultButton;
    } cases[] = {
        {"ok return", MB_OK, "key:Return", IDOK, ok, SB::Ok},
        {"ok escape", MB_OK | MB_ICONERROR, "key:Escape", IDOK, ok, SB::Ok},
        {"okcancel cancel", MB_OKCANCEL, "click:Cancel", IDCANCEL, okCancel, SB::Ok},
        {"okcancel def2 return", MB_OKCANCEL | MB_DEFBUTTON2, "key:Return", IDCANCEL, okCancel, SB::Cancel},
        {"yesno yes", MB_YESNO | MB_ICONQUESTION, "click:Yes", IDYES, yesNo, SB::Yes},
        {"yesno def2 return", MB_YESNO | MB_DEFBUTTON2, "key:Return", IDNO, yesNo, SB::No},
        {"yesno escape", MB_YESNO, "key:Escape", IDNO, yesNo, SB::Yes},
        {"yesnocancel def3 return", MB_YESNOCANCEL | MB_DEFBUTTON3, "key:Return", IDCANCEL, yesNoCancel, SB::Cancel},
        {"yesnocancel no", MB_YESNOCANCEL | MB_ICONWARNING, "click:No", IDNO, yesNoCancel, SB::Yes},
        {"abortretryignore retry", MB_ABORTRETRYIGNORE, "click:Retry", IDRETRY, ari, SB::Abort},
        {"abortretryignore ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "key:Return", IDIGNORE, ari, SB::Ignore},
        {"abortretryignore escape", MB_ABORTRETRYIGNORE, "key:Escape", IDABORT, ari, SB::Abort},
        {"retrycancel retry", MB_RETRYCANCEL | MB_TOPMOST | MB_SETFOREGROUND, "click:Retry", IDRETRY, retryCancel,
         SB::Retry},
    };
    // Taken by non-const reference because each case's expected buttons are sorted in place before
    // comparing.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        pressWhenShown(c.action, &seen);
        int answer = MessageBox(nullptr, "Continue?", "Zorvane", c.type);
        EXPECT_EQ(answer, c.expected);
        std::sort(c.buttons.begin(), c.buttons.end());
        EXPECT_TRUE(seen.buttons == c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_EQ(seen.title.toStdString(), "Zorvane");
    }
}

TEST_F(QtUiServices, MessageBoxShowsTextPlainWithIconAndOwner)
{
    QWidget window;
    window.show();
    window.activateWindow();
    // A null owner means the active window, so the window must be active before any box is asked
    // for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(widgetOf(activeWindow()), &window);

    struct Case {
        UINT type;
        QMessageBox::Icon icon;
    } cases[] = {{MB_ICONERROR, QMessageBox::Critical},          {MB_ICONSTOP, QMessageBox::Critical},
                 {MB_ICONQUESTION, QMessageBox::Question},       {MB_ICONWARNING, QMessageBox::Warning},
                 {MB_ICONINFORMATION, QMessageBox::Information}, {MB_OK, QMessageBox::NoIcon}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Closing a box leaves no active window on this platform: make it active again.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        SeenBox seen;
        pressWhenShown("key:Return", &seen);
        // Text from data that looks like markup is shown as it is.
        ASSERT_EQ(MessageBox(nullptr, "<b>Can't</b> open\n\"a.txt\"", "", c.type), IDOK);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.text.toStdString(), "<b>Can't</b> open\n\"a.txt\"");
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.title.toStdString(), "Error");
        EXPECT_EQ(seen.parent, &window);  // a null owner is the active window
    }

    // other is never shown, yet passing its handle parents the box to it instead of the active
    // window.
    QWidget other;
    SeenBox seen;
    pressWhenShown("click:No", &seen);
    ASSERT_EQ(MessageBox(windowHandle(&other), "t", "c", MB_YESNO), IDNO);
    EXPECT_EQ(seen.parent, &other);
}

TEST_F(QtUiServices, MessageBoxFromWorkerThreadShowsOnGuiThread)
{
    SeenBox seen;
    pressWhenShown("click:Yes", &seen);
    // Written on the worker and read here, hence atomic; 0 means no answer yet.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBox(nullptr, "From a worker", "Upload", MB_YESNO); });
    // This thread waits up to twenty seconds for the worker's answer, while the box the worker
    // asked for is shown on the GUI thread and answered Yes.
    const bool answered = zv::test::waitFor([&] { return answer != 0; }, std::chrono::seconds(20));
    // Joined before the asserts: an ASSERT that returned early would leave a joinable std::thread,
    // whose destructor ends the program.
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer.load(), IDYES);
    EXPECT_EQ(seen.text.toStdString(), "From a worker");
}

TEST_F(QtUiServices, FileDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Title, folder, file name, filter and default extension, in that order.
    FileDialogOptions options{"Save the page", dir.path().toStdString(), "", "Pages (*.htm)|*.htm|", "htm"};

    whenShown<QFileDialog>([&](QFileDialog* d) {
        // A name chosen without an extension: the answer must be page.htm, with the default
        // extension added.
        d->selectFile(dir.filePath("page"));
        static_cast<QDialog*>(d)->accept();  // QFileDialog's own accept is protected
    });
    // value_or makes a failure print "(none)" instead of an empty optional.
    EXPECT_EQ(getSaveFileName(nullptr, options).value_or("(none)"), dir.filePath("page.htm").toStdString());

    // Rejecting any of the dialogs answers an empty optional.
    whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(getOpenFileName(nullptr, options));

    whenShown<QFileDialog>([&](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(browseForFolder(nullptr, "Please select a folder", dir.path().toStdString()));
}

TEST_F(QtUiServices, ColourDialogKeepsWindowsChannelOrder)
{
    QColor seen;
    whenShown<QColorDialog>([&](QColorDialog* d) {
        // Recorded to show that RGB(1, 2, 3), red in the low byte, reached the dialog as red 1,
        // green 2, blue 3.
        seen = d->currentColor();
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    // 0xFFFFFFFF cannot come from RGB, whose top byte is zero, so a cancelled dialog cannot pass
    // by accident.
    EXPECT_EQ(chooseColor(nullptr, RGB(1, 2, 3)).value_or(0xFFFFFFFF), RGB(10, 20, 30));
    EXPECT_TRUE(seen == QColor(1, 2, 3)) << seen.name().toStdString();

    whenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
    EXPECT_FALSE(chooseColor(nullptr, 0));
}

TEST_F(QtUiServices, FontDialogRoundTrip)
{
    // A family the dialog lists with a bold style (aliases such as "Sans" have none).
    QString family;
    // Only a family listing both Bold and Italic styles lets the dialog set each flag; the first
    // such family is used, and the test is skipped where none is installed.
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::styles(f).contains("Bold") && QFontDatabase::styles(f).contains("Italic")) {
            family = f;
            break;
        }
    if (family.isEmpty()) GTEST_SKIP() << "no font family with bold and italic styles installed";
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
    // FontChoice is face, point size, bold, italic: an italic 11-point font goes in, the dialog
    // must show it, and the 14-point bold upright font set there comes back.
    std::optional<FontChoice> font = chooseFont(nullptr, {family.toStdString(), 11, false, true});
    ASSERT_TRUE(font);
    EXPECT_EQ(seen.family().toStdString(), family.toStdString());
    EXPECT_EQ(seen.pointSize(), 11);
    EXPECT_TRUE(seen.italic());
    EXPECT_EQ(font->pointSize, 14);
    EXPECT_TRUE(font->bold);
    EXPECT_FALSE(font->italic);
    EXPECT_EQ(font->face, family.toStdString());

    whenShown<QFontDialog>([](QFontDialog* d) { d->reject(); });
    EXPECT_FALSE(chooseFont(nullptr, {family.toStdString(), 11, false, false}));
}

TEST_F(QtUiServices, PasswordBoxHidesWhatIsTypedAndShowsThePromptAsText)
{
    QString label;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenShown<QInputDialog>([&](QInputDialog* d) {
        echo = d->textEchoMode();
        // The prompt's label is the plain-text one, so markup in the prompt shows literally.
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->textFormat() == Qt::PlainText) label = l->text();
        d->setTextValue(QStringLiteral("s3cret \u00e9"));
        d->accept();
    });
    // The accented character comes back UTF-8 encoded in the std::string.
    EXPECT_EQ(askPassword(nullptr, "Password", "The password of <b>Shop</b>:"), "s3cret \xc3\xa9");
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(label.toStdString(), "The password of <b>Shop</b>:");

    whenShown<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_FALSE(askPassword(nullptr, "Password", "again"));
}

// Two monitors side by side: the one a rectangle overlaps most, else the nearest.
TEST_F(QtUiServices, MonitorOfRect)
{
    // Worked cases: x 900 to 1300 overlaps monitor 0 by 124 and monitor 1 by 276, so 1; rectangles
    // at x 5000, x -500 and y 2000 touch neither and expect 1, 0 and 0; an empty list gives -1.
    const std::vector<QRect> monitors{QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 800)};
    struct Case {
        QRect rect;
        int monitor;
    } cases[] = {
        {QRect(10, 10, 90, 90), 0},    {QRect(1100, 10, 100, 90), 1}, {QRect(900, 0, 400, 100), 1},
        {QRect(5000, 0, 100, 100), 1}, {QRect(-500, 0, 100, 100), 0}, {QRect(100, 2000, 10, 10), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::ui::monitorOfRect(c.rect, monitors), c.monitor) << c.rect.x();
    EXPECT_EQ(zv::ui::monitorOfRect(QRect(0, 0, 10, 10), {}), -1);
    // The real screens: a rectangle anywhere lies on one of them.
    auto area = zv::ui::workAreaOfRect(QRect(-5000, -5000, 10, 10));
    EXPECT_TRUE(area && !area->isEmpty());
}

}  // namespace
