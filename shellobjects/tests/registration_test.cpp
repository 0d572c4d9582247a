// The module's registration: every class by CLSID and both ProgIDs, created
// through the class registry, and the keys controls carry.

#include <gtest/gtest.h>

#include "common/zvshell.h"
#include "platform/com/classregistry.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/testenv.h"

namespace zv::shellobjects::test {
namespace {

TEST(Registration, EveryClassIsCreatableByProgIdAndControlsCarryTheirKeys)
{
    zv::test::PrivateHives hives;
    ASSERT_TRUE(zv::test::registerModule(ZV_MODULE_SHELL));

    const char* classes[] = {"FileManager", "FileSysScript", "ScriptFile",   "Fonts",         "Collection",
                             "IEListBox",   "IEComboBox",    "IEListView",   "ColumnHeaders", "ColumnHeader",
                             "ListItems",   "ListItem",      "ListSubItems", "ListSubItem",   "IETreeView",
                             "Nodes",       "Node"};
    for (const char* name : classes) {
        // Each class must be creatable under both its plain ProgID and its ".1" ProgID, for
        // example "ZVShell.Fonts" and "ZVShell.Fonts.1".
        for (const std::string& progId : {std::string("ZVShell.") + name, std::string("ZVShell.") + name + ".1"}) {
            ComPtr<IDispatch> object;
            EXPECT_EQ(zv::createInstance(progId, &object), S_OK) << progId;
        }
        CLSID clsid{};
        // The CLSID comes from the plain ProgID, so the key checks below apply to the class that
        // ProgID resolves to.
        ASSERT_EQ(CLSIDFromProgID(std::string("ZVShell.") + name, &clsid), S_OK) << name;
        const std::string key = "Software\\Classes\\CLSID\\" + clsid.toString();
        // The key's default value must be the class name plus " Class", for example "Fonts Class".
        EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, key, ""), std::string(name) + " Class");
        // Every class, control or not, must carry a Programmable subkey.
        EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, key + "\\Programmable")) << name;
    }
    const std::string listBox = "Software\\Classes\\CLSID\\" + CLSID_IEListBox.toString();
    // IEListBox stands in for the controls' keys, and FileManager, checked at the end, for a class
    // that must lack the Control subkey.
    EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, listBox + "\\Control"));
    EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, listBox + "\\MiscStatus\\1", ""), "131473");
    const auto bitmap = zv::reg::getString(HKEY_LOCAL_MACHINE, listBox + "\\ToolboxBitmap32", "");
    // Stops the test here so that an absent value is never dereferenced below.
    ASSERT_TRUE(bitmap);
    // Only the end is compared, so any folder before the library's name passes.
    EXPECT_TRUE(bitmap->ends_with("libZVShell.so, 112")) << *bitmap;
    EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE,
                                    "Software\\Classes\\CLSID\\" + CLSID_FileManager.toString() + "\\Control"));
}

}  // namespace
}  // namespace zv::shellobjects::test
