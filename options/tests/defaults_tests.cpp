// First-run fill, restore_defaults and set_as_defaults on real hive files.

#include "defaultsfile.h"
#include "storefixture.h"

namespace zv::options::test {

using namespace zv::test;
using namespace zv::options;
using Change = ChangeRecorder::Change;

namespace {

// Before each test the fixture writes a defaults file holding two usable defaults, a "~~" entry, a
// line without "=" and an empty value, so each test can check which of them become user values.
class Defaults : public StoreTest {
protected:
    Defaults()
    {
        writeIni(
            "[general]\n"
            "Internationalization=English\n"
            "[Toolbox]\n"
            "ShowText=\"True\"\n"
            "NoDefault=~~\n"
            "broken line\n"
            "Empty=\n");
    }
    // Checks for the key optionsKeyOf gives for an empty section in the machine hive;
    // restore_defaults is expected to delete it, and set_as_defaults needs it to exist.
    static bool machineOptionsExist() { return zv::reg::keyExists(HKEY_LOCAL_MACHINE, optionsKeyOf("")); }
};

// splitDefaultLine splits at the first "=", drops a double quote from each end of name and value
// independently, and gives nullopt without "=" or when a name or value reaches 260 characters. The
// limit applies after stripping: the quoted case has 261 characters after "=" but a 259-character
// value, so it is accepted.
TEST(DefaultsFile, SplitLine)
{
    struct Case {
        std::string line;
        std::optional<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"a=b", std::pair{"a", "b"}},
        {"a=b=c", std::pair{"a", "b=c"}},
        {"\"a\"=\"b\"", std::pair{"a", "b"}},
        {"\"a=b", std::pair{"a", "b"}},  // each quote on its own
        {"a=\"", std::pair{"a", ""}},
        {"a=", std::pair{"a", ""}},
        {"=b", std::pair{"", "b"}},
        {"no equals sign", std::nullopt},
        {"a=" + std::string(259, 'v'), std::pair{"a", std::string(259, 'v')}},
        {"a=\"" + std::string(259, 'v') + "\"", std::pair{"a", std::string(259, 'v')}},
        {"a=" + std::string(260, 'v'), std::nullopt},  // longer than a value may be
        {std::string(260, 'n') + "=v", std::nullopt},  // longer than a name may be
    };
    // The streamed line names the failing input, since the cases carry no separate label.
    for (const Case& c : cases) EXPECT_EQ(splitDefaultLine(c.line), c.expected) << c.line;
}

// The user is not marked known, so creating the store is a first run: each usable line of the file
// is written into the user's values without its quotes, while "~~", the empty value and the line
// without "=" are skipped.
TEST_F(Defaults, FirstRunFillsTheUserValues)
{
    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(user("general", "Internationalization"), "English");
    EXPECT_EQ(user("Toolbox", "ShowText"), "True");
    EXPECT_FALSE(user("Toolbox", "NoDefault"));
    EXPECT_FALSE(user("Toolbox", "Empty"));
}

// The administrator's defaults survive every new user's first run, and are
// not shadowed by the file's defaults.
TEST_F(Defaults, FirstRunKeepsMachineDefaults)
{
    setMachine("general", "Internationalization", "German");
    setMachine("paths", "note", "kept");
    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(machine("general", "Internationalization"), "German");
    EXPECT_EQ(machine("paths", "note"), "kept");
    // A value the machine already holds is not copied into the user's values, so reads fall
    // through to the machine's value; entries the machine lacks, such as ShowText, are still
    // filled.
    EXPECT_FALSE(user("general", "Internationalization"));
    EXPECT_EQ(get(store.get(), "general", "Internationalization"), "German");
    EXPECT_EQ(user("Toolbox", "ShowText"), "True");
}

TEST_F(Defaults, LaterRunsDoNotFillAgain)
{
    // Marking the user known makes this a later run, so createStore leaves the user's values
    // alone.
    markUserKnown();
    ComPtr<COptionsData> store = createStore();
    EXPECT_FALSE(user("Toolbox", "ShowText"));
}

TEST_F(Defaults, RestoreDefaultsResetsUserValuesAndMachineDefaults)
{
    markUserKnown();
    setUser("Toolbox", "ShowText", "False");
    setUser("Toolbox", "NoDefault", "mine");
    setMachine("general", "Internationalization", "German");
    ComPtr<COptionsData> store = createStore();
    ChangeRecorder rec;
    rec.attach(store->identity());

    // restore_defaults deletes the machine's options key and writes each file default over the
    // user's value; a user value with no usable default, such as NoDefault ("~~"), stays.
    ASSERT_EQ(store->restore_defaults(), S_OK);
    EXPECT_FALSE(machineOptionsExist());
    EXPECT_EQ(user("general", "Internationalization"), "English");
    EXPECT_EQ(user("Toolbox", "ShowText"), "True");
    EXPECT_EQ(user("Toolbox", "NoDefault"), "mine");  // no default to restore
    // Each written default raises one event. ShowText carries the user's old value and then the
    // new one, while Internationalization, where the user had no value, carries the restored value
    // in both fields.
    std::vector<Change> expected = {{"general", "Internationalization", "English", "English"},
                                    {"Toolbox", "ShowText", "False", "True"}};
    EXPECT_EQ(rec.changes, expected);
}

// A quote is taken off each end on its own, by the first read as by a restore,
// so that restoring writes each value once with one event. The store's limit is
// on the value (a long line with a value that fits is a default), on every path.
TEST_F(Defaults, ValuesReadOneWayOnEveryPath)
{
    // The name is exactly 21 letters, so this line is 21 + 1 + 250 = 272 characters while its
    // value fits. That only works if the limit applies to the value, not the whole line.
    const std::string longName = "a_name_of_21_letters_";
    const std::string fits(250, 'v'), tooLong(260, 'w');
    writeIni(
        "[q]\n"
        "lead=\"lead\n"
        "trail=trail\"\n"
        "single='single'\n"
        "pair=\"pair\"\n" +
        longName + "=" + fits + "\n" + "quotedfits=\"" + std::string(259, 'q') + "\"\n" + "toolong=" + tooLong + "\n");
    // A lone leading or trailing double quote is dropped by itself, single quotes are kept, and
    // the quoted value counts 259 characters once stripped; toolong is missing from this list
    // because no path takes it as a default.
    const std::pair<std::string, std::string> expected[] = {
        {"lead", "lead"}, {"trail", "trail"}, {"single", "'single'"},
        {"pair", "pair"}, {longName, fits},   {"quotedfits", std::string(259, 'q')}};
    {
        SCOPED_TRACE("item get");
        // Each block gets a new PrivateHives, so writes from one path cannot carry over into the
        // next.
        PrivateHives fresh;
        markUserKnown();
        ComPtr<COptionsData> store = createStore();
        ASSERT_TRUE(store);
        for (const auto& [name, value] : expected) EXPECT_EQ(get(store.get(), "q", name), value) << name;
        HRESULT hr = E_UNEXPECTED;
        // A default over the limit counts as no default: the read gives an empty string and
        // S_FALSE, just as for a missing value.
        EXPECT_EQ(get(store.get(), "q", "toolong", &hr), "");
        EXPECT_EQ(hr, S_FALSE);
    }
    {
        SCOPED_TRACE("restore_defaults");
        PrivateHives fresh;
        markUserKnown();
        ComPtr<COptionsData> store = createStore();
        ASSERT_TRUE(store);
        ChangeRecorder rec;
        rec.attach(store->identity());
        ASSERT_EQ(store->restore_defaults(), S_OK);
        std::vector<Change> changes;
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(user("q", name), value) << name;
            // Restore writes each default once, with one event carrying the value in both fields,
            // the same as the copy made by a first read.
            changes.push_back({"q", name, value, value});
        }
        EXPECT_EQ(rec.changes, changes);
        EXPECT_FALSE(user("q", "toolong"));
    }
    {
        SCOPED_TRACE("first run");
        PrivateHives fresh;
        // There is no markUserKnown here, so createStore does the first-run fill from the same
        // file.
        ComPtr<COptionsData> store = createStore();
        for (const auto& [name, value] : expected) EXPECT_EQ(user("q", name), value) << name;
        EXPECT_FALSE(user("q", "toolong"));
    }
}

