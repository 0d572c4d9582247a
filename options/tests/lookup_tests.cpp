// Reading and writing values: the lookup order over the user's values, the
// machine-wide defaults, the built-in folders and options.ini, and puts.

#include "storefixture.h"

namespace zv::options::test {

using namespace zv::test;
using zv::options::optionsKeyOf;
using Change = ChangeRecorder::Change;

namespace {

// Lookup uses StoreTest's setup unchanged; each test marks the user known itself.
class Lookup : public StoreTest {};

TEST_F(Lookup, OrderOfSources)
{
    // 260 characters is one past the longest accepted value. A user value this long is read as
    // missing, so the machine's value answers, yet it stays in the hive.
    const std::string tooLong(260, 'x');
    // clang-format off
    struct Case {
        const char* what;
        std::optional<std::string> user, machine;
        std::string iniLine;  // "name=value" under [s], or empty
        std::string expected;
        HRESULT hr;
        std::vector<Change> changes;
        // userAfter is what the user's hive holds after the read; nullopt means it holds no value.
        std::optional<std::string> userAfter;
    } cases[] = {
        {"user only", "u", {}, "", "u", S_OK, {}, "u"},
        {"user over machine and ini", "u", "m", "n=i", "u", S_OK, {}, "u"},
        {"machine when the user has none", {}, "m", "n=i", "m", S_OK, {}, {}},
        {"an empty user value is a value", "", "m", "n=i", "", S_OK, {}, ""},
        {"ini default copied up with its event", {}, {}, "n=i", "i", S_OK, {{"s", "n", "i", "i"}}, "i"},
        {"ini default in quotes", {}, {}, "n=\"quoted value\"", "quoted value", S_OK,
         {{"s", "n", "quoted value", "quoted value"}}, "quoted value"},
        {"~~ is no default", {}, {}, "n=~~", "", S_FALSE, {}, {}},
        {"an empty ini value is no default", {}, {}, "n=", "", S_FALSE, {}, {}},
        {"missing everywhere", {}, {}, "", "", S_FALSE, {}, {}},
        {"a user value too long counts as missing", tooLong, "m", "", "m", S_OK, {}, tooLong},
        {"an ini value too long is no default", {}, {}, "n=" + tooLong, "", S_FALSE, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateHives fresh;
        markUserKnown();
        // Cases without an ini line still get a file with a section, so the file is usable but has
        // nothing for [s].
        writeIni(c.iniLine.empty() ? "[other]\nx=1\n" : "[s]\n" + c.iniLine + "\n");
        if (c.user) setUser("s", "n", *c.user);
        if (c.machine) setMachine("s", "n", *c.machine);
        ComPtr<COptionsData> store = createStore();
        ASSERT_TRUE(store);
        ChangeRecorder rec;
        rec.attach(store->identity());

        // hr starts at a value no path returns, so the check proves that get set it.
        HRESULT hr = E_UNEXPECTED;
        EXPECT_EQ(get(store.get(), "s", "n", &hr), c.expected);
        EXPECT_EQ(hr, c.hr);
        // Only a default copied up from the file raises an event, with the value in both fields;
        // reading a user or machine value raises none.
        EXPECT_EQ(rec.changes, c.changes);
        EXPECT_EQ(user("s", "n"), c.userAfter);
        // A second read finds the copied default in the user's values: no second event.
        EXPECT_EQ(get(store.get(), "s", "n"), c.expected);
        EXPECT_EQ(rec.changes.size(), c.changes.size());
    }
}

TEST_F(Lookup, NamesCompareWithoutCaseAndKeepTheirCase)
{
    markUserKnown();
    ComPtr<COptionsData> store = createStore();
    ASSERT_EQ(store->put_item(Bstr("CodeEditor\\Syntax"), Bstr("TabSize"), Bstr("4")), S_OK);
    // Section and name match in any case, but the hive keeps the case used by the put: its only
    // value name is "TabSize".
    EXPECT_EQ(get(store.get(), "codeeditor\\SYNTAX", "tabsize"), "4");
    EXPECT_EQ(zv::reg::valueNames(HKEY_CURRENT_USER, optionsKeyOf("CodeEditor\\Syntax")),
              std::vector<std::string>{"TabSize"});
}

TEST_F(Lookup, BuiltInValues)
{
    markUserKnown();
    ComPtr<COptionsData> store = createStore();
    const std::string rootPath = std::filesystem::weakly_canonical(root()).string();
    struct Case {
        const char* s;
        const char* n;
        std::string expected;
    } cases[] = {
        {"paths", "root", rootPath},
        {"PATHS", "Root", rootPath},
        {"paths", "components", components()},
        {"recentprojects", "", "Software\\Brenvale\\ZorvaneStudio\\"},
        {"RecentProjects", "anything", "Software\\Brenvale\\ZorvaneStudio\\"},
    };
    for (const Case& c : cases) {
        HRESULT hr = E_UNEXPECTED;
        // paths/root and paths/components are answered by the store in any case, and every name
        // under recentprojects, even the empty one, gives the same fixed key path.
        EXPECT_EQ(get(store.get(), c.s, c.n, &hr), c.expected) << c.s << "/" << c.n;
        EXPECT_EQ(hr, S_OK);
    }
}

TEST_F(Lookup, RootIsReadOnly)
{
    markUserKnown();
    ComPtr<COptionsData> store = createStore();
    ChangeRecorder rec;
    rec.attach(store->identity());
    // A put to paths/root returns S_OK but stores nothing and raises no event, and reads still
    // give the canonical root.
    EXPECT_EQ(store->put_item(Bstr("Paths"), Bstr("ROOT"), Bstr("/elsewhere")), S_OK);
    EXPECT_EQ(get(store.get(), "paths", "root"), std::filesystem::weakly_canonical(root()).string());
    EXPECT_FALSE(user("paths", "ROOT"));
    EXPECT_TRUE(rec.changes.empty());
}

TEST_F(Lookup, EmptyStoredFoldersAnswerTheFoldersInUse)
{
    markUserKnown();
    setUser("paths", "root", "");
    setUser("paths", "components", "");
    ComPtr<COptionsData> store = createStore();
    // Empty stored values for the two folders are not returned; reads give the folders the store
    // is using.
    EXPECT_EQ(get(store.get(), "paths", "root"), std::filesystem::weakly_canonical(root()).string());
    EXPECT_EQ(get(store.get(), "paths", "components"), components());
}

// A configured components folder that does not work must not reach readers:
// they get the folder the store found instead.
TEST_F(Lookup, InvalidConfiguredComponentsFolderIsNotAnswered)
{
    markUserKnown();
    setMachine("paths", "components", (dir / "gone").string());
    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    // The bad machine value is hidden from readers, but once a valid folder is put, reads return
    // it exactly as stored.
    EXPECT_EQ(get(store.get(), "paths", "components"), components());
    // Another valid folder put later is answered as it is.
    makeComponents(dir, "other");
    ASSERT_EQ(store->put_item(Bstr("paths"), Bstr("components"), Bstr((dir / "other").string())), S_OK);
    EXPECT_EQ(get(store.get(), "paths", "components"), (dir / "other").string());
}

TEST_F(Lookup, PutWritesAndAnnouncesOnlyChanges)
{
    markUserKnown();
    setMachine("s", "fromMachine", "m");
    ComPtr<COptionsData> store = createStore();
    ChangeRecorder rec;
    rec.attach(store->identity());

    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr("1")), S_OK);
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr("1")), S_OK);  // unchanged: no event
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr("2")), S_OK);
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr()), S_OK);  // null is the empty string
    // Equal to the machine default: nothing is written to the user's values.
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("fromMachine"), Bstr("m")), S_OK);
    // Case counts when comparing values.
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("fromMachine"), Bstr("M")), S_OK);

    // The repeated put and the put equal to the machine's "m" raise nothing. The first event's old
    // value is "" because nothing stood before, and the last one's old value is the machine's "m".
    std::vector<Change> expected = {
        {"s", "n", "", "1"}, {"s", "n", "1", "2"}, {"s", "n", "2", ""}, {"s", "fromMachine", "m", "M"}};
    EXPECT_EQ(rec.changes, expected);
    // The null put stored an empty string; it did not delete the value.
    EXPECT_EQ(user("s", "n"), "");
    EXPECT_EQ(user("s", "fromMachine"), "M");
    EXPECT_EQ(machine("s", "fromMachine"), "m");
}

