// Finding the installation root and the components folder at creation, with
// every box answered by the scripted user interface.

#include "discovery.h"
#include "platform/testsupport/testlogger.h"
#include "storefixture.h"

namespace zv::options::test {

using namespace zv::test;
using namespace zv::options;
using zv::ui::UiCallKind;

namespace {

// These are the exact texts of the first question and of the question after a rejected folder; the
// loop below names them "ask" and "retry".
constexpr const char* kAskText = "Please select a path to Zorvane Studio Components folder manually.\nContinue?";
constexpr const char* kRetryText = "Provided path to Zorvane Studio Components folder is incorrect.\nTry again?";

// isComponentsFolder needs Site.xml as a file, Translations/IDE/English.txt, and CodeTemplates as
// a folder, all matched in any case. A missing entry, an entry of the wrong kind, a missing
// folder, an empty path or a relative path gives false.
TEST(ComponentsFolder, WhatMakesOne)
{
    TempDir dir;
    // clang-format off
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // path, content ("/" at the end: folder)
        bool valid;
    } cases[] = {
        {"all three", {{"Site.xml", "x"}, {"Translations/IDE/English.txt", "x"}, {"CodeTemplates/", ""}}, true},
        {"names in other case",
         {{"site.XML", "x"}, {"translations/ide/english.TXT", "x"}, {"codetemplates/", ""}},
         true},
        {"no Site.xml", {{"Translations/IDE/English.txt", "x"}, {"CodeTemplates/", ""}}, false},
        {"no English.txt", {{"Site.xml", "x"}, {"Translations/IDE/German.txt", "x"}, {"CodeTemplates/", ""}}, false},
        {"no CodeTemplates", {{"Site.xml", "x"}, {"Translations/IDE/English.txt", "x"}}, false},
        {"CodeTemplates is a file", {{"Site.xml", "x"}, {"Translations/IDE/English.txt", "x"}, {"CodeTemplates", "x"}},
         false},
        {"Site.xml is a folder", {{"Site.xml/", ""}, {"Translations/IDE/English.txt", "x"}, {"CodeTemplates/", ""}},
         false},
    };
    // clang-format on
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder (c0, c1, ...) under dir, so no case sees another's
        // entries.
        std::string folder = "c" + std::to_string(n++);
        std::filesystem::create_directories(dir / folder);
        for (const auto& [path, content] : c.files) {
            // A path ending in "/" is created as a folder; anything else becomes a file with the
            // given content.
            if (path.ends_with("/"))
                std::filesystem::create_directories(dir / (folder + "/" + path));
            else
                dir.write(folder + "/" + path, content);
        }
        EXPECT_EQ(isComponentsFolder((dir / folder).string()), c.valid) << c.what;
    }
    EXPECT_FALSE(isComponentsFolder((dir / "missing").string()));
    EXPECT_FALSE(isComponentsFolder(""));
    // c0 is a valid folder under dir, yet its bare name is rejected.
    EXPECT_FALSE(isComponentsFolder("c0"));  // relative: not a folder we can rely on
}

// The fixture marks the user known, so no first-run fill takes place. It also makes a valid
// components folder "chosen" and an empty, invalid one "notcomponents" under dir, for tests to
// configure or pick.
class Discovery : public StoreTest {
protected:
    Discovery()
    {
        markUserKnown();
        makeComponents(dir, "chosen");
        std::filesystem::create_directories(dir / "notcomponents");
    }
    std::string chosen() const { return (dir / "chosen").string(); }
    // Removing Site.xml makes the local components folder fail isComponentsFolder, so the store
    // has to look elsewhere.
    void breakLocal() const { std::filesystem::remove(dir / "root/Components/Site.xml"); }
};

