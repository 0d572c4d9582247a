/*
 * Each test gets private hives, a scripted UI installed for the fixture's lifetime, and a
 * temporary root that already holds a components folder, because the constructor builds it before
 * any test body runs. A test may then write options.ini or mark the user known, and must do so
 * before createStore, which initializes a fresh store against a library path inside that root.
 * ChangeRecorder subscribes to a store and keeps each Changed event in arrival order, so a test
 * can compare the whole sequence with one equality. The get, user, machine and set helpers reach
 * either the store or the raw hives under optionsKeyOf keys, so a test can check what was actually
 * written.
 */
#pragma once
// A private installation for store tests: private hives, a root folder with a
// valid components folder and an options.ini, and stores created directly for
// a library file in that root.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optionsdata.h"
#include "optionsregistry.h"
#include "platform/com/sink.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace zv::options::test {

using zv::test::PrivateHives;
using zv::test::TempDir;

// Writes the three things that make a components folder.
inline void makeComponents(const TempDir& dir, const std::string& folder)
{
    // A site description, an English translation file and a CodeTemplates folder; the empty .keep
    // file is there only so that the CodeTemplates folder exists.
    dir.write(folder + "/Site.xml", "<Component name=\"Site\"/>\n");
    dir.write(folder + "/Translations/IDE/English.txt", "OK=OK\n");
    dir.write(folder + "/CodeTemplates/.keep", "");
}

// Records the Changed events of one store.
struct ChangeRecorder {
    // The four event arguments in order, converted to UTF-8; the defaulted equality lets a test
    // compare whole vectors of changes.
    struct Change {
        std::string subFolder, name, oldValue, newValue;
        friend bool operator==(const Change&, const Change&) = default;
    };
    std::vector<Change> changes;
    // Holds the subscription; a test that releases the store disconnects this first.
    EventConnection connection;

    // ASSERT_EQ inside a void helper returns only from attach, so a failed connect fails the test
    // but leaves the caller running with nothing recorded.
    void attach(IUnknown* store)
    {
        ASSERT_EQ(
            connection.connect(store, uuidof<_IZVOptionEvents>(),
                               [this](DISPID id, std::vector<Variant>& a) {
                                   // Every event must be OptionsChanged with four arguments; a
                                   // different count is reported and then skipped, so the indexing
                                   // below stays in range.
                                   EXPECT_EQ(id, DISPID_OptionsChanged);
                                   EXPECT_EQ(a.size(), 4u);
                                   if (a.size() == 4)
                                       changes.push_back({a[0].toUtf8(), a[1].toUtf8(), a[2].toUtf8(), a[3].toUtf8()});
                                   return S_OK;
                               }),
            S_OK);
    }
};

// Lets gtest print Change values readably when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const ChangeRecorder::Change& c)
{
    return os << "Changed(" << c.subFolder << ", " << c.name << ", " << c.oldValue << ", " << c.newValue << ")";
}

class StoreTest : public ::testing::Test {
protected:
    // scope_ is declared after ui, so it is built after ui and destroyed before it, and &ui is
    // valid for its whole life.
    StoreTest() : scope_(&ui) { makeComponents(dir, "root/Components"); }

    std::filesystem::path root() const { return dir / "root"; }
    std::string components() const { return (dir / "root/Components").string(); }
    void writeIni(std::string_view content) const { dir.write("root/options.ini", content); }

    // A user that ran before: the Options key exists, so no first-run fill.
    static void markUserKnown() { zv::reg::setString(HKEY_CURRENT_USER, optionsKeyOf("general"), "known", "1"); }

    // Checks the result against expected and returns null on failure, so callers can ASSERT_TRUE
    // on the pointer; the library path sits in root, beside Components and options.ini.
    ComPtr<COptionsData> createStore(HRESULT expected = S_OK)
    {
        ComPtr<COptionsData> store = COptionsData::create();
        HRESULT hr = store->initialize(root() / "libZVOptions.so");
        EXPECT_EQ(hr, expected);
        return SUCCEEDED(hr) ? store : nullptr;
    }

    // Returns the text even when get_item fails, which is usually empty; pass hr to see the
    // failure.
    static std::string get(IOptionsData* store, const std::string& s, const std::string& n, HRESULT* hr = nullptr)
    {
        Bstr v;
        HRESULT r = store->get_item(Bstr(s), Bstr(n), &v);
        if (hr) *hr = r;
        return v.toUtf8();
    }

    // Reads the hive directly and bypasses the store, so queued or cached values in the store
    // cannot hide what was really written.
    static std::optional<std::string> user(const std::string& s, const std::string& n)
    {
        return zv::reg::getString(HKEY_CURRENT_USER, optionsKeyOf(s), n);
    }
    static std::optional<std::string> machine(const std::string& s, const std::string& n)
    {
        return zv::reg::getString(HKEY_LOCAL_MACHINE, optionsKeyOf(s), n);
    }
    static void setUser(const std::string& s, const std::string& n, const std::string& v)
    {
        ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, optionsKeyOf(s), n, v), ERROR_SUCCESS);
    }
    static void setMachine(const std::string& s, const std::string& n, const std::string& v)
    {
        ASSERT_EQ(zv::reg::setString(HKEY_LOCAL_MACHINE, optionsKeyOf(s), n, v), ERROR_SUCCESS);
    }

    PrivateHives hives;
    TempDir dir;
    zv::ui::ScriptedUi ui;

private:
    zv::ui::ScopedInstall scope_;
};

}  // namespace zv::options::test
