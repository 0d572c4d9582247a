// The logger's texts and rules without a server: normalised texts, log lines,
// the log file's path, code texts, the window text, the header, the options
// dialog's choices, the command line and version resources.

#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "commandline.h"
#include "logtext.h"
#include "optionsmodel.h"
#include "platform/testsupport/testenv.h"
#include "systeminfo.h"
#include "versionresource.h"
#include "windowtext.h"

namespace zv::logger::test {

using namespace zv::logger;
namespace fs = std::filesystem;

namespace {

// Line ends become CR LF, and a lone CR is dropped. Controls other than tab become \xHH in upper
// case. Invalid or truncated UTF-8 becomes one U+FFFD per bad byte, as with FF FE giving two. The
// second loop shows the result is stable under repeated normalising.
TEST(LogText, Normalise)
{
    // clang-format off
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "abc", "abc"},
        {"LF becomes CR LF", "one\ntwo", "one\r\ntwo"},
        {"CR LF stays one pair", "one\r\ntwo", "one\r\ntwo"},
        {"lone CR removed", "one\rtwo\r", "onetwo"},
        {"CR CR LF", "a\r\r\nb", "a\r\nb"},
        {"tab kept", "a\tb", "a\tb"},
        {"escape sequence", "red\x1b[31m!", "red\\x1B[31m!"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7F"},
        {"C1 control (CSI)", "x\xc2\x9b" "2J", "x\\x9B2J"},
        {"non-control above C1 kept", "\xc2\xa0\xc3\xa6", "\xc2\xa0\xc3\xa6"},
        {"invalid UTF-8", "a\xff\xfe" "b", "a\xef\xbf\xbd\xef\xbf\xbd" "b"},
        {"truncated sequence", "ok\xe2", "ok\xef\xbf\xbd"},
        {"astral kept", "\xf0\x9d\x84\x9e", "\xf0\x9d\x84\x9e"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(normaliseText(c.in), c.out) << c.name;
    // Applying it twice changes nothing: Trace2 normalises before Trace does.
    for (const Case& c : cases) EXPECT_EQ(normaliseText(normaliseText(c.in)), c.out) << c.name;
}

TEST(LogText, NormaliseUtf16)
{
    // UTF-16 input gets the same rules after conversion to UTF-8.
    EXPECT_EQ(normaliseBstr(Bstr(u"line1\nline2")), "line1\r\nline2");
    // A lone surrogate cannot be written as UTF-8.
    std::u16string lone = u"a";
    lone += char16_t(0xD800);
    lone += u"b";
    EXPECT_EQ(normaliseBstr(Bstr(lone)),
              "a\xef\xbf\xbd"
              "b");
    // A null Bstr gives an empty string.
    EXPECT_EQ(normaliseBstr(Bstr()), "");
}

// Fields are zero-padded to two digits. Empty module and text still keep both separators, giving
// "23:59:58 |  | \r\n".
TEST(LogText, LineFormat)
{
    std::tm t{};
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(formatLogLine(t, "Editor", "Saved"), "07:05:09 | Editor | Saved\r\n");
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    EXPECT_EQ(formatLogLine(t, "", ""), "23:59:58 |  | \r\n");
}

// Trailing slashes and backslashes, one or more, are dropped before "/logger.log" is appended. An
// empty folder gives "/logger.log".
TEST(LogText, LogFilePath)
{
    struct Case {
        const char* folder;
        const char* path;
    } cases[] = {
        {"/var/log/zv", "/var/log/zv/logger.log"},
        {"/var/log/zv/", "/var/log/zv/logger.log"},
        {"/var/log/zv\\", "/var/log/zv/logger.log"},
        {"/var/log/zv//", "/var/log/zv/logger.log"},
        {"/", "/logger.log"},
        {"", "/logger.log"},
    };
    for (const Case& c : cases) EXPECT_EQ(logFilePath(c.folder).string(), c.path) << c.folder;
}

TEST(LogText, ErrorCodeTexts)
{
    zv::test::TempDir dir;
    const std::string longText(1500, 'x');
    // Only the [Logger] section counts. Spaces around the key and value are trimmed, so "-5 =
    // Negative code " gives "Negative code".
    fs::path ini = dir.write("Logger.ini",
                             "[Other]\n7=not this one\n[Logger]\n29=No application object.\n"
                             "-5 = Negative code \n30=\n31=" +
                                 longText + "\n");
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int. A
    // 1500-character value comes back cut to 1023.
    struct Case {
        int code;
        std::string text;
    } cases[] = {
        {29, "No application object."},
        {-5, "Negative code"},
        {30, ""},          // present but empty
        {7, "7"},          // only in another section
        {12345, "12345"},  // missing key: the digits
        {-2147483647 - 1, "-2147483648"},
        {31, std::string(1023, 'x')},  // texts end at 1023 characters
    };
    for (const Case& c : cases) EXPECT_EQ(errorCodeText(ini, c.code), c.text) << c.code;
    // A missing file falls back to the code's digits, as a missing key does.
    EXPECT_EQ(errorCodeText(dir / "missing.ini", 29), "29");
}

TEST(LogText, ShippedCodeTexts)
{
    // The shipped Logger.ini must hold a non-empty text for each code from 29 to 35.
    const fs::path ini = zv::test::buildRoot() / "Logger.ini";
    for (int code = 29; code <= 35; ++code) {
        std::string text = errorCodeText(ini, code);
        EXPECT_NE(text, std::to_string(code)) << "no text for code " << code;
        EXPECT_FALSE(text.empty()) << code;
    }
}

TEST(WindowText, NewestEntryOnTopWithinTheLimit)
{
    QString text = QStringLiteral("HEADER");
    text = withWindowEntry(text, QStringLiteral("first"), QStringLiteral("A"));
    text = withWindowEntry(text, QStringLiteral("second"), QStringLiteral("B"));
    // Each entry is "text\r\nModule M\r\n\r\n" put in front of what was there.
    EXPECT_EQ(text.toStdString(), "second\r\nModule B\r\n\r\nfirst\r\nModule A\r\n\r\nHEADER");

    // The oldest text goes at the end; an entry longer than the limit is cut too.
    QString full(kMaxWindowText, u'h');
    // Once full, the text stays at kMaxWindowText: the new entry goes on top and the tail is cut.
    QString after = withWindowEntry(full, QStringLiteral("new"), QStringLiteral("M"));
    EXPECT_EQ(after.size(), kMaxWindowText);
    EXPECT_TRUE(after.startsWith(QStringLiteral("new\r\nModule M\r\n\r\nhhh")));
    // A single entry longer than the limit is itself cut to kMaxWindowText.
    EXPECT_EQ(withWindowEntry(QString(), QString(20000, u'e'), QStringLiteral("M")).size(), kMaxWindowText);

    // Never half a character at the cut.
    QString surrogates;
    while (surrogates.size() < kMaxWindowText + 10) surrogates += QString::fromUtf8("\xf0\x9d\x84\x9e");
    // Each added character is a surrogate pair. The cut may end one unit short of the limit rather
    // than leave a high surrogate alone.
    QString cut = withWindowEntry(surrogates, QStringLiteral("x"), QStringLiteral("M"));
    EXPECT_LE(cut.size(), kMaxWindowText);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(WindowText, Geometry)
{
    // At scale 1.0 and 415×210 the margin is 5, so the edit is 415 − 10 wide and ends at y 181.
    // The 120×24 buttons sit at y 183, 3 above the bottom. Close is at 415 − 5 − 120 = 290, copy
    // is 125 further left at 165, and mail is at 40.
    struct Case {
        QSize client;
        double scale;
        QRect edit, close, copy, mail;
    } cases[] = {
        {{415, 210}, 1.0, {5, 5, 405, 176}, {290, 183, 120, 24}, {165, 183, 120, 24}, {40, 183, 120, 24}},
        {{800, 600}, 1.0, {5, 5, 790, 566}, {675, 573, 120, 24}, {550, 573, 120, 24}, {425, 573, 120, 24}},
        {{800, 600}, 1.5, {8, 8, 785, 549}, {612, 559, 180, 36}, {425, 559, 180, 36}, {237, 559, 180, 36}},
    };
    for (const Case& c : cases) {
        LogWindowGeometry g = logWindowGeometry(c.client, c.scale);
        EXPECT_EQ(g.edit, c.edit);
        EXPECT_EQ(g.closeButton, c.close);
        EXPECT_EQ(g.copyButton, c.copy);
        EXPECT_EQ(g.mailButton, c.mail);
    }
}

TEST(SystemHeader, Lines)
{
    SystemInfo info;
    info.studioVersion = "1.2.3";
    info.engineVersion = "9.9";
    info.system = "Linux 6.1.0";
    info.distribution = "Debian GNU/Linux 12";
    info.webEngineVersion = "6.4.2";
    info.xmlVersion = "2.9.14";
    info.qtVersion = "6.4.2";
    info.ramAvailableMb = 1500;
    info.ramTotalMb = 8000;
    info.diskFreeMb = 12;
    info.diskTotalMb = 3000000;
    const std::string dashes(67, '-');
    // A line of 67 dashes comes first, then the product line, the system with its distribution,
    // the libraries, and memory and disk in Mb.
    EXPECT_EQ(formatSystemHeader(info), dashes +
                                            "\r\nZorvane Studio 1.2.3\r\nLinux 6.1.0, Debian GNU/Linux 12\r\n"
                                            "WebEngine 6.4.2, XML 2.9.14, Qt 6.4.2\r\n"
                                            "RAM 1500Mb/8000Mb, HDD 12Mb/3000000Mb");
    // Without the program's version the engine's; without either an empty line.
    info.studioVersion.reset();
    // Without the program's version, the engine's version follows "OM".
    EXPECT_NE(formatSystemHeader(info).find("\r\nZorvane Studio OM 9.9\r\n"), std::string::npos);
    info.engineVersion.reset();
    info.webEngineVersion.clear();
    info.distribution.clear();
    const std::string h = formatSystemHeader(info);
    // 71 = 67 dashes + two CR LF pairs, which shows the product line is empty when both versions
    // are missing.
    EXPECT_EQ(h.substr(0, 71), dashes + "\r\n\r\n");
    // A missing part leaves its comma.
    EXPECT_NE(h.find("\r\nLinux 6.1.0, \r\nWebEngine , XML 2.9.14, Qt 6.4.2\r\n"), std::string::npos);
}

TEST(SystemHeader, CollectedFromThisMachine)
{
    // Values come from the running machine, so only their presence and plausible ranges are
    // checked.
    SystemInfo info = collectSystemInfo(zv::test::buildRoot());
    EXPECT_FALSE(info.system.empty());
    EXPECT_FALSE(info.xmlVersion.empty());  // libxml2 is loaded with the platform
    EXPECT_FALSE(info.qtVersion.empty());
    EXPECT_GT(info.ramTotalMb, 0);
    EXPECT_LE(info.ramAvailableMb, info.ramTotalMb);
    EXPECT_GT(info.diskTotalMb, 0);
    // The version is what follows ".so." in the name, and it is empty when there is none.
    EXPECT_EQ(versionFromLibraryName("libxml2.so.2.9.14"), "2.9.14");
    EXPECT_EQ(versionFromLibraryName("libfoo.so"), "");
}

TEST(VersionResource, ReadFromElfFiles)
{
    const fs::path root = zv::test::buildRoot();
    // The logger's binaries carry one; the platform library does not.
    EXPECT_EQ(productVersion(root / "zvlogger"), ZV_PRODUCT_VERSION);
    EXPECT_EQ(productVersion(root / "libLoggerPS.so"), ZV_PRODUCT_VERSION);
    EXPECT_EQ(productVersion(root / "libzvplatform.so"), std::nullopt);
    // The header's first line names the IDE's and the engine's versions.
    EXPECT_EQ(productVersion(root / "zvs"), ZV_PRODUCT_VERSION);
    EXPECT_EQ(productVersion(root / "libzvproject.so"), ZV_PRODUCT_VERSION);
    EXPECT_EQ(collectSystemInfo(root).studioVersion, ZV_PRODUCT_VERSION);

    zv::test::TempDir dir;
    EXPECT_EQ(productVersion(dir / "missing"), std::nullopt);
    EXPECT_EQ(productVersion(dir.path()), std::nullopt);
    EXPECT_EQ(productVersion(dir.write("text", "ProductVersion=1.0\n")), std::nullopt);
    // A cut copy of a real program: the section table lies past the end.
    std::string bytes = zv::test::readFile(root / "zvlogger");
    ASSERT_GT(bytes.size(), 4096u);
    EXPECT_EQ(productVersion(dir.write("cut", bytes.substr(0, 4096))), std::nullopt);
    EXPECT_EQ(productVersion(dir.write("header-only", bytes.substr(0, 64))), std::nullopt);
}

TEST(OptionsModel, ChoicesFromSettings)
{
    // Levels 0 to 3 select the index equal to the level; any other level selects none, which is
    // -1.
    struct Case {
        int32_t level;
        int index;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, -1}, {7, -1}, {-1, -1}};
    for (const Case& c : cases) {
        LoggerSettings s;
        s.debugLevel = c.level;
        s.toFile = true;
        s.toWindow = false;
        s.logPath = "/logs";
        OptionsChoice choice = choiceFromSettings(s);
        EXPECT_EQ(choice.levelIndex, c.index) << c.level;
        EXPECT_TRUE(choice.writeToFile);
        EXPECT_FALSE(choice.showInWindow);
        EXPECT_EQ(choice.path, "/logs");
    }
}

TEST(OptionsModel, OkKeepsTheLoadedLevelWhenNoneIsSelected)
{
    LoggerSettings loaded;
    loaded.debugLevel = 7;
    // Index -1 keeps the loaded level of 7, while index 2 sets level 2. The file, window and path
    // fields always come from the choice.
    OptionsChoice choice{true, true, "/elsewhere", -1};
    LoggerSettings s = settingsFromChoice(loaded, choice);
    EXPECT_EQ(s.debugLevel, 7);
    EXPECT_TRUE(s.toFile);
    EXPECT_TRUE(s.toWindow);
    EXPECT_EQ(s.logPath, "/elsewhere");
    choice.levelIndex = 2;
    EXPECT_EQ(settingsFromChoice(loaded, choice).debugLevel, 2);
}

TEST(CommandLine, Switches)
{
    // Switches match in any case with a dash or slash and may carry a trailing space. They may
    // appear after other arguments, as "-Setup" does. A longer name or a missing prefix falls back
    // to Serve.
    struct Case {
        std::vector<const char*> args;
        StartMode mode;
    } cases[] = {
        {{}, StartMode::Serve},
        {{"-RegServer"}, StartMode::RegServer},
        {{"/regserver"}, StartMode::RegServer},
        {{"-UNREGSERVER"}, StartMode::UnregServer},
        {{"/UnregServer"}, StartMode::UnregServer},
        {{"-setup"}, StartMode::Setup},
        {{"-Embedding"}, StartMode::Embedding},
        {{"/Embedding "}, StartMode::Embedding},
        {{"ignored", "-Setup"}, StartMode::Setup},
        {{"-RegServerX"}, StartMode::Serve},
        {{"RegServer"}, StartMode::Serve},
        {{"-"}, StartMode::Serve},
    };
    for (const Case& c : cases) {
        // The program name goes in as argv[0], as a real command line would have it.
        std::vector<const char*> argv = {"zvlogger"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data()), c.mode)
            << (c.args.empty() ? "" : c.args.back());
    }
}

}  // namespace

}  // namespace zv::logger::test
