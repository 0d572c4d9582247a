// The update check's rules without a network: the version file, version
// comparison, the daily gate, what an announcement does, which addresses are
// opened and how: the opener is a real program (a recording stand-in, and
// the real xdg-open with a recording browser).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <fstream>

#include "shelltestenv.h"
#include "platform/registry/registry.h"
#include "platform/ui/scriptedui.h"
#include "shell/update/help.h"
#include "shell/update/updatecheck.h"
#include "shell/update/urlopener.h"
#include "platform/ui/urlpolicy.h"
#include "shell/update/versioninfo.h"

namespace fs = std::filesystem;

namespace zv::shell::test {

namespace {

TEST(VersionFile, FirstLineSplitAtTheFirstBar)
{
    struct Case {
        const char* content;
        bool parsed;
        const char* version;
        const char* address;
    };
    // Only the first line counts. It is split at the first bar, later bars stay in the address,
    // and both parts are trimmed. A line without a bar, or an empty first line, gives nothing. The
    // content is not judged here, so an HTML line with a bar still parses and is left for
    // parseVersion to refuse.
    const Case cases[] = {
        {"3, 1, 0, 12 | https://example.test/new\nignored", true, "3,1,0,12", "https://example.test/new"},
        {"\xEF\xBB\xBF"
         "3,1,0,12|https://example.test/bom\r\n",
         true, "3,1,0,12", "https://example.test/bom"},
        {"3,1,0,12|https://a.test/x|y", true, "3,1,0,12", "https://a.test/x|y"},
        {"3,1,0,12 https://example.test", false, "", ""},
        {"\n3,1,0,12|https://example.test", false, "", ""},
        {"", false, "", ""},
        {"<html><body>3,1|x</body></html>", true, "<html><body>3,1", "x</body></html>"},
    };
    for (const Case& c : cases) {
        auto f = parseVersionFile(c.content);
        // ASSERT stops the test at the first case that parses wrongly, and the continue skips the
        // field checks when nothing was parsed.
        ASSERT_EQ(f.has_value(), c.parsed) << c.content;
        if (!f) continue;
        EXPECT_EQ(f->version, c.version);
        EXPECT_EQ(f->address, c.address);
    }
}

TEST(Versions, MissingNumbersCountAsZeroAndGarbageIsNoVersion)
{
    struct Case {
        const char* text;
        std::optional<Version> version;
    };
    // parseVersion reads up to four comma-separated numbers, with spaces allowed around them.
    // Missing trailing numbers become 0, and numbers past the fourth are dropped. An empty part, a
    // non-digit, a minus sign or a number too large for a field gives nullopt; a trailing comma
    // counts as an empty part.
    const Case cases[] = {
        {"3,1,0,12", Version{3, 1, 0, 12}},
        {" 3 , 1 ,0, 9 ", Version{3, 1, 0, 9}},
        {"3,1", Version{3, 1, 0, 0}},
        {"4", Version{4, 0, 0, 0}},
        {"1,2,3,4,5", Version{1, 2, 3, 4}},
        {"", std::nullopt},
        {"3,x,0,1", std::nullopt},
        {"3,,1", std::nullopt},
        {"3.1.0.12", std::nullopt},
        {"-1,0,0,0", std::nullopt},
        {"99999999999,0", std::nullopt},
        {"<html>", std::nullopt},
        {"3,1,", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseVersion(c.text), c.version) << c.text;

    struct Compare {
        Version remote, own;
        bool newer;
    };
    // isNewer compares the fields in order, and the first one that differs decides. For example,
    // 3,0,9,99 against 3,1,0,0 stops at the second field, where 0 is less than 1, so it gives
    // false. Equal versions are not newer.
    const Compare compares[] = {
        {{3, 1, 0, 12}, {3, 1, 0, 9}, true}, {{3, 0, 9, 99}, {3, 1, 0, 0}, false}, {{3, 1, 0, 9}, {3, 1, 0, 9}, false},
        {{4, 0, 0, 0}, {3, 9, 9, 9}, true},  {{3, 1, 0, 0}, {3, 1, 0, 1}, false},
    };
    for (const Compare& c : compares) EXPECT_EQ(isNewer(c.remote, c.own), c.newer);
    // The program's own version text must parse itself, or there would be nothing to compare the
    // file's version with.
    EXPECT_TRUE(parseVersion(productVersion()).has_value()) << productVersion();
}

TEST(UpdateGate, RunsOncePerDayWhenSwitchedOn)
{
    struct Case {
        const char* option;
        const char* last;
        bool due;
    };
    // The check is due when the option reads true in any letter case and the last date differs
    // from today. The dates are compared exactly, so an empty last date, or one that differs only
    // in case, is due.
    const Case cases[] = {
        {"true", "", true},
        {"TRUE", "Monday, 1 May 2023", true},
        {"True", "Tuesday, 2 May 2023", false},
        {"false", "", false},
        {"", "", false},
        {"yes", "", false},
        {"true", "tuesday, 2 May 2023", true},  // the date compares with case
    };
    for (const Case& c : cases) EXPECT_EQ(updateDue(c.option, "Tuesday, 2 May 2023", c.last), c.due) << c.option;
    EXPECT_FALSE(todayText().empty());
}

TEST(UrlPolicy, OnlyWebPagesAndLocalHtmlFiles)
{
    zv::test::TempDir dir;
    std::string page = dir.write("site/Default.html", "<html></html>").string();
    std::string php = dir.write("site/Default.php", "<?php ?>").string();
    // Writing a file inside folder.html makes folder.html a directory, which must not count as a
    // page.
    dir.write("site/folder.html/x", "");
    struct Case {
        std::string address;
        bool web, page;
    };
    // webAddress accepts http and https addresses with a host, with the scheme in any case.
    // pageAddress accepts those and also existing local .html files, given as an absolute path or
    // as a file address with an empty host. PHP files, missing files, directories, other hosts and
    // relative paths are refused by both.
    const Case cases[] = {
        {"https://example.test/a?b=1;c=$(x)", true, true},
        {"http://example.test", true, true},
        {"HTTPS://EXAMPLE.TEST/", true, true},
        {"javascript:alert(1)", false, false},
        {"ftp://example.test/", false, false},
        {"https://", false, false},
        {"https://exa mple.test/", false, false},
        {"--version", false, false},
        {"", false, false},
        {"file://" + page, false, true},
        {page, false, true},
        {"file://" + php, false, false},
        {php, false, false},
        {"file://" + (dir.path() / "site/missing.html").string(), false, false},
        {(dir.path() / "site/folder.html").string(), false, false},
        {"file://otherhost" + page, false, false},
        {"site/Default.html", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zv::ui::webAddress(c.address).has_value(), c.web) << c.address;
        EXPECT_EQ(zv::ui::pageAddress(c.address).has_value(), c.page) << c.address;
    }
    // A bare path is returned with the file scheme put in front.
    EXPECT_EQ(*zv::ui::pageAddress(page), "file://" + page);
    // The help file is the program's path with .html appended.
    EXPECT_EQ(helpFileFor("/opt/zorvane/zvs"), "/opt/zorvane/zvs.html");
}

class Announce : public ::testing::Test {
protected:
    std::optional<std::string> verInfo() { return zv::reg::getString(HKEY_CURRENT_USER, kUpdateKey, "VerInfo"); }

    zv::test::PrivateHives hives;
    FakeShell shell;
    RecordingOpener opener;
    CUpdateCheck check{shell, opener};
    zv::ui::ScriptedUi ui;
    // While the fixture lives, message boxes go to the scripted UI, which records each call and
    // answers with the queued buttons.
    zv::ui::ScopedInstall scope{&ui};
};

TEST_F(Announce, ANewerVersionIsOfferedOnce)
{
    check.setOwnVersion("3,1,0,9");
    ui.pushButton(IDYES);
    // announce() takes the file's content directly, so the rules run without a network.
    check.announce("3,1,0,12|https://example.test/new;$(id)\n");
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "New version of Zorvane Studio is available.\nDo you want to read description?");
    EXPECT_EQ(ui.calls()[0].caption, "Zorvane Studio");
    EXPECT_EQ(ui.calls()[0].type, MB_YESNO | MB_ICONQUESTION);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "https://example.test/new;$(id)");
    EXPECT_EQ(verInfo(), "3,1,0,12");