TEST_F(Lookup, PutThatCannotBeStoredFailsWithoutEvent)
{
    markUserKnown();
    ComPtr<COptionsData> store = createStore();
    ChangeRecorder rec;
    rec.attach(store->identity());
    // A value the store could not read back is refused rather than stored.
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr(std::string(260, 'v'))), S_FALSE);
    // A key path that does not fit.
    EXPECT_EQ(store->put_item(Bstr(std::string(250, 'k')), Bstr("n"), Bstr("v")), S_FALSE);
    // Neither refused put writes anything or raises an event.
    EXPECT_TRUE(rec.changes.empty());
    EXPECT_FALSE(user("s", "n"));
    // 259 characters is the longest accepted value, and it reads back whole.
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr(std::string(259, 'v'))), S_OK);
    EXPECT_EQ(get(store.get(), "s", "n"), std::string(259, 'v'));
}

// Each store announces only the changes made through it.
TEST_F(Lookup, EventsStayWithTheStoreThatMadeTheChange)
{
    markUserKnown();
    ComPtr<COptionsData> a = createStore();
    ComPtr<COptionsData> b = createStore();
    ChangeRecorder recA, recB;
    recA.attach(a->identity());
    recB.attach(b->identity());
    ASSERT_EQ(a->put_item(Bstr("s"), Bstr("n"), Bstr("1")), S_OK);
    // b reads a's write through the shared hive, yet only a's recorder sees the event.
    EXPECT_EQ(get(b.get(), "s", "n"), "1");
    EXPECT_EQ(recA.changes.size(), 1u);
    EXPECT_TRUE(recB.changes.empty());
}

// A sink may call back into the store while it is told of a change.
TEST_F(Lookup, SinkMayCallBack)
{
    markUserKnown();
    ComPtr<COptionsData> store = createStore();
    std::vector<std::string> seen;
    zv::EventConnection conn;
    ASSERT_EQ(conn.connect(store->identity(), uuidof<_IZVOptionEvents>(),
                           [&](DISPID, std::vector<Variant>& a) {
                               // The sink gets the event's arguments as variants: section at 0,
                               // name at 1, and the new value at 3.
                               seen.push_back(get(store.get(), a[0].toUtf8(), a[1].toUtf8()));
                               // Only the first event ("1") leads to a nested put. The echo's own
                               // event ("done") is recorded but triggers nothing further, so the
                               // calls stop.
                               if (a[3].toUtf8() == "1") store->put_item(Bstr("s"), Bstr("echo"), Bstr("done"));
                               return S_OK;
                           }),
              S_OK);
    ASSERT_EQ(store->put_item(Bstr("s"), Bstr("n"), Bstr("1")), S_OK);
    // Both events, the nested one included, have been delivered by the time the outer put returns.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "done"}));
    EXPECT_EQ(user("s", "echo"), "done");
}

}  // namespace

}  // namespace zv::options::test
