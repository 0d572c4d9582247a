// LoggerCtrl in process: level filter, the log file, code texts, the
// "Can not open the log file" path and the settings in a private machine hive.

#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "loggerctrl.h"
#include "platform/paths/paths.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"

namespace zv::logger::test {

using namespace zv::logger;
namespace fs = std::filesystem;

namespace {

// One window entry as the presenter received it; the defaulted == lets EXPECT_EQ compare whole
// vectors of entries.
struct Entry {
    std::string text, module;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// Presenter for the tests: it records each window entry, and for the options dialog it records the
// settings shown and, when answer is set, overwrites them as OK would.
class RecordingPresenter : public LogPresenter {
public:
    void addWindowEntry(const std::string& text, const std::string& module) override
    {
        entries.push_back({text, module});
    }
    void editOptions(LoggerSettings& settings) override
    {
        ++dialogs;
        shown = settings;
        if (answer) settings = *answer;
    }
    std::vector<Entry> entries;
    std::optional<LoggerSettings> answer;  // OK with these settings; none: Cancel
    LoggerSettings shown;
    int dialogs = 0;
};

class Ctrl : public ::testing::Test {
protected:
    // Each test gets a Logger.ini whose [Logger] section gives code 29 a text, which CodeTexts and
    // WindowEntries expect in place of the number.
    void SetUp() override { ini_ = dir_.write("Logger.ini", "[Logger]\n29=No application object.\n"); }

    void store(const LoggerSettings& s) { ASSERT_TRUE(saveSettings(s)); }
    // Settings that write only to logger.log in the test's temporary folder, at the given debug
    // level.
    LoggerSettings fileOnly(int32_t level = 0) const
    {
        LoggerSettings s;
        s.toFile = true;
        s.toWindow = false;
        s.logPath = dir_.path().string();
        s.debugLevel = level;
        return s;
    }
    // Tests store their settings before calling make, so the new object starts with them.
    ComPtr<CLoggerCtrl> make() { return CLoggerCtrl::create(&presenter_, ini_); }
    std::string log() const { return zv::test::readFile(dir_ / "logger.log"); }
    // The file's lines without their times.
    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        std::string all = log();
        // Strips the leading time: "12:04:59 | M | t" becomes "M | t".
        static const std::regex time("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9] \\| ");
        size_t start = 0;
        while (start < all.size()) {
            // Lines are split on CR LF only; a final CR LF adds no empty last line, because the
            // loop stops when start reaches the end.
            size_t end = all.find("\r\n", start);
            std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
            lines.push_back(std::regex_replace(line, time, ""));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        return lines;
    }

    // The private machine hive that ZV_MACHINE_HIVE points to;
    // SettingsThatCannotBeWrittenStayInMemory points the variable back at it after redirecting it.
    zv::test::PrivateHives hives_;
    zv::test::TempDir dir_;
    fs::path ini_;
    RecordingPresenter presenter_;
};

TEST_F(Ctrl, LevelFilter)
{
    // clang-format off
    struct Case {
        int32_t debugLevel;
        std::vector<int> kept;  // of the levels 0..3 (and 4, above every named one)
    } cases[] = {
        {0, {0}},
        {1, {0, 1}},
        {3, {0, 1, 2, 3}},
        {-1, {}},  // signed comparison: a negative level keeps nothing
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case starts without a log file, so an empty kept list can be checked as no file at
        // all.
        store(fileOnly(c.debugLevel));
        fs::remove(dir_ / "logger.log");
        auto logger = make();
        // Level 4 lies above every named level; even debug level 3 drops it, as the cases expect.
        for (int level = 0; level <= 4; ++level)
            EXPECT_EQ(logger->Trace(static_cast<_TLevel>(level), Bstr(u"M"), Bstr(std::to_string(level))), S_OK);
        std::vector<std::string> expected;
        for (int level : c.kept) expected.push_back("M | " + std::to_string(level));
        // When nothing passes the filter, the file must not even be created.
        if (expected.empty())
            EXPECT_FALSE(fs::exists(dir_ / "logger.log")) << c.debugLevel;
        else
            EXPECT_EQ(logLines(), expected) << c.debugLevel;
    }
}

TEST_F(Ctrl, FileOnlyAppendsExactlyOneLineAndShowsNothing)
{
    store(fileOnly());
    // An earlier line shows that writing appends rather than truncates.
    dir_.write("logger.log", "old\r\n");
    auto logger = make();
    ASSERT_EQ(logger->Trace(TL_Error, Bstr(u"Editor"), Bstr(u"Cannot save")), S_OK);
    std::string all = log();
    // Exactly one new line: the time, module and text joined by " | " and ended by CR LF.
    const std::regex expected("old\r\n[0-2][0-9]:[0-5][0-9]:[0-5][0-9] \\| Editor \\| Cannot save\r\n");
    EXPECT_TRUE(std::regex_match(all, expected)) << all;
    EXPECT_TRUE(presenter_.entries.empty());
}

TEST_F(Ctrl, LineBreaksBecomeCrLf)
{
    store(fileOnly());
    auto logger = make();
    // LF and CR LF both break the line, a lone CR is dropped ("three\rfour" gives "threefour"),
    // and the continuation lines carry no time or module.
    logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"one\ntwo\r\nthree\rfour"));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"M | one", "two", "threefour"}));
}

