#include "webtest.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace webtest {

namespace {

constexpr int kDeadlineMs = 30000;

}  // namespace

void prepareBrowser()
{
    // The browser's sandbox refuses to start for root; nobody else needs it switched off.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) flags += " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

Site::Site()
{
    const fs::path source = zv::test::sourceDir();
    const fs::path c = dir_.path() / "Components";
    dir_.write("Components/Site.xml", zv::test::readFile(source / "components/Site.xml"));
    dir_.write("Components/Translations/IDE/English.txt",
               zv::test::readFile(source / "components/Translations/IDE/English.txt"));
    fs::create_directories(c / "CodeTemplates");
    fs::create_directories(c / "Dialogs/Test");
    for (const auto& entry : fs::directory_iterator(source / "htmldialogs/tests/pages")) {
        const fs::path target = entry.path().filename() == "outside.html" ? dir_.path() / "Outside"
                                                                           : c / "Dialogs/Test";
        fs::create_directories(target);
        fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    fs::create_directories(c / "Dialogs/HTML/Standard/Color");
    fs::copy_file(source / "components/Dialogs/HTML/Standard/Color/ColorDlg.html",
                  c / "Dialogs/HTML/Standard/Color/ColorDlg.html");
    zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths", "components",
                       c.string());

    void* module = dlopen(ZV_TEST_OBJECTS_MODULE, RTLD_NOW);
    if (!module) ADD_FAILURE() << dlerror();
    auto reg = module ? reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer")) : nullptr;
    if (!reg || reg() != S_OK) ADD_FAILURE() << "the test objects could not be registered";
}

std::string Site::page(const std::string& name) const
{
    return (dir_.path() / "Components/Dialogs/Test" / name).string();
}

std::string Site::outside(const std::string& name) const
{
    return (dir_.path() / "Outside" / name).string();
}

QDialog* openDialog()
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

QWebEngineView* viewOf(QDialog* dialog)
{
    return dialog ? dialog->findChild<QWebEngineView*>() : nullptr;
}

bool revealed(QDialog* dialog)
{
    return dialog && dialog->property("revealed").toBool();
}

void whenOpen(std::function<void(QDialog*)> action, bool shownByPage)
{
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QDeadlineTimer>(kDeadlineMs);
    QObject::connect(timer, &QTimer::timeout, [timer, started, action = std::move(action), shownByPage] {
        QDialog* d = openDialog();
        if (d && (!shownByPage || revealed(d))) {
            timer->stop();
            timer->deleteLater();
            action(d);
        } else if (started->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog was shown in time";
            if (d) d->done(2);
        }
    });
    timer->start(10);
}

bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, kDeadlineMs);
}

QVariant runInPage(QDialog* dialog, const QString& script)
{
    QWebEngineView* view = viewOf(dialog);
    if (!view) return {};
    bool finished = false;
    QVariant result;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        finished = true;
    });
    waitFor([&] { return finished; });
    return result;
}

}  // namespace webtest

namespace webtest {

void startInPage(QDialog* dialog, const QString& script)
{
    if (QWebEngineView* view = viewOf(dialog)) view->page()->runJavaScript(script);
}

}  // namespace webtest
