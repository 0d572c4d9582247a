// The page controls as users meet them: a dialog page shown by the real runtime on a
// display of its own under a window manager, driven with real clicks and keys (xdotool).

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWebEngineView>

#include "platform/testsupport/dialogpage.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/xdisplay.h"
#include "webfixture.h"

namespace zv::shellobjects::test {
namespace {

// Focus and popups behave as on a desktop only with shown windows.
const bool kControlsShown = zv::test::shownWindows();

bool clickAt(QPoint global)
{
    return zv::test::xdotool(
        {"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y()), "click", "1"});
}

QComboBox* pageCombo()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("IEComboBox")) return qobject_cast<QComboBox*>(w);
    return nullptr;
}

// The list of a combo box opening and a pick in it are no focus change for the page, and a pick
// is one change: leaving the box afterwards tells a change only when the user typed since.
TEST_F(ShellObjectsWeb, TheComboBoxListIsPartOfTheBox)
{
    QString heard;
    zv::test::whenDialogPageOpen(
        [&](QDialog* d) {
            QComboBox* combo = nullptr;
            QWebEngineView* page = zv::test::dialogPageView(d);
            if (!zv::test::waitFor(
                    [&] { return (combo = pageCombo()) && combo->count() == 2 && d->isActiveWindow(); }) ||
                !page) {
                ADD_FAILURE() << "the page's combo box was not filled in time";
                d->done(2);
                return;
            }
            const QStringList r = zv::test::runInDialogPage(d,
                                                            QStringLiteral("(function () { var r = document."
                                                                           "getElementById('other').getBoundingClien"
                                                                           "tRect(); return (r.left + 20) + ',' + "
                                                                           "(r.top + r.height / 2); })()"),
                                                            10000)
                                      .toString()
                                      .split(',');
            const QPoint other = page->mapToGlobal(QPoint(int(r.value(0).toDouble()), int(r.value(1).toDouble())));
            // Where the box is now: the page may still lay it out while the script above runs.
            auto edit = [&] { return combo->mapToGlobal(QPoint(20, combo->height() / 2)); };
            auto arrow = [&] { return combo->mapToGlobal(QPoint(combo->width() - 6, combo->height() / 2)); };
            auto step = [&](const char* what, bool done) {
                if (!done) ADD_FAILURE() << what;
                return done;
            };
            // Into the box, its list opened, the second item picked, then out into the text box.
            QAbstractItemView* list = combo->view();
            if (step("focus in the box", clickAt(edit()) && zv::test::waitFor([&] { return combo->hasFocus(); })) &&
                step("the list open", clickAt(arrow()) && zv::test::waitFor([&] { return list->isVisible(); })) &&
                step("the second item picked",
                     clickAt(list->viewport()->mapToGlobal(list->visualRect(list->model()->index(1, 0)).center())) &&
                         zv::test::waitFor([&] { return !list->isVisible() && combo->currentText() == "blue"; })) &&
                step("focus in the text box",
                     clickAt(other) && zv::test::waitFor([&] { return !combo->hasFocus(); })) &&
                // Back into the box, a letter typed, and out again.
                step("focus back in the box",
                     clickAt(edit()) && zv::test::waitFor([&] { return combo->hasFocus(); })) &&
                step("a letter typed", zv::test::xdotool({"key", "End", "type", "s"}) &&
                                           zv::test::waitFor([&] { return combo->currentText() == "blues"; })) &&
                step("focus out again", clickAt(other) && zv::test::waitFor([&] { return !combo->hasFocus(); })))
                zv::test::waitFor([&] {
                    heard = zv::test::runInDialogPage(d, QStringLiteral("heard.join('|')"), 10000).toString();
                    return heard.count(QStringLiteral("killfocus")) >= 2;
                });
            d->done(2);
        },
        true, nullptr, 60000);
    Variant out;
    show("combo.html", Variant(), &out);
    EXPECT_EQ(heard.toStdString(), "setfocus|dropdown|change blue|click|killfocus|setfocus|change blues|killfocus");
}

}  // namespace
}  // namespace zv::shellobjects::test
