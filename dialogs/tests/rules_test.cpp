// The project dialogs' rules without a window: the recent list in a real
// registry hive, the project file path, the default name, the location folders,
// the language pick, folder creation and the page name checks.

#include <gtest/gtest.h>

#include <filesystem>

#include "newpagerules.h"
#include "newprojectrules.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"
#include "recentlist.h"

namespace zv::dialogs::test {

namespace fs = std::filesystem;
using namespace zv::dialogs;

namespace {

// Ends in a backslash so that appending the key name forms a subkey path.
const std::string kProduct = "Software\\Brenvale\\ZorvaneStudio\\";
const std::string kKey = kProduct + "Recent Document List";

// Writes straight into HKEY_CURRENT_USER of the private hives; put and get address the Document<n>
// values of kKey.
class RecentListTest : public ::testing::Test {
protected:
    zv::test::PrivateHives hives;
    void put(int n, const std::string& v)
    {
        zv::reg::setString(HKEY_CURRENT_USER, kKey, "Document" + std::to_string(n), v);
    }
    std::optional<std::string> get(int n)
    {
        return zv::reg::getString(HKEY_CURRENT_USER, kKey, "Document" + std::to_string(n));
    }
};

}  // namespace

TEST_F(RecentListTest, AFirstRunHasNoEntriesAndTheDefaultMaximum)
{
    // With no DocumentCount stored, the maximum is 4.
    CRecentList list(kProduct);
    list.load();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.maximum(), 4);
}

TEST_F(RecentListTest, LoadsNewestFirstSkippingMissingValuesAndRenumbersOnSave)
{
    zv::reg::setDword(HKEY_CURRENT_USER, kKey, "DocumentCount", 4);
    put(1, "/p/A/A.zvs");
    put(3, "/p/C/C.zvs");
    put(4, "/p/D/D.zvs");
    // Document5 lies above DocumentCount 4, and the missing Document2 is skipped, leaving three
    // entries.
    put(5, "/p/E/E.zvs");  // beyond the maximum: not read
    CRecentList list(kProduct);
    list.load();
    EXPECT_EQ(list.newestFirst(), (std::vector<std::string>{"/p/A/A.zvs", "/p/C/C.zvs", "/p/D/D.zvs"}));
    // save renumbers from 1: C moves from slot 3 to 2 and D from 4 to 3, and the old slots 4 and 5
    // are removed.
    ASSERT_TRUE(list.save());
    EXPECT_EQ(get(1), "/p/A/A.zvs");
    EXPECT_EQ(get(2), "/p/C/C.zvs");
    EXPECT_EQ(get(3), "/p/D/D.zvs");
    EXPECT_EQ(get(4), std::nullopt);
    EXPECT_EQ(get(5), std::nullopt);
}

TEST_F(RecentListTest, SavingRemovesEveryStaleEntryEvenAboveFifteen)
{
    // Sixteen entries fill a maximum of 16.
    zv::reg::setDword(HKEY_CURRENT_USER, kKey, "DocumentCount", 16);
    for (int n = 1; n <= 16; ++n) put(n, "/p/" + std::to_string(n) + ".zvs");
    CRecentList list(kProduct);
    list.load();
    ASSERT_EQ(list.size(), 16u);
    list.remove("/p/16.zvs");
    list.remove("/p/2.zvs");
    ASSERT_TRUE(list.save());
    // With /p/2 and /p/16 removed, /p/15 moves from slot 15 to 14, and slots 15 and 16 must be
    // cleared.
    EXPECT_EQ(get(14), "/p/15.zvs");
    EXPECT_EQ(get(15), std::nullopt);
    EXPECT_EQ(get(16), std::nullopt);
    CRecentList again(kProduct);
    again.load();
    EXPECT_EQ(again.size(), 14u);
}

