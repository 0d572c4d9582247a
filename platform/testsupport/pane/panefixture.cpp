#include "platform/testsupport/pane/panefixture.h"

#include "platform/testsupport/demoengine.h"

namespace zv::test {

PaneTest::PaneTest()
{
    EXPECT_TRUE(logger.registered());
    // The project dialogs would open windows of their own.
    unregisterProgId("ZVDialogs.DialogsMngr");
    folder = copyDemo(temp);
    host = std::make_unique<QWidget>();
    host->resize(300, 400);
}

PaneTest::~PaneTest()
{
    if (app) app->Quit();
    pages = nullptr;
    project = nullptr;
    app = nullptr;
}

void PaneTest::startEngine()
{
    ASSERT_TRUE(zv::test::startEngine(app, project, pages));
    ASSERT_TRUE(project && pages);
}

void PaneTest::openDemo() { ASSERT_TRUE(zv::test::openDemo(app.get(), folder)); }

std::vector<std::string> PaneTest::traces() const
{
    std::vector<std::string> out;
    for (const std::string& line : logger.lines()) {
        // "level|module|#code": the level is always 0 here.
        size_t bar = line.find('|');
        out.push_back(bar == std::string::npos ? line : line.substr(bar + 1));
    }
    return out;
}

void PaneTest::screenshot(QWidget* widget, const std::string& name)
{
    const QByteArray dir = qgetenv("ZV_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget) return;
    widget->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromStdString(name) + ".png");
}

std::string PaneTest::lastError() { return zv::test::lastEngineError(app.get()); }

}  // namespace zv::test