    // The same version again: nothing.
    check.announce("3, 1, 0, 12|https://example.test/new");
    EXPECT_EQ(ui.calls().size(), 1u);
    // A newer one, declined: stored, nothing opened.
    ui.pushButton(IDNO);
    // 3,2 reads as 3,2,0,0, which is newer than 3,1,0,12. It is stored as written, without zero
    // padding.
    check.announce("3,2|https://example.test/newer");
    EXPECT_EQ(ui.calls().size(), 2u);
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(verInfo(), "3,2");
}

TEST_F(Announce, NothingIsShownForOlderBrokenOrUnsafeFiles)
{
    check.setOwnVersion("3,1,0,9");
    // The same version, an older one, no bar, an HTML page and an unparsable version: none of them
    // asks a question or stores anything.
    for (const char* content :
         {"3,1,0,9|https://example.test/same", "3,0,9,99|https://example.test/old",
          "3,1,0,12 https://example.test/nobar", "<!DOCTYPE html>\n<html>|</html>", "x,1|https://example.test/"}) {
        check.announce(content);
        EXPECT_TRUE(ui.calls().empty()) << content;
    }
    EXPECT_EQ(verInfo(), std::nullopt);
    // A newer version whose page is no web page is announced, but the address is not opened.
    ui.pushButton(IDYES);
    // The file address parses but fails webAddress, so the question is shown and the opener is
    // never called.
    check.announce("4,0,0,0|file:///etc/passwd");
    EXPECT_EQ(ui.calls().size(), 1u);
    EXPECT_TRUE(opener.opened.empty());
}

// ---------------------------------------------------------------- the opener program

std::string waitForFile(const fs::path& file)
{
    // Polls every 10 ms for up to 20 seconds. The trailing newline shows that the recorder has
    // finished at least one whole line, and an empty string means the time ran out.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        std::ifstream in(file);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!content.empty() && content.back() == '\n') return content;
        QThread::msleep(10);
    }
    return {};
}

