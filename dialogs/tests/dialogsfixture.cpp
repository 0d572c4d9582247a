/*
 * Builds the fixture for the dialog tests. It registers the listed modules in private hives,
 * creates and initializes the application object, fetches its options interface, and initializes
 * the dialogs manager with the application as IDispatch. Tests queue named actions with whenShown.
 * A 5 ms timer then calls poll, which matches the active modal dialog against the front of that
 * queue and runs its action, or rejects a dialog left open 20 seconds without progress. The
 * recent-list helpers read and write the registry key built from the options' recentprojects
 * value.
 */
#include "dialogsfixture.h"

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QPixmap>

#include "platform/com/classregistry.h"
#include "platform/paths/files.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/demoengine.h"

namespace zv::dialogs::test {

namespace fs = std::filesystem;

DialogsTest::DialogsTest()
{
    zv::test::registerBuildModules(hives, {"ZVOptions", "ZVLang", "ZVSchema", "zvproject", "ZVDialogs"});
    EXPECT_EQ(zv::createInstance("ZVOM.Application", &app), S_OK);
    // Without an application the rest of the setup is skipped, so options and dialogs stay null
    // and every helper below checks before use.
    if (!app) return;
    EXPECT_EQ(app->Initialize(0, -1), S_OK);
    ComPtr<IDispatch> o;
    app->get_Options(o.put());
    // options is set only if get_Options returned an object; option() skips the lookup while it is
    // null.
    if (o) o->QueryInterface(uuidof<IOptionsData>(), options.putVoid());
    EXPECT_EQ(zv::createInstance(CLSID_DialogsMngr, &dialogs, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<IDispatch> d;
    // The manager is handed the application through its IDispatch interface, not IZVApplication.
    app->QueryInterface(IID_IDispatch, d.putVoid());
    if (dialogs) {
        EXPECT_EQ(dialogs->Initialize(d.get()), S_OK);
    }
    // poll runs only while watcher_ is active, and only whenShown starts it.
    QObject::connect(&watcher_, &QTimer::timeout, [this] { poll(); });
}

DialogsTest::~DialogsTest()
{
    // The timer is stopped first so no poll runs while the interfaces below are being released.
    watcher_.stop();
    // Released in reverse order of creation; the application goes last, after Quit.
    dialogs = nullptr;
    options = nullptr;
    if (app) app->Quit();
    app = nullptr;
}

void DialogsTest::whenShown(const char* objectName, std::function<void(QDialog*)> action)
{
    steps_.push_back({objectName, std::move(action)});
    // Each queued step restarts the 20 s deadline that poll measures.
    sinceProgress_.start();
    if (!watcher_.isActive()) watcher_.start(5);
}

void DialogsTest::poll()
{
    // qobject_cast yields null for a modal widget that is not a QDialog, so such widgets are
    // ignored.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A dialog already handled is marked: a later one may live at the same address.
    if (dialog && !dialog->property("zvHandled").toBool() && !steps_.empty() &&
        dialog->objectName().toStdString() == steps_.front().name) {
        // Steps run strictly in queue order: a modal dialog whose objectName differs from the
        // front step is left alone until the deadline rejects it.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        dialog->setProperty("zvHandled", true);
        // For review: ZV_SCREENSHOT_DIR collects each dialog as the test first sees it.
        if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR"); dir && *dir)
            dialog->grab().save(QString::fromUtf8(dir) + "/" + dialog->objectName() + ".png");
        // The count and the clock are updated before the action, so a dialog opened by this action
        // gets a full 20 s of its own.
        ++handled_;
        sinceProgress_.start();
        // Returning here means each timer tick handles at most one dialog.
        step.action(dialog);
        return;
    }
    // Fails only when a modal dialog is up and 20000 ms passed since the last step was queued or
    // handled; with no dialog shown the timer just keeps ticking.
    if (dialog && sinceProgress_.elapsed() > 20000) {
        ADD_FAILURE() << "the dialog " << dialog->objectName().toStdString() << " was left open";
        // Clearing the queue stops later steps from acting on dialogs that appear after this
        // rejection.
        steps_.clear();
        dialog->reject();
    }
}

fs::path DialogsTest::copyDemo() { return zv::test::copyDemo(temp) / "Demo.zvs"; }

// The two parts are joined with no separator inserted.
std::string DialogsTest::recentKey() const { return option("recentprojects", "") + "Recent Document List"; }

void DialogsTest::putRecent(const std::vector<std::string>& newestFirst, DWORD max)
{
    // Deleting the whole key first drops numbered entries left by earlier writes beyond the new
    // list's length.
    zv::reg::deleteTree(HKEY_CURRENT_USER, recentKey());
    // DocumentCount is written as max whatever the number of entries, e.g. one entry with a
    // maximum of 4.
    zv::reg::setDword(HKEY_CURRENT_USER, recentKey(), "DocumentCount", max);
    // Numbering starts at 1: newestFirst[0] becomes Document1.
    for (size_t i = 0; i < newestFirst.size(); ++i)
        zv::reg::setString(HKEY_CURRENT_USER, recentKey(), "Document" + std::to_string(i + 1), newestFirst[i]);
}

std::vector<std::string> DialogsTest::recent() const
{
    std::vector<std::string> out;
    // Reads Document1 through Document32 and skips missing numbers instead of stopping at the
    // first gap.
    for (int n = 1; n <= 32; ++n)
        if (auto v = zv::reg::getString(HKEY_CURRENT_USER, recentKey(), "Document" + std::to_string(n)))
            out.push_back(*v);
    return out;
}

std::optional<DWORD> DialogsTest::recentMaximum() const
{
    // nullopt when DocumentCount is absent.
    return zv::reg::getDword(HKEY_CURRENT_USER, recentKey(), "DocumentCount");
}

std::string DialogsTest::option(const char* sub, const char* name) const
{
    Bstr v;
    // Without options, v stays default-constructed.
    if (options) options->get_item(Bstr(sub), Bstr(name), &v);
    return v.toUtf8();
}

std::string DialogsTest::lastError() const
{
    Bstr e;
    // Without an application, e stays default-constructed.
    if (app) app->get_LastError(&e);
    return e.toUtf8();
}

}  // namespace zv::dialogs::test