TEST_F(Ctrl, TrailingSeparatorOfTheFolder)
{
    LoggerSettings s = fileOnly();
    // A trailing slash on the folder must not change where logger.log is written.
    s.logPath += "/";
    store(s);
    make()->Trace(TL_Error, Bstr(u"M"), Bstr(u"t"));
    EXPECT_EQ(logLines(), std::vector<std::string>{"M | t"});
}

TEST_F(Ctrl, CodeTexts)
{
    store(fileOnly(1));
    auto logger = make();
    // Code 29 is replaced by its text from Logger.ini, 4711 has no text and is written as the
    // number, and -3 shows that codes are printed signed.
    EXPECT_EQ(logger->Trace2(TL_Error, Bstr(u"Framework"), 29), S_OK);
    EXPECT_EQ(logger->Trace2(TL_Error, Bstr(u"Framework"), 4711), S_OK);
    EXPECT_EQ(logger->Trace2(TL_DebugL1, Bstr(u"Editor"), -3), S_OK);
    EXPECT_EQ(logger->Trace2(TL_DebugL2, Bstr(u"Editor"), 29), S_OK);  // filtered
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"Framework | No application object.", "Framework | 4711", "Editor | -3"}));
}

TEST_F(Ctrl, WindowEntries)
{
    // Window only: entries reach the presenter with LF turned into CR LF and code 29 translated,
    // and no file is created.
    LoggerSettings s;
    s.toFile = false;
    s.toWindow = true;
    store(s);
    auto logger = make();
    logger->Trace(TL_Error, Bstr(u"ToolBox"), Bstr(u"a\nb"));
    logger->Trace2(TL_Error, Bstr(u"Options"), 29);
    EXPECT_EQ(presenter_.entries, (std::vector<Entry>{{"a\r\nb", "ToolBox"}, {"No application object.", "Options"}}));
    EXPECT_FALSE(fs::exists(dir_ / "logger.log"));
}

TEST_F(Ctrl, UnwritableLogFolder)
{
    // A regular file where the folder should be: no user, root included, can write below it.
    fs::path blocker = dir_.write("blocker", "x");
    // Writing fails in both modes; the notice always goes to the window, and the entry itself
    // follows it only when toWindow is set.
    for (bool toWindow : {false, true}) {
        presenter_.entries.clear();
        LoggerSettings s = fileOnly();
        s.toWindow = toWindow;
        s.logPath = (blocker / "logs").string();
        store(s);
        auto logger = make();
        // The trace still succeeds although the line is lost.
        EXPECT_EQ(logger->Trace(TL_Error, Bstr(u"Editor"), Bstr(u"lost?")), S_OK);
        std::vector<Entry> expected = {{kCannotOpenLogFile, kOwnModule}};
        if (toWindow) expected.push_back({"lost?", "Editor"});
        EXPECT_EQ(presenter_.entries, expected) << toWindow;
    }
    // The log file's place taken by a folder.
    fs::create_directories(dir_ / "logger.log");
    store(fileOnly());
    presenter_.entries.clear();
    make()->Trace(TL_Error, Bstr(u"M"), Bstr(u"t"));
    // With a folder in the file's place, the notice again goes to the window even though toWindow
    // is off.
    EXPECT_EQ(presenter_.entries, (std::vector<Entry>{{kCannotOpenLogFile, kOwnModule}}));
}