TEST_F(Defaults, RestoreWithoutUsableFileChangesNothing)
{
    struct Case {
        const char* what;
        std::optional<std::string> ini;  // nullopt: no options.ini at all
    } cases[] = {
        {"no file", std::nullopt},
        {"empty file", ""},
        {"no sections", "a=b\nc=d\n"},
        {"binary junk", std::string("\x00\x01\xff\xfe=\x7f\n\x80\x81", 9)},
    };
    // Each unusable file (absent, empty, entries outside any section, or binary bytes) makes
    // restore_defaults return E_FAIL with nothing changed: both the user's and the machine's value
    // survive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateHives fresh;
        // The fixture has already written a file, so it is removed here; the "no file" case then
        // really has none, and the other cases write their own.
        std::filesystem::remove(root() / "options.ini");
        if (c.ini) writeIni(*c.ini);
        markUserKnown();
        setUser("s", "n", "mine");
        setMachine("s", "n", "admin");
        ComPtr<COptionsData> store = createStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->restore_defaults(), E_FAIL);
        EXPECT_EQ(user("s", "n"), "mine");
        EXPECT_EQ(machine("s", "n"), "admin");
    }
}

TEST_F(Defaults, RestoreInTransactionWaitsForCommit)
{
    markUserKnown();
    setUser("Toolbox", "ShowText", "False");
    ComPtr<COptionsData> store = createStore();
    ASSERT_EQ(store->StartTransaction(), S_OK);
    // Inside a transaction restore_defaults returns S_OK, but the user's hive still holds the old
    // value until Commit.
    ASSERT_EQ(store->restore_defaults(), S_OK);
    EXPECT_EQ(user("Toolbox", "ShowText"), "False");
    ASSERT_EQ(store->Commit(), S_OK);
    EXPECT_EQ(user("Toolbox", "ShowText"), "True");
}