TEST_F(RecentListTest, AddingMovesAnEntryToTheTopAndDropsTheOldest)
{
    CRecentList list(kProduct);
    list.setMaximum(3);
    for (const char* p : {"/a.zvs", "/b.zvs", "/c.zvs"}) list.add(p);
    // The case-insensitive match moves the existing /a.zvs to the top under the new spelling
    // instead of adding a second entry.
    list.add("/A.ZVS");  // the same project, compared without case
    EXPECT_EQ(list.newestFirst(), (std::vector<std::string>{"/A.ZVS", "/c.zvs", "/b.zvs"}));
    // A fourth entry over the maximum of 3 drops the oldest, /b.zvs.
    list.add("/d.zvs");
    EXPECT_EQ(list.newestFirst(), (std::vector<std::string>{"/d.zvs", "/A.ZVS", "/c.zvs"}));
    list.setMaximum(0);
    list.add("/e.zvs");  // the entry just added is always kept
    EXPECT_EQ(list.newestFirst(), (std::vector<std::string>{"/e.zvs"}));
}

TEST_F(RecentListTest, WithoutAProductKeyNothingIsReadOrWritten)
{
    // An empty product key: save returns false and nothing is created under Software.
    CRecentList list("");
    list.load();
    list.add("/x.zvs");
    EXPECT_FALSE(list.save());
    EXPECT_TRUE(zv::reg::subKeys(HKEY_CURRENT_USER, "Software").empty());
}

TEST(RecentMaximum, OpeningAndRaising)
{
    // openingMaximum takes the entry count clamped to 2..16: 0 and 1 give 2, 3 gives 3, 40 gives
    // 16.
    const std::pair<size_t, int> opening[] = {{0, 2}, {1, 2}, {3, 3}, {16, 16}, {40, 16}};
    for (auto [entries, expected] : opening) EXPECT_EQ(openingMaximum(entries), expected) << entries;
    // raisedMaximum adds one and clamps to 2..16: -3 and 0 give 2, 2 gives 3, 15 and 16 give 16.
    const std::pair<int, int> raising[] = {{-3, 2}, {0, 2}, {2, 3}, {15, 16}, {16, 16}};
    for (auto [max, expected] : raising) EXPECT_EQ(raisedMaximum(max), expected) << max;
}

TEST(ProjectPathRules, FileNameAndChecks)
{
    // file is empty whenever state is not Ready. A name with a dot keeps its folder and file name
    // as given, with no .zvs added; with a 199-character location, a 60-character name is Ready
    // and 61 is TooLong.
    struct Case {
        std::string location, name;
        PathState state;
        std::string file;
    } cases[] = {
        {"/Sites", "Shop", PathState::Ready, "/Sites/Shop/Shop.zvs"},
        {"/Sites", "Shop.site", PathState::Ready, "/Sites/Shop.site/Shop.site"},
        {"", "Shop", PathState::NoLocation, ""},
        {"/Sites", "", PathState::NoName, ""},
        {"/" + std::string(199, 'l'), std::string(61, 'n'), PathState::TooLong, ""},
        {"/" + std::string(199, 'l'), std::string(60, 'n'), PathState::Ready,
         "/" + std::string(199, 'l') + "/" + std::string(60, 'n') + "/" + std::string(60, 'n') + ".zvs"},
        // Characters, not bytes, count.
        {"/" + std::string(100, 'l'), std::string(80, 'n') + "\xC3\xA9\xC3\xA9", PathState::Ready,
         "/" + std::string(100, 'l') + "/" + std::string(80, 'n') + "\xC3\xA9\xC3\xA9/" + std::string(80, 'n') +
             "\xC3\xA9\xC3\xA9.zvs"},
    };
    for (const Case& c : cases) {
        // projectFilePath returns the check result and the file path together.
        ProjectPath p = projectFilePath(c.location, c.name);
        EXPECT_EQ(p.state, c.state) << c.location << " " << c.name;
        EXPECT_EQ(p.file, c.file) << c.location << " " << c.name;
    }
}

