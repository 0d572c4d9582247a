// The main of every widgets and browser test program: one application for all
// of its tests, linked by zv_add_test(... QTMAIN).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include <memory>
#include <string_view>

#include "platform/testsupport/xdisplay.h"
#include "platform/testsupport/sanitizer/leaks.h"

int main(int argc, char** argv)
{
    // A program that tests shown windows gets its own display with a window manager;
    // it outlives the application. Listing the tests needs none.
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::string_view(argv[i]) == "--gtest_list_tests";
    const std::unique_ptr<zv::test::XDisplay> display = listing ? nullptr : zv::test::startRequestedDisplay();
    // The browser's sandbox refuses to start for root; nobody else needs it switched off.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) flags += " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // The browser shares its GL contexts with the widgets; it must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The X connection's set-up keeps strings until exit in libraries the leak
    // checker cannot name.
    const auto app = [&] {
        [[maybe_unused]] const zv::test::LeaksIgnored ignored;
        return std::make_unique<QApplication>(argc, argv);
    }();
    // The application's loop never runs here: closing one test's last window must not end
    // the modal loop of a later one.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