TEST_F(Defaults, SetAsDefaultsMovesUserValuesToTheMachine)
{
    markUserKnown();
    setMachine("general", "old", "1");
    ComPtr<COptionsData> store = createStore();
    ASSERT_EQ(store->put_item(Bstr("CodeEditor\\Syntax"), Bstr("TabSize"), Bstr("8")), S_OK);

    // set_as_defaults moves the user's values into the machine's. The user's options key is
    // removed, the moved value appears under the machine with the case it was put with, and
    // machine values the user lacked (general/old) stay.
    ASSERT_EQ(store->set_as_defaults(), S_OK);
    EXPECT_FALSE(zv::reg::keyExists(HKEY_CURRENT_USER, optionsKeyOf("")));
    EXPECT_EQ(machine("CodeEditor\\Syntax", "TabSize"), "8");
    EXPECT_EQ(machine("general", "old"), "1");
    // The store still answers the moved value, now from the machine, and section and name match in
    // any case.
    EXPECT_EQ(get(store.get(), "codeeditor\\syntax", "tabsize"), "8");

    // The next store is a first run: the administrator's values win over the file's.
    setMachine("Toolbox", "ShowText", "False");
    // With the user's key gone the next store does a first run, and ShowText set on the machine
    // beforehand keeps the file's "True" out.
    ComPtr<COptionsData> next = createStore();
    EXPECT_EQ(get(next.get(), "Toolbox", "ShowText"), "False");
    EXPECT_EQ(machine("CodeEditor\\Syntax", "TabSize"), "8");
}

TEST_F(Defaults, SetAsDefaultsNeedsTheMachineKey)
{
    markUserKnown();
    // Without the machine's options key, set_as_defaults fails; it does not create the key and
    // leaves the user's value in place.
    zv::reg::deleteTree(HKEY_LOCAL_MACHINE, optionsKeyOf(""));
    ComPtr<COptionsData> store = createStore();
    ASSERT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr("v")), S_OK);
    EXPECT_EQ(store->set_as_defaults(), E_FAIL);
    EXPECT_FALSE(machineOptionsExist());  // not created
    EXPECT_EQ(user("s", "n"), "v");       // untouched
}

}  // namespace

}  // namespace zv::options::test
