#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "localtree.h"
#include "platform/testsupport/testenv.h"

namespace fs = std::filesystem;

namespace zv::uploader::test {
namespace {

std::vector<std::string> names(const FolderListing& l)
{
    std::vector<std::string> out;
    for (const auto& e : l.entries) out.push_back(e.name + (e.folder ? "/" : ""));
    return out;
}

TEST(LocalTree, ListingOrderAndWhatIsLeftOut)
{
    zv::test::TempDir dir;
    dir.write("A/x.txt", "x");
    dir.write("c.txt", "ccc");
    dir.write("b.txt", "bb");
    dir.write("alpha.txt", "1");
    dir.write("Beta/y.txt", "y");
    dir.write(".hidden", "secret");
    dir.write(".git/config", "cfg");
    fs::create_directory_symlink(dir.path() / "A", dir.path() / "linked-folder");
    fs::create_symlink(dir.path() / "b.txt", dir.path() / "linked-file");

    auto listing = listFolder(dir.path());
    ASSERT_TRUE(listing.ok);
    // Without regard to case, folders and files in one order; no hidden entries, no links to folders.
    EXPECT_EQ(names(listing), (std::vector<std::string>{"A/", "alpha.txt", "b.txt", "Beta/", "c.txt", "linked-file"}));
    EXPECT_EQ(listing.sizeSum, 1 + 2 + 3 + 2);

    EXPECT_EQ(names(listFolder(dir.path(), true, false)),
              (std::vector<std::string>{"alpha.txt", "b.txt", "c.txt", "linked-file"}));
    EXPECT_FALSE(listFolder(dir.path() / "missing").ok);
}

TEST(LocalTree, CountsFilesOnly)
{
    zv::test::TempDir dir;
    dir.write("one/a.txt", "12345");
    dir.write("one/deeper/b.txt", "");
    dir.write("two/c.txt", std::string(10000, 'c'));
    fs::create_directory(dir.path() / "empty");
    auto count = countTree(dir.path());
    EXPECT_EQ(count.files, 3);
    EXPECT_EQ(count.bytes, 10005);
    EXPECT_EQ(countTree(dir.path() / "missing").files, 0);
}

TEST(LocalTree, RemovalVerdicts)
{
    zv::test::TempDir dir;
    dir.write("site/index.htm", "x");
    dir.write("file.txt", "x");
    fs::create_directory_symlink(dir.path() / "site", dir.path() / "link");
    zv::test::TempDir projects;  // folders that hold a project, or lead to one through a link
    projects.write("project/Demo.ZVS", "<Project/>");
    projects.write("deep/a/b/Page.zvp", "<Page/>");
    projects.write("linked/index.htm", "x");
    fs::create_directory_symlink(projects.path() / "project", projects.path() / "linked" / "elsewhere");
    const std::string home = std::getenv("HOME");

    struct Case {
        std::string folder;
        RemoveVerdict verdict;
    } cases[] = {
        {"", RemoveVerdict::Refused},
        {"/", RemoveVerdict::Refused},
        {"/.", RemoveVerdict::Refused},
        {home, RemoveVerdict::Refused},
        {home + "/", RemoveVerdict::Refused},
        {fs::path(home).parent_path().string(), RemoveVerdict::Refused},
        {(dir.path() / "link").string(), RemoveVerdict::Refused},
        {(dir.path() / "link").string() + "/", RemoveVerdict::Refused},
        {(dir.path() / "missing").string(), RemoveVerdict::NothingThere},
        {(dir.path() / "file.txt").string(), RemoveVerdict::NothingThere},
        {(dir.path() / "site").string() + "/", RemoveVerdict::Remove},
        {(dir.path() / "site" / "..").string(), RemoveVerdict::Remove},
        {(projects.path() / "project").string() + "/", RemoveVerdict::ProjectFolder},
        {(projects.path() / "deep").string(), RemoveVerdict::ProjectFolder},
        {(projects.path() / "linked").string(), RemoveVerdict::Remove},  // a link is not followed
    };
    ASSERT_TRUE(fs::path(dir.path()).string().rfind(home, 0) == 0) << "the test folder is below the private home";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(removeVerdict(c.folder), c.verdict);
    }
    EXPECT_EQ(projectFileIn((projects.path() / "deep").string()), "a/b/Page.zvp");
    EXPECT_FALSE(removeLocalTree((projects.path() / "deep").string()));
    EXPECT_EQ(zv::test::readFile(projects.path() / "deep" / "a" / "b" / "Page.zvp"), "<Page/>");
}

TEST(LocalTree, RemovesTheTreeButNothingBehindALink)
{
    zv::test::TempDir dir;
    dir.write("outside/keep.txt", "keep");
    dir.write("site/index.htm", "x");
    dir.write("site/.htaccess", "hidden files go too");
    dir.write("site/img/logo.png", "png");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "site" / "img" / "shared");
    fs::create_symlink(dir.path() / "outside" / "keep.txt", dir.path() / "site" / "keep-link.txt");

    EXPECT_TRUE(removeLocalTree((dir.path() / "site").string() + "/"));
    EXPECT_FALSE(fs::exists(dir.path() / "site"));
    EXPECT_EQ(zv::test::readFile(dir.path() / "outside" / "keep.txt"), "keep");

    EXPECT_TRUE(removeLocalTree((dir.path() / "never-there").string()));
}

TEST(LocalTree, AFileThatStaysStopsTheRemoval)
{
    zv::test::TempDir dir;
    dir.write("site/locked.txt", "x");
    dir.write("site/sub/other.txt", "y");
    auto refuseLocked = [](int dirFd, const char* name) {
        if (std::strcmp(name, "locked.txt") == 0) return EACCES;
        return unlinkat(dirFd, name, 0) == 0 ? 0 : errno;
    };
    EXPECT_FALSE(removeLocalTree((dir.path() / "site").string(), refuseLocked));
    EXPECT_TRUE(fs::exists(dir.path() / "site" / "locked.txt"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "site"));
}

}  // namespace
}  // namespace zv::uploader::test
