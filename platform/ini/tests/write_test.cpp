/*
 * Runs WritePrivateProfileString over a table of cases, each in its own temp directory. A case
 * writes the optional starting text, makes the call and compares the result. It then checks the
 * exact bytes of the file, or that no file exists, and that nothing else is left in the directory.
 * Further tests cover repeated same-length writes seen by readers, trimmed names, writing through
 * a symlink with its mode kept, and a missing folder.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/ini/ini.h"
#include "platform/testsupport/testenv.h"

namespace fs = std::filesystem;

namespace {

struct WriteCase {
    const char* name;
    const char* before;  // null: no file
    const char* section;
    const char* key;
    const char* value;
    BOOL result;
    const char* after;  // null: no file
};

// The new key goes right after A=1, before the blank lines. A file with no final line end gets one
// before the added section. Only the first [S] A changes, and [s] A=2 stays. Deleting S also
// removes its blank line and the later [s] copy. Refused cases leave the file byte for byte as it
// was.
const WriteCase kWriteCases[] = {
    {"CreatesTheFile", nullptr, "S", "K", "V", TRUE, "[S]\nK=V\n"},
    {"ReplacesKeepingTheRest", "; c\n[S]\nA=1\nk = old\n\n[T]\nk=t\n", "s", "K", "new", TRUE,
     "; c\n[S]\nA=1\nk=new\n\n[T]\nk=t\n"},
    {"AddsAfterTheSectionsLastLine", "[S]\nA=1\n\n\n[T]\nB=2\n", "S", "C", "3", TRUE, "[S]\nA=1\nC=3\n\n\n[T]\nB=2\n"},
    {"AddsToAnEmptySection", "[S]\n[T]\n", "S", "C", "3", TRUE, "[S]\nC=3\n[T]\n"},
    {"AddsASection", "[S]\nA=1", "T", "B", "2", TRUE, "[S]\nA=1\n[T]\nB=2\n"},
    {"ReplacesWhatAReaderFinds", "[S]\nA=1\n[s]\nA=2\n", "S", "a", "9", TRUE, "[S]\nA=9\n[s]\nA=2\n"},
    {"DeletesAKey", "[S]\nA=1\nB=2\n[T]\nA=3\n", "S", "a", nullptr, TRUE, "[S]\nB=2\n[T]\nA=3\n"},
    {"DeletesEveryCopyOfAKey", "[S]\nA=1\na=2\n[s]\nA=3\n", "S", "A", nullptr, TRUE, "[S]\n[s]\n"},
    {"DeletesASection", "top\n[S]\nA=1\n\n[T]\nB=2\n[s]\nC=3\n", "S", nullptr, nullptr, TRUE, "top\n[T]\nB=2\n"},
    {"DeletingFromNoFileCreatesNothing", nullptr, "S", "K", nullptr, TRUE, nullptr},
    {"KeepsCrLf", "[S]\r\nA=1\r\n", "S", "B", "2", TRUE, "[S]\r\nA=1\r\nB=2\r\n"},
    {"KeepsTheBom", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "2", TRUE, "\xEF\xBB\xBF[S]\nA=2\n"},
    {"WritesQuotesAsGiven", "[S]\n", "S", "Q", "\"a b\"", TRUE, "[S]\nQ=\"a b\"\n"},
    {"RefusesALineBreakInAValue", "[S]\nA=1\n", "S", "A", "x\n[Evil]", FALSE, "[S]\nA=1\n"},
    {"RefusesABracketInASection", "[S]\nA=1\n", "S]x", "A", "1", FALSE, "[S]\nA=1\n"},
    {"RefusesAnEqualsSignInAKey", "[S]\nA=1\n", "S", "A=B", "1", FALSE, "[S]\nA=1\n"},
    {"RefusesANullSection", "[S]\nA=1\n", nullptr, "A", "1", FALSE, "[S]\nA=1\n"},
    {"TrimsNamesAsReadersDo", "[S]\nA=1\n", " S\t", "  a ", "2", TRUE, "[S]\nA=2\n"},
    {"WritesTrimmedNames", nullptr, " S ", " K ", "V", TRUE, "[S]\nK=V\n"},
    {"DeletesByTrimmedNames", "[S]\nA=1\nB=2\n", " S ", " A ", nullptr, TRUE, "[S]\nB=2\n"},
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, Table)
{
    const auto& c = GetParam();
    zv::test::TempDir dir;
    fs::path file = dir / "w.ini";
    if (c.before) dir.write("w.ini", c.before);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, file.string()), c.result);
    if (c.after) {
        EXPECT_EQ(zv::test::readFile(file), c.after);
    } else {
        EXPECT_FALSE(fs::exists(file));
    }
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), c.after ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWriteFile, ReadersSeeEveryWrite)
{
    zv::test::TempDir dir;
    std::string file = (dir / "r.ini").string();
    // The values 10 and 11 alternate, so the file's size never changes between writes.
    for (int i = 0; i < 50; ++i) {
        // Same length each time: the change must be seen all the same.
        ASSERT_TRUE(zv::ini::write(file, "S", "K", std::to_string(10 + i % 2)));
        EXPECT_EQ(zv::ini::get(file, "S", "K"), std::to_string(10 + i % 2));
    }
}

TEST(ProfileWriteFile, NamesWithBlanksAroundThemAreOneSectionAndKey)
{
    zv::test::TempDir dir;
    std::string file = (dir / "b.ini").string();
    // Three writes with padded names land on one trimmed section and key, and the file holds only
    // the last value.
    for (const char* v : {"1", "2", "3"}) ASSERT_TRUE(zv::ini::write(file, " Site ", " name ", v));
    EXPECT_EQ(zv::test::readFile(file), "[Site]\nname=3\n");
    EXPECT_EQ(zv::ini::get(file, " Site ", " name "), "3");
    EXPECT_EQ(zv::ini::get(file, "site", "NAME"), "3");
    char buf[16];
    // 1 is the length of "3"; the padded names still find it.
    EXPECT_EQ(GetPrivateProfileString(" Site", "name ", "dflt", buf, sizeof buf, file), 1u);
    EXPECT_STREQ(buf, "3");
}

TEST(ProfileWriteFile, KeepsModeAndFollowsLinks)
{
    zv::test::TempDir dir;
    fs::path real = dir.write("real/o.ini", "[S]\nA=1\n");
    // The mode is set on the target, and the write must keep it.
    chmod(real.c_str(), 0640);
    fs::create_symlink(real, dir / "o.ini");
    ASSERT_TRUE(zv::ini::write((dir / "o.ini").string(), "S", "A", "2"));
    // The link stays a link, and only the target's content changes.
    EXPECT_TRUE(fs::is_symlink(dir / "o.ini"));
    EXPECT_EQ(zv::test::readFile(real), "[S]\nA=2\n");
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ProfileWriteFile, FailsInAMissingFolder)
{
    zv::test::TempDir dir;
    // The folder is not created, so the write fails.
    EXPECT_FALSE(zv::ini::write((dir / "no" / "x.ini").string(), "S", "K", "V"));
}

}  // namespace
