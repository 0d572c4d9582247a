#pragma once
// The add-in loaded by the stand-in host as a user has it: registered in a
// private registry, over a copy of the Demo project in a temporary folder.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QObject>
#include <QUrl>

#include "common/zvom.h"
#include "hostapp.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace fs = std::filesystem;

namespace zv::frontpage::test {

// Records what the desktop was asked to open instead of starting a browser.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// The page's HTML as its page file keeps it.
std::string pageHtml(const fs::path& pageFile);

// Registers a module of this build when it has it.
bool registerOptionalModule(const std::string& name);

// Registers the pane modules that this build has; answers how many.
int registerPaneModules();

// Takes a class out of the private registry.
using zv::test::unregisterProgId;

class AddInTest : public ::testing::Test {
protected:
    AddInTest();
    ~AddInTest() override;

    // Starts the host with version, which loads the registered add-ins.
    int startHost(const char16_t* version = u"5.0");
    void stopHost();
    zv::fphost::CCommandBarControlImpl* button(const std::u16string& tag, LONG type = msoControlButton) const;
    // A user's click on the first button of a tag.
    void click(const std::u16string& tag);
    bool enabled(const std::u16string& tag) const;
    // The engine opens a page of the Demo in web, as the "Open Page" command does; its window.
    zv::fphost::CHostPageWindow* openEnginePage(zv::fphost::CHostWeb* web, const std::string& file);
    // The visible tool windows titled title.
    static int visibleToolWindows(const QString& title);
    // Clicks tag once it is enabled (the periodic refresh may enable it); false when it never was.
    bool clickWhenEnabled(const std::u16string& tag);
    // Runs the Qt events that are due.
    static void processEvents();

    zv::test::PrivateHives hives;
    zv::ui::ScriptedUi ui;
    std::unique_ptr<zv::ui::ScopedInstall> uiScope;
    zv::test::TempDir temp;
    fs::path demo;
    ComPtr<zv::fphost::CHostApp> app;
    std::unique_ptr<zv::fphost::AddInManager> addins;
};

}  // namespace zv::frontpage::test