fs::path recorder(const zv::test::TempDir& dir, const fs::path& log)
{
    // The script appends each argument it receives as its own line, so an address split into
    // several arguments would show as several lines. The log path is single-quoted for the shell.
    fs::path script = dir.write(
        "record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string() + "'; done\n");
    // 0755 makes the script executable, so the opener can start it directly.
    chmod(script.c_str(), 0755);
    return script;
}

TEST(UrlOpener, TheAddressArrivesAsOneArgumentAndIsNeverRun)
{
    zv::test::TempDir dir;
    fs::path log = dir.path() / "args.txt";
    CXdgUrlOpener opener(recorder(dir, log).string());
    // If a shell ever expanded this address, the command substitution would create the file named
    // ran.
    const std::string address = "https://example.test/a?b=1;touch${IFS}" + (dir.path() / "ran").string() + "&c=$(id)";
    ASSERT_TRUE(opener.open(address));
    EXPECT_EQ(waitForFile(log), address + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "ran"));
    // Text that looks like a command-line option is no web address, so open() refuses it.
    EXPECT_FALSE(opener.open("--help"));
}

TEST(UrlOpener, TheRealXdgOpenHandsTheAddressToTheBrowser)
{
    if (!fs::exists("/usr/bin/xdg-open")) GTEST_SKIP() << "xdg-open is not installed";
    zv::test::TempDir dir;
    fs::path log = dir.path() / "browser.txt";
    // With no display and no desktop named, xdg-open hands the address to the program named in
    // BROWSER, here the recorder.
    qputenv("BROWSER", QByteArray::fromStdString(recorder(dir, log).string()));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    CXdgUrlOpener opener;
    // %20 stands for the space a shell would need to split the touch command.
    const std::string address = "https://example.test/x?a=1;b=$(touch%20" + (dir.path() / "ran").string() + ")";
    ASSERT_TRUE(opener.open(address));
    EXPECT_EQ(waitForFile(log), address + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "ran"));
}

}  // namespace

}  // namespace zv::shell::test
