// The help pane's web view: the selected row's help shows, links do not
// navigate and scripts inside help texts do not run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>

#include "properties/tamsin/helpview.h"
#include "properties/tamsin/hierviewctrl.h"

namespace zv::properties::tamsin::test {

namespace {

// Pumps the event loop in 20 ms slices with 5 ms sleeps until done() holds. It returns false once
// the deadline passes (20 s by default), so a stalled page fails the assertion instead of hanging
// the test.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// runJavaScript answers through its callback, asynchronously, so this waits for it. The script
// runs in the application world, apart from the page's own scripts. On timeout a failure is
// recorded and an empty string is returned.
QString evaluate(HelpView* view, const QString& script)
{
    QString result;
    bool ready = false;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v.toString();
        ready = true;
    });
    EXPECT_TRUE(waitFor([&] { return ready; }));
    return result;
}

TEST(TamsinHelp, SelectedRowHelpShowsAndStaysInert)
{
    HierViewCtrl pane;
    pane.AddColumn("Property", 50, -1);
    pane.AddColumn("Value", 50, -1);
    pane.resize(300, 300);
    pane.show();
    ASSERT_NE(pane.helpView(), nullptr);
    // Help is only put in after the view's first load has completed.
    ASSERT_TRUE(waitFor([&] { return pane.helpView()->loaded(); }));

    int a = pane.InsertItem("A", -1);
    pane.SetItemHelp(a,
                     "<b id=\"t\">Width</b> of the <a id=\"l\" href=\"https://example.invalid/\">table</a>"
                     "<img src=\"x:\" onerror=\"document.title='ran'\">");
    pane.list()->displayRows();
    // Rows are 16 pixels high, so y 8 falls in the first row. Selecting that row shows its help,
    // which is read back through the element with id t.
    pane.list()->clickAt(5, 8);
    const QString read = "(function(){var e=document.getElementById('t');return e?e.textContent:'';})()";
    ASSERT_TRUE(waitFor([&] { return evaluate(pane.helpView(), read) == "Width"; }));

    const QUrl before = pane.helpView()->url();
    evaluate(pane.helpView(), "document.getElementById('l').click();'';");
    // The link click resolves asynchronously; the view's count of refused navigations shows that
    // it was turned away, and the URL must not change.
    ASSERT_TRUE(waitFor([&] { return pane.helpView()->refusedNavigations() > 0; }));
    EXPECT_EQ(pane.helpView()->url(), before);
    EXPECT_EQ(evaluate(pane.helpView(), read), "Width");
    // The image's onerror handler would set the title to 'ran', so an unchanged title shows that
    // the handler did not run.
    EXPECT_NE(evaluate(pane.helpView(), "document.title"), "ran");

    // Nothing is fetched from elsewhere.
    const int blocked = HelpView::blockedRequests();
    pane.SetHelpText("<img src=\"http://127.0.0.1:9/x.png\">");
    EXPECT_TRUE(waitFor([&] { return HelpView::blockedRequests() > blocked; }));

    pane.DeleteAllItems();
    // Deleting every row empties the help, so the element is gone.
    ASSERT_TRUE(waitFor([&] { return evaluate(pane.helpView(), read).isEmpty(); }));
}

}  // namespace

}  // namespace zv::properties::tamsin::test
