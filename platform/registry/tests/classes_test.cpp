/*
 * Tests HKEY_CLASSES_ROOT as one view of Software\Classes drawn from both the user hive and the
 * machine hive. SetUp seeds both hives so that Shared exists in both with different x values,
 * UserOnly and MachineOnly each exist in one hive, and Shared\Sub exists only in the machine hive.
 * Reads take the user's key first and fall back to the machine's. A write lands in the user hive
 * only when that exact key exists there, and otherwise in the machine hive. Deletions remove from
 * both hives, and RegCopyTree copies the merged result.
 */
#include <gtest/gtest.h>

#include "regtest.h"

using namespace zv::reg::test;

namespace {

// HKEY_CLASSES_ROOT over a user hive and a machine hive that share one class.
class ClassesRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Classes\\Shared", "x", "user"), ERROR_SUCCESS);
        ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Classes\\UserOnly", "", "u"), ERROR_SUCCESS);
        ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Shared", "x", "machine"), ERROR_SUCCESS);
        ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Shared", "y", "machine"), ERROR_SUCCESS);
        ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Shared\\Sub", "", "m"), ERROR_SUCCESS);
        ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, "Software\\Classes\\MachineOnly", "", "m"), ERROR_SUCCESS);
    }
    // Members are built with the fixture object, before SetUp runs, so the seeding writes already
    // go to these hives.
    Hives hives;
};

TEST_F(ClassesRoot, ReadsTheUsersKeysOverTheMachines)
{
    // clang-format off
    const std::tuple<const char*, const char*, std::optional<std::string>> reads[] = {
        {"Shared", "x", "user"},
        {"SHARED", "Y", "machine"},
        {"Shared\\Sub", "", "m"},
        {"UserOnly", "", "u"},
        {"MachineOnly", "", "m"},
        {"Missing", "", std::nullopt},
    };
    // clang-format on
    for (const auto& [path, name, expected] : reads) {
        // Names in the view match without case as well (SHARED, Y), and y, which only the
        // machine's Shared holds, shows through beside the user's x.
        EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, path, name), expected) << path << "/" << name;
    }
    // Shared appears only once although both hives hold it; the expected order puts the user's
    // keys before the machine-only one.
    EXPECT_EQ(zv::reg::subKeys(HKEY_CLASSES_ROOT, ""), (std::vector<std::string>{"Shared", "UserOnly", "MachineOnly"}));
    EXPECT_EQ(zv::reg::valueNames(HKEY_CLASSES_ROOT, "Shared"), (std::vector<std::string>{"x", "y"}));

    HKEY shared = openKey(HKEY_CLASSES_ROOT, "shared", KEY_READ);
    EXPECT_EQ(enumKeys(shared), (std::vector<std::string>{"Sub"}));
    DWORD subKeys = 0, values = 0;
    // The counts come from the merged key: Sub from the machine, and x and y from the two hives
    // together.
    EXPECT_EQ(RegQueryInfoKey(shared, &subKeys, &values), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(values, 2u);
    RegCloseKey(shared);
    HKEY root = openKey(HKEY_CLASSES_ROOT, "", KEY_READ);
    EXPECT_EQ(enumKeys(root).size(), 3u);
    RegCloseKey(root);
}

