#pragma once
// Driving the dialog pages that the dialog runtime shows in the browser, from a
// test: finding the one shown now, acting on it from inside its modal loop, and
// running script in its page. Header only, for the browser tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include "platform/testsupport/sanitizer/slowdown.h"

namespace zv::test {

// The innermost dialog page shown now; null when none.
inline QDialog* openDialogPage()
{
    QDialog* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || d->objectName() != QLatin1String("TamsinHTMLDialog") || !d->isVisible()) continue;
        // The innermost: a dialog whose ancestors include the one found so far.
        if (!found || found->isAncestorOf(d) || d->parentWidget() == found) found = d;
    }
    return found;
}

inline QWebEngineView* dialogPageView(QDialog* dialog)
{
    return dialog ? dialog->findChild<QWebEngineView*>() : nullptr;
}

// Whether the page has sized its dialog and shown it.
inline bool dialogPageRevealed(QDialog* dialog) { return dialog && dialog->property("revealed").toBool(); }

// Calls action once a dialog page other than outer is open (and, with shownByPage,
// revealed by its page), from inside the modal loop of the call the test makes next.
// One that is not there in time fails the test, and is closed whenever it opens while
// the test still runs: a test whose wait gave up ends, it never stays in a modal loop
// that nobody closes.
inline void whenDialogPageOpen(std::function<void(QDialog*)> action, bool shownByPage, QDialog* outer, int deadlineMs)
{
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(deadlineMs * kSanitizerSlowdown);
    auto late = std::make_shared<bool>(false);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(timer, &QTimer::timeout,
                     [timer, deadline, late, test, action = std::move(action), shownByPage, outer] {
                         auto end = [timer] {
                             timer->stop();
                             timer->deleteLater();
                         };
                         // A dialog of a later test is that test's own.
                         if (::testing::UnitTest::GetInstance()->current_test_info() != test) return end();
                         QDialog* d = openDialogPage();
                         if (d == outer) d = nullptr;
                         if (d && !*late && (!shownByPage || dialogPageRevealed(d))) {
                             end();
                             action(d);
                         } else if (deadline->hasExpired()) {
                             if (!*late) ADD_FAILURE() << "no dialog was shown in time";
                             *late = true;
                             if (!d) return;
                             end();
                             d->done(2);
                         }
                     });
    timer->start(10);
}

// Runs script in the page of dialog and answers its result.
inline QVariant runInDialogPage(QDialog* dialog, const QString& script, int deadlineMs)
{
    QWebEngineView* view = dialogPageView(dialog);
    if (!view) return {};
    bool finished = false;
    QVariant result;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        finished = true;
    });
    if (!QTest::qWaitFor([&] { return finished; }, deadlineMs)) ADD_FAILURE() << "the page did not answer";
    return result;
}

}  // namespace zv::test
