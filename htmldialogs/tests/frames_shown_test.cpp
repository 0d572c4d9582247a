// Dialog windows under a real window manager (openbox on a display of its own): the
// frame a page asks for with Resize is the frame the dialog gets, title and border included, and
// the page shows on the screen itself, not only in the window.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "common/tamsindialog.h"
#include "platform/com/classregistry.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/scriptedui.h"
#include "platform/ui/uiservices.h"
#include "webtest.h"

namespace zv::htmldialogs::test {
namespace {

// Frames come from the window manager only with shown windows.
const bool kFramesShown = zv::test::shownWindows();

// How many colours the screen shows inside a rectangle (of the root window, as a screen capture
// reads it): a page drawn has its text and fields, a blank or black area one colour.
int coloursOnScreen(const QRect& r)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    return int(colours.size());
}

TEST(DialogFrames, ResizeGivesTheWholeFrameThatSize)
{
    Site site;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<ITamsinDialogCtrl> host;
    ASSERT_EQ(zv::createInstance(CLSID_TamsinDialogCtrl, &host), S_OK);
    struct Case {
        bool resizable;
        QSize size;
    };
    // The fixed kind loses the handle a window the user may size has at its bottom.
    const Case cases[] = {{false, {300, 220}}, {true, {300, 220}}, {false, {451, 333}}};
    for (const Case& c : cases) {
        const std::string what = (c.resizable ? "resizable " : "fixed ") + std::to_string(c.size.width()) + "x" +
                                 std::to_string(c.size.height());
        QRect frame, inside;
        whenOpen([&](QDialog* d) {
            // Framed, and settled: the window manager frames a window again when its size hints change,
            // and the page's Resize comes when its script has run (late on a slow machine).
            waitFor([&] { return d->frameGeometry() != d->geometry() && d->frameGeometry().size() == c.size; });
            QTest::qWait(500);
            frame = d->frameGeometry();
            inside = d->geometry();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Variant a1, a2,
            a3("external.Resize(" + std::to_string(c.size.width()) + ", " + std::to_string(c.size.height()) + ");"),
            out;
        const Bstr page(site.page("script.html"));
        EXPECT_EQ(c.resizable ? host->ShowResizableHTMLDialog(page, &a1, &a2, &a3, &out)
                              : host->ShowHTMLDialog(page, &a1, &a2, &a3, &out),
                  S_FALSE)
            << what;
        EXPECT_EQ(frame.size(), c.size) << what;
        EXPECT_LT(inside.height(), frame.height()) << what << ": a title bar";
    }
}

// The program's own dialog pages ask for a frame that holds the page they lay out: inside the title
// and border there is room for the whole body, however large its style makes it.
TEST(DialogFrames, ShippedPagesShowWhole)
{
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<ITamsinDialogCtrl> host;
    ASSERT_EQ(zv::createInstance(CLSID_TamsinDialogCtrl, &host), S_OK);
    struct Case {
        const char* page;
        QSize body;  // as the page's style sets it
    };
    const Case cases[] = {{"Project/project.html", {440, 360}}, {"Connections/AddConnection.html", {470, 330}}};
    for (const Case& c : cases) {
        QRect inside;
        int colours = 0;
        whenOpen([&](QDialog* d) {
            waitFor([&] { return d->frameGeometry() != d->geometry(); });
            QTest::qWait(500);
            inside = d->geometry();
            waitFor([&] { return (colours = coloursOnScreen(inside)) > 8; });
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Variant a1, a2, a3, out;
        const Bstr page((zv::test::buildRoot() / "Components" / "Dialogs" / c.page).string());
        host->ShowHTMLDialog(page, &a1, &a2, &a3, &out);
        EXPECT_GE(inside.width(), c.body.width()) << c.page;
        EXPECT_GE(inside.height(), c.body.height()) << c.page;
        EXPECT_GT(colours, 8) << c.page << ": the screen shows the dialog's page blank";
    }
}

}  // namespace
}  // namespace zv::htmldialogs::test