TEST_F(ClassesRoot, WritesGoWhereTheKeyIs)
{
    struct Case {
        const char* path;
        const char* userKey;     // where the value must land
        const char* machineKey;  // exactly one of the two is set
    };
    const Case cases[] = {
        {"Shared", "Software\\Classes\\Shared", nullptr},                // the user's own key
        {"MachineOnly", nullptr, "Software\\Classes\\MachineOnly"},      // only the machine's
        {"UserOnly\\New", nullptr, "Software\\Classes\\UserOnly\\New"},  // a new key: the machine's
        {"Brand\\New", nullptr, "Software\\Classes\\Brand\\New"},        // a new class: the machine's
        {"Shared\\Sub", nullptr, "Software\\Classes\\Shared\\Sub"},
    };
    // Only a path whose exact key exists in the user hive is written there. UserOnly\New goes to
    // the machine although its parent is the user's, and Shared\Sub goes to the machine because
    // only the machine holds Sub.
    for (const auto& c : cases) {
        ASSERT_EQ(zv::reg::setString(HKEY_CLASSES_ROOT, c.path, "w", c.path), ERROR_SUCCESS) << c.path;
        if (c.userKey) {
            EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, c.userKey, "w"), c.path);
            // The other hive must not get a copy of the value.
            EXPECT_FALSE(zv::reg::getString(HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + c.path, "w"));
        } else {
            EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, c.machineKey, "w"), c.path);
            EXPECT_FALSE(zv::reg::getString(HKEY_CURRENT_USER, std::string("Software\\Classes\\") + c.path, "w"));
        }
        EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, c.path, "w"), c.path);
    }

    // Through a handle the same rule holds.
    HKEY machineOnly = openKey(HKEY_CLASSES_ROOT, "MachineOnly");
    const BYTE v[] = {'h', 0};
    // A handle opened through HKEY_CLASSES_ROOT follows the same rule, so this value goes to the
    // machine hive.
    ASSERT_EQ(RegSetValueEx(machineOnly, "h", 0, REG_SZ, v, 2), ERROR_SUCCESS);
    EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, "Software\\Classes\\MachineOnly", "h"), "h");
    HKEY created = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(machineOnly, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\MachineOnly\\Child"));
    RegCloseKey(created);
    RegCloseKey(machineOnly);

    // A new key below a key of the user's only is the machine's too.
    HKEY userOnly = openKey(HKEY_CLASSES_ROOT, "UserOnly");
    ASSERT_EQ(RegCreateKeyEx(userOnly, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\UserOnly\\Child"));
    // Making the child in the machine hive leaves the user's UserOnly key alone, and its default
    // value still reads u.
    EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, "UserOnly", ""), "u");
    RegCloseKey(created);
    RegCloseKey(userOnly);
}

TEST_F(ClassesRoot, DeletionsRemoveTheKeyFromTheView)
{
    // Only the user's Shared holds x in this fixture's own data? Both hives hold an x, and one
    // delete removes it from the view, so it is removed from both.
    ASSERT_EQ(zv::reg::deleteValue(HKEY_CLASSES_ROOT, "Shared", "x"), ERROR_SUCCESS);
    EXPECT_FALSE(zv::reg::getString(HKEY_CLASSES_ROOT, "Shared", "x"));  // from both hives
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "Shared"), ERROR_SUCCESS);
    EXPECT_FALSE(zv::reg::keyExists(HKEY_CLASSES_ROOT, "Shared"));
    EXPECT_FALSE(zv::reg::keyExists(HKEY_CURRENT_USER, "Software\\Classes\\Shared"));
    EXPECT_FALSE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\Shared"));
    // UserOnly has no subkeys in this test, so the single-key delete succeeds and leaves only
    // MachineOnly.
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "UserOnly"), ERROR_SUCCESS);
    EXPECT_EQ(zv::reg::subKeys(HKEY_CLASSES_ROOT, ""), (std::vector<std::string>{"MachineOnly"}));
}

TEST_F(ClassesRoot, CopiesTheMergedView)
{
    HKEY dest = createKey(HKEY_CURRENT_USER, "Software\\Copy");
    // x comes from the user hive, while y and Sub come from the machine, so the destination gets
    // the merged view, not one hive.
    ASSERT_EQ(RegCopyTree(HKEY_CLASSES_ROOT, "Shared", dest), ERROR_SUCCESS);
    RegCloseKey(dest);
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Copy", "x"), "user");
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Copy", "y"), "machine");
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Copy\\Sub", ""), "m");
}

}  // namespace