// The file stays open between lines; whatever happens to it in between, the
// next line goes to the file that is at the path then.
TEST_F(Ctrl, LogFileRemovedRenamedOrReplacedBetweenLines)
{
    const fs::path file = dir_ / "logger.log";
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> after;  // logger.log's lines after the second line
        std::vector<Entry> entries;      // window entries of the second line
    } cases[] = {
        {"removed", [&] { fs::remove(file); }, {"M | second"}, {}},
        {"renamed away", [&] { fs::rename(file, dir_ / "logger.log.1"); }, {"M | second"}, {}},
        {"replaced by a file",
         [&] {
             dir_.write("new.log", "other\r\n");
             fs::rename(dir_ / "new.log", file);
         },
         {"other", "M | second"},
         {}},
        {"emptied in place", [&] { dir_.write("logger.log", ""); }, {"M | second"}, {}},
        {"replaced by a FIFO",
         [&] {
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         {},
         {{kCannotOpenLogFile, kOwnModule}}},
        {"replaced by a folder",
         [&] {
             fs::remove(file);
             fs::create_directory(file);
         },
         {},
         {{kCannotOpenLogFile, kOwnModule}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(fileOnly());
        // remove_all, because an earlier case may have left a folder or a FIFO at the path.
        fs::remove_all(file);
        // Clears the rename target, so that the check below sees only this case's renamed file.
        fs::remove(dir_ / "logger.log.1");
        presenter_.entries.clear();
        auto logger = make();
        logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"first"));
        c.change();
        logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"second"));
        // In the FIFO and folder cases the second line is lost and only the notice reaches the
        // window; in the other cases nothing is shown.
        EXPECT_EQ(presenter_.entries, c.entries);
        if (c.entries.empty()) {
            EXPECT_EQ(logLines(), c.after);
        }
        if (fs::exists(dir_ / "logger.log.1")) {
            // substr(11) skips the time and its " | ", 8 + 3 characters.
            EXPECT_EQ(zv::test::readFile(dir_ / "logger.log.1").substr(11), "M | first\r\n");
        }
        // Once the path holds a regular file again, lines go there.
        if (!fs::is_regular_file(file)) {
            fs::remove(file);
            presenter_.entries.clear();
            // The object that failed before writes here without any notice, so a failure does not
            // stick.
            logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"third"));
            EXPECT_TRUE(presenter_.entries.empty());
            EXPECT_EQ(logLines(), std::vector<std::string>{"M | third"});
        }
    }
}

TEST_F(Ctrl, NewLogFolderFromTheOptions)
{
    store(fileOnly());
    auto logger = make();
    logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"old folder"));
    zv::test::TempDir other;
    LoggerSettings moved = fileOnly();
    moved.logPath = other.path().string();
    presenter_.answer = moved;
    // The OK answer moves the log folder: the next line goes to the new folder, and the old file
    // keeps only the line written before.
    ASSERT_EQ(logger->DoOptions(), S_OK);
    logger->Trace(TL_Error, Bstr(u"M"), Bstr(u"new folder"));
    EXPECT_EQ(logLines(), std::vector<std::string>{"M | old folder"});
    std::string there = zv::test::readFile(other / "logger.log");
    EXPECT_TRUE(std::regex_match(there, std::regex("[0-9:]{8} \\| M \\| new folder\r\n"))) << there;
}

