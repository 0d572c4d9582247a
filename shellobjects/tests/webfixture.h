#pragma once
// A components folder of the tests' own with their dialog pages (tests/components), the
// modules a page needs registered in a private registry, and the dialog host that shows
// the pages: for the tests that run dialog pages through the real runtime.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/tamsindialog.h"
#include "platform/com/classregistry.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"
#include "platform/ui/uiservices.h"

namespace zv::shellobjects::test {

class ShellObjectsWeb : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path source = zv::test::sourceDir();
        dir.write("Components/Site.xml", zv::test::readFile(source / "components/Site.xml"));
        dir.write("Components/Translations/IDE/English.txt",
                  zv::test::readFile(source / "components/Translations/IDE/English.txt"));
        std::filesystem::create_directories(components / "CodeTemplates");
        std::filesystem::copy(source / "shellobjects/tests/components", components,
                              std::filesystem::copy_options::recursive);
        zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths", "components",
                           components.string());
        for (const char* module : {ZV_MODULE_DIALOG, ZV_MODULE_OPTIONS, ZV_MODULE_LANG, ZV_MODULE_SHELL})
            ASSERT_TRUE(zv::test::registerModule(module));
        ASSERT_EQ(zv::createInstance(CLSID_TamsinDialogCtrl, &host), S_OK);
    }
    HRESULT show(const char* page, Variant a1, Variant* out)
    {
        Variant a2, a3;
        return host->ShowHTMLDialog(Bstr((components / "Dialogs/Test" / page).string()), &a1, &a2, &a3, out);
    }

    zv::test::PrivateHives hives;
    zv::test::TempDir dir;
    const std::filesystem::path components = dir.path() / "Components";
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<ITamsinDialogCtrl> host;
};

}  // namespace zv::shellobjects::test