TEST_F(Discovery, RootAndComponentsBesideTheLibrary)
{
    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    // With nothing configured, the root is the canonical fixture root and the components folder is
    // the local one, and no dialog is shown.
    EXPECT_EQ(store->rootFolder(), std::filesystem::weakly_canonical(root()).string());
    EXPECT_EQ(store->componentsFolder(), components());
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(Discovery, ConfiguredRootAndComponents)
{
    makeComponents(dir, "otherroot/Components");
    setMachine("paths", "root", (dir / "otherroot").string());
    setUser("paths", "components", chosen());
    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    // Configured folders are used as given: the machine's root and the user's components folder,
    // with no dialog when both are valid.
    EXPECT_EQ(store->rootFolder(), (dir / "otherroot").string());
    EXPECT_EQ(store->componentsFolder(), chosen());
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(Discovery, InvalidConfiguredFolderFallsBackToTheLocalOne)
{
    const std::string bad = (dir / "gone").string();
    setUser("paths", "components", bad);
    // The handle set here as the active window must come back as the owner of the message box.
    ui.setActiveWindow(reinterpret_cast<void*>(0x42));
    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    // An invalid configured folder is replaced by the local one. This is announced by exactly one
    // OK box that names both folders.
    EXPECT_EQ(store->componentsFolder(), components());
    const auto calls = ui.calls();
    ASSERT_EQ(calls.size(), 1u);
    const auto& box = calls[0];
    EXPECT_EQ(box.kind, UiCallKind::MessageBox);
    EXPECT_EQ(box.text, "Zorvane Studio is unable to find the Components folder: " + bad +
                            ",  specified in Options/Paths/Components.\nZorvane Studio will use the local "
                            "Components folder " +
                            components() + ".");
    EXPECT_EQ(box.caption, "Incorrect path to Application Components");
    EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(box.owner, reinterpret_cast<void*>(0x42));
    EXPECT_FALSE(user("paths", "components"));  // the user's bad value is gone
}

TEST_F(Discovery, InvalidMachineFolderIsNeverDeleted)
{
    const std::string bad = (dir / "gone").string();
    setMachine("paths", "components", bad);
    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->componentsFolder(), components());
    // A bad value in the machine hive also falls back to the local folder, but the machine's value
    // is kept.
    EXPECT_EQ(machine("paths", "components"), bad);
}

// The user is asked when neither a configured nor the local folder works.
TEST_F(Discovery, AskingTheUser)
{
    // clang-format off
    struct Case {
        const char* what;
        bool configured;              // a (bad) configured folder, or none
        std::vector<std::string> answers;  // "yes", "no", "cancel" or a folder name under dir
        std::optional<std::string> result;  // folder name under dir; nullopt: creation fails
        std::vector<std::string> calls;     // "ask", "browse", "retry"
    } cases[] = {
        {"no", false, {"no"}, std::nullopt, {"ask"}},
        {"closed box", false, {}, std::nullopt, {"ask"}},
        {"yes, then cancel", false, {"yes", "cancel"}, std::nullopt, {"ask", "browse"}},
        {"yes, a good folder", false, {"yes", "chosen"}, "chosen", {"ask", "browse"}},
        {"bad folder, retry, good one", false, {"yes", "notcomponents", "yes", "chosen"}, "chosen",
         {"ask", "browse", "retry", "browse"}},
        {"bad folder, give up", false, {"yes", "notcomponents", "no"}, std::nullopt, {"ask", "browse", "retry"}},
        {"relative choice", false, {"yes", "rel"}, std::nullopt, {"ask", "browse"}},
        {"bad configured folder too", true, {"yes", "chosen"}, "chosen", {"ask", "browse"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateHives fresh;
        markUserKnown();
        TestLogger logger(dir);
        // With the local folder broken, and any configured one bad, the store has to ask. Each
        // answer is queued in order and used by the next question box or browse dialog.
        breakLocal();
        if (c.configured) setUser("paths", "components", (dir / "gone").string());
        ui.clear();
        for (const std::string& a : c.answers) {
            // "rel" queues the bare name "chosen", a relative path; creation then fails right
            // after the browse, with no retry question.
            if (a == "yes")
                ui.pushButton(IDYES);
            else if (a == "no")
                ui.pushButton(IDNO);
            else if (a == "cancel")
                ui.pushCancel();
            else if (a == "rel")
                ui.pushPath("chosen");
            else
                ui.pushPath((dir / a).string());
        }
        // createStore is told the expected result, which is E_FAIL when the case ends without a
        // folder.
        ComPtr<COptionsData> store = createStore(c.result ? S_OK : E_FAIL);
        if (c.result) {
            ASSERT_TRUE(store);
            EXPECT_EQ(store->componentsFolder(), (dir / *c.result).string());
            // Nothing is written for a chosen folder.
            const auto configured = c.configured ? std::optional((dir / "gone").string()) : std::nullopt;
            EXPECT_EQ(user("paths", "components"), configured);
            EXPECT_TRUE(logger.lines().empty());
        } else {
            // A failed creation leaves exactly one level-0 trace under "Options".
            const std::string trace = "0|Options|Unable to initialize Components. Provided path is incorrect.";
            EXPECT_EQ(logger.lines(), std::vector<std::string>{trace});
        }
        std::vector<std::string> calls;
        for (const auto& call : ui.calls()) {
            if (call.kind == UiCallKind::BrowseForFolder) {
                calls.push_back("browse");
                // The browse dialog starts at the canonical root and has an empty caption.
                EXPECT_EQ(call.folder, std::filesystem::weakly_canonical(root()).string());
                EXPECT_EQ(call.caption, "");
            } else {
                // Boxes are named by their text, so an unexpected text shows up as itself when the
                // lists are compared.
                calls.push_back(call.text == kAskText ? "ask" : call.text == kRetryText ? "retry" : call.text);
                EXPECT_EQ(call.caption, "Question");
                EXPECT_EQ(call.type, MB_YESNO | MB_ICONQUESTION);
            }
        }
        EXPECT_EQ(calls, c.calls);
        // Every queued answer must have been used, so a case cannot pass by stopping early.
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_TRUE(ui.problems().empty());
        // This puts back the local Site.xml that breakLocal removed, so the next case starts from
        // the fixture's state.
        makeComponents(dir, "root/Components");
    }
}

// A store that cannot start reports why to its creator.
TEST_F(Discovery, MissingLibraryPathFails)
{
    ComPtr<COptionsData> store = COptionsData::create();
    // initialize with an empty, default-constructed argument returns E_FAIL instead of giving a
    // working store.
    EXPECT_EQ(store->initialize({}), E_FAIL);
}

}  // namespace

}  // namespace zv::options::test
