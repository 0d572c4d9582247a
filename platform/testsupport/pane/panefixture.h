#pragma once
// What the explorer and toolbox tests share: a private registry with a logger of
// their own that writes every trace to a file, a scripted user interface, the
// engine with a copy of the Demo project, and a parent window for the control.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "common/zvom.h"
#include "platform/com/comptr.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/testlogger.h"
#include "platform/ui/scriptedui.h"

namespace zv::test {

namespace fs = std::filesystem;

class PaneTest : public ::testing::Test {
protected:
    PaneTest();
    ~PaneTest() override;

    // Removes a class from the private hive, so that the engine goes on without it.
    static void unregisterProgId(const std::string& progid) { zv::test::unregisterProgId(progid); }
    // Creates the engine (before the control attaches; the project opens later).
    void startEngine();
    void openDemo();
    // The codes traced so far, as "module|#code".
    std::vector<std::string> traces() const;
    std::string lastError();
    // Saves a picture of the widget for review when $ZV_SCREENSHOT_DIR names a folder.
    static void screenshot(QWidget* widget, const std::string& name);

    zv::test::PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    zv::test::TempDir temp;
    zv::test::TestLogger logger{temp};
    fs::path folder;
    ComPtr<IZVApplication> app;
    ComPtr<IZVProject> project;
    ComPtr<IZVPages> pages;
    std::unique_ptr<QWidget> host;
};

}  // namespace zv::test