TEST(ProjectPathRules, LocationsNamesAndLanguages)
{
    // Only an absolute path counts as rooted; relative and empty locations do not.
    const std::pair<std::string, bool> roots[] = {{"/srv/sites", true}, {"Sites", false}, {"./x", false}, {"", false}};
    for (const auto& [location, rooted] : roots) EXPECT_EQ(locationHasRoot(location), rooted) << location;

    // Inner spaces are allowed; path separators, dot names, empty, a newline and whitespace-only
    // names are refused.
    const std::pair<std::string, bool> names[] = {{"Shop", true}, {"My Shop", true}, {"a/b", false}, {"a\\b", false},
                                                  {"..", false},  {".", false},      {"", false},    {"x\ny", false},
                                                  {"   ", false}, {" \t ", false}};
    for (const auto& [name, ok] : names) EXPECT_EQ(isAcceptableProjectName(name), ok) << name;

    // Names match without regard to case and the index is returned; no match gives 0, and an empty
    // list gives -1.
    EXPECT_EQ(pickLanguage({"PHP", "VBS"}, "vbs"), 1);
    EXPECT_EQ(pickLanguage({"PHP", "VBS"}, "Perl"), 0);
    EXPECT_EQ(pickLanguage({"php", "PHP"}, "Php"), 1);  // a later match wins
    EXPECT_EQ(pickLanguage({}, "PHP"), -1);
}

TEST(LocationFolders, FromRecentProjectsOrTheRoot)
{
    // Each project's grandparent folder is kept in order of appearance; /W/Sites is dropped as a
    // case-insensitive duplicate of /w/sites. With no projects, root plus Projects is used.
    EXPECT_EQ(locationFolders({"/w/sites/C/C.zvs", "/w/other/B/B.zvs", "/W/Sites/A/A.zvs"}, "/opt/zv"),
              (std::vector<std::string>{"/w/sites", "/w/other"}));
    EXPECT_EQ(locationFolders({}, "/opt/zv"), (std::vector<std::string>{"/opt/zv/Projects"}));
    // Even an empty root yields one absolute folder.
    ASSERT_EQ(locationFolders({}, "").size(), 1u);
    EXPECT_TRUE(fs::path(locationFolders({}, "").front()).is_absolute());
}

TEST(DefaultName, FirstFreeNewProjectFolder)
{
    zv::test::TempDir dir;
    // Numbers start at 1; with NewProject1 and NewProject2 present the next is 3, and a missing
    // folder gives 1.
    EXPECT_EQ(defaultProjectName(dir.path().string()), "NewProject1");
    fs::create_directory(dir / "NewProject1");
    fs::create_directory(dir / "NewProject2");
    EXPECT_EQ(defaultProjectName(dir.path().string()), "NewProject3");
    EXPECT_EQ(defaultProjectName((dir / "missing").string()), "NewProject1");
}

TEST(CreateFolder, WithParentsOrNot)
{
    zv::test::TempDir dir;
    // Missing parents are created and an existing folder counts as success; a path at or under a
    // file, and an empty path, fail.
    EXPECT_TRUE(createFolderWithParents((dir / "a/b/c").string()));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(createFolderWithParents((dir / "a").string()));  // already there
    dir.write("file", "x");
    EXPECT_FALSE(createFolderWithParents((dir / "file/sub").string()));
    EXPECT_FALSE(createFolderWithParents((dir / "file").string()));
    EXPECT_FALSE(createFolderWithParents(""));
}

TEST(PageRules, IdentifiersShowFlagAndLimit)
{
    // Accepted: an ASCII letter first, then letters, digits or underscores; a leading digit or
    // underscore, a space, a hyphen and a non-ASCII letter are refused.
    const std::pair<std::string, bool> names[] = {{"Home", true},   {"home_2", true},   {"H", true},
                                                  {"2home", false}, {"my page", false}, {"my-page", false},
                                                  {"", false},      {"_x", false},      {"caf\xC3\xA9", false}};
    for (const auto& [name, ok] : names) EXPECT_EQ(isIdentifier(name), ok) << name;

    // Every showing case, -1, 0xFFFF and 0x1FFFF, has its low 16 bits all set; 1, 0 and 0xFFFE do
    // not.
    const std::pair<BOOL, bool> flags[] = {{-1, true},     {1, false},      {0, false},
                                           {0xFFFF, true}, {0x1FFFF, true}, {0xFFFE, false}};
    for (auto [flag, shows] : flags) EXPECT_EQ(showsNewPageDialog(flag), shows) << flag;

    // A 4-character folder leaves 254 characters for the name; a 300-character folder still leaves
    // 1.
    EXPECT_EQ(pageNameLimit("/srv"), 254);
    EXPECT_EQ(pageNameLimit(std::string(300, 'x')), 1);
}

}  // namespace zv::dialogs::test