TEST_F(Ctrl, HostileTexts)
{
    store(fileOnly());
    auto logger = make();
    std::u16string lone = u"x";
    lone += char16_t(0xDC00);
    logger->Trace(TL_Error, Bstr(u"Mod\x1b[2J"), Bstr(u"bell\x07"));
    logger->Trace(TL_Error, Bstr(u"M"), Bstr(lone));
    // The explicit length of 10 keeps the NUL and what follows it, which is written as \x00
    // instead of ending the text.
    logger->Trace(TL_Error, Bstr(u"M"), Bstr(std::u16string(u"nul\0inside", 10)));
    const std::u16string big(2'000'000, u'z');
    logger->Trace(TL_Error, Bstr(u"M"), Bstr(big));
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Mod\\x1B[2J | bell\\x07");
    EXPECT_EQ(lines[1], "M | x\xef\xbf\xbd");
    EXPECT_EQ(lines[2], "M | nul\\x00inside");
    EXPECT_EQ(lines[3], "M | " + std::string(big.size(), 'z'));
}

TEST_F(Ctrl, SettingsDefaultsWhenTheKeyIsMissing)
{
    // With no key at all, the defaults are: window on, file off, level 0, and the folder from
    // paths::stateDir.
    zv::reg::deleteTree(HKEY_LOCAL_MACHINE, kSettingsKey);
    LoggerSettings s = loadSettings();
    EXPECT_FALSE(s.toFile);
    EXPECT_TRUE(s.toWindow);
    EXPECT_EQ(s.debugLevel, 0);
    EXPECT_EQ(s.logPath, zv::paths::stateDir().string());
}

TEST_F(Ctrl, SettingsPresentValuesReplaceDefaults)
{
    // 0xFFFFFFFE read as a signed level gives -2, with no clamping; a string where a DWORD is
    // expected leaves that value at its default.
    zv::reg::setDword(HKEY_LOCAL_MACHINE, kSettingsKey, "DebugLevel", 0xFFFFFFFE);
    zv::reg::setString(HKEY_LOCAL_MACHINE, kSettingsKey, "ToFile", "1");  // wrong type: ignored
    zv::reg::setDword(HKEY_LOCAL_MACHINE, kSettingsKey, "ToWindow", 0);
    LoggerSettings s = loadSettings();
    EXPECT_EQ(s.debugLevel, -2);
    EXPECT_FALSE(s.toFile);
    EXPECT_FALSE(s.toWindow);
    EXPECT_EQ(s.logPath, zv::paths::stateDir().string());
}

TEST_F(Ctrl, SettingsWrittenBackWhenTheObjectGoes)
{
    zv::reg::deleteTree(HKEY_LOCAL_MACHINE, kSettingsKey);
    // Creating and releasing an object writes all four values back, even when none was stored
    // before.
    make().reset();
    EXPECT_EQ(zv::reg::getDword(HKEY_LOCAL_MACHINE, kSettingsKey, "ToFile"), 0u);
    EXPECT_EQ(zv::reg::getDword(HKEY_LOCAL_MACHINE, kSettingsKey, "ToWindow"), 1u);
    EXPECT_EQ(zv::reg::getDword(HKEY_LOCAL_MACHINE, kSettingsKey, "DebugLevel"), 0u);
    EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, kSettingsKey, "LogPath"), zv::paths::stateDir().string());
}

TEST_F(Ctrl, OptionsOkAndCancel)
{
    // The object is created with level 2 and then the registry is changed to level 3 behind its
    // back.
    store(fileOnly(2));
    auto logger = make();
    // Changed behind the object's back: DoOptions reloads first.
    LoggerSettings stored = fileOnly(3);
    store(stored);

    // Cancel: the reloaded settings, written as they are.
    ASSERT_EQ(logger->DoOptions(), S_OK);
    EXPECT_EQ(presenter_.shown, stored);
    EXPECT_EQ(logger->settings(), stored);

    // OK: the new settings, in memory and in the registry.
    LoggerSettings chosen = fileOnly(1);
    chosen.toWindow = true;
    presenter_.answer = chosen;
    ASSERT_EQ(logger->DoOptions(), S_OK);
    EXPECT_EQ(logger->settings(), chosen);
    EXPECT_EQ(loadSettings(), chosen);
    // Level 1 now filters: the DebugL1 line is kept and the DebugL2 line dropped.
    logger->Trace(TL_DebugL1, Bstr(u"M"), Bstr(u"kept"));
    logger->Trace(TL_DebugL2, Bstr(u"M"), Bstr(u"dropped"));
    EXPECT_EQ(logLines(), std::vector<std::string>{"M | kept"});
}

TEST_F(Ctrl, SettingsThatCannotBeWrittenStayInMemory)
{
    store(fileOnly(3));
    auto logger = make();
    // A machine hive below a regular file cannot be written, even by root.
    fs::path blocker = dir_.write("blocker", "x");
    // Redirects the machine hive below the blocking file, so every save fails from here on.
    setenv("ZV_MACHINE_HIVE", (blocker / "machine.reg").c_str(), 1);
    LoggerSettings chosen = fileOnly(1);
    presenter_.answer = chosen;
    EXPECT_EQ(logger->DoOptions(), S_OK);
    EXPECT_EQ(logger->settings(), chosen);
    EXPECT_FALSE(saveSettings(chosen));
    logger.reset();  // writing back fails quietly
    // Back on the fixture's hive, the registry still holds the level 3 stored earlier, not the
    // chosen 1.
    setenv("ZV_MACHINE_HIVE", hives_.machineHive().c_str(), 1);
    EXPECT_EQ(loadSettings().debugLevel, 3);
}

}  // namespace

}  // namespace zv::logger::test
