// The editor's rules without a window: scrolling, the gutter, command status,
// go-to input, option values, the kit's find, the block CRC and scan,
// NavigateBlock's target, the colouring tokenizer and the reading of language files.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <QElapsedTimer>
#include <chrono>
#include <zlib.h>

#include <QCoreApplication>

#include "blocks.h"
#include "common/zvviews.h"
#include "configlexer.h"
#include "editorfile.h"
#include "editorrules.h"
#include "languageconfig.h"
#include "platform/testsupport/realisticpatterns.h"
#include "platform/testsupport/sanitizer/slowdown.h"
#include "platform/testsupport/testenv.h"
#include "textlines.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "platform/testsupport/pcre2oracle.h"
#include "platform/text/boundedmatch.h"

namespace zv::editor::test {
namespace {

// A save is a write into the file the user opened: as another user in a folder that is not
// theirs (open, sticky or read-only), another user's file keeps its owner, group and mode, a
// second hard link reads the new text, and a symbolic link stays a link to the same file.
TEST(SaveTest, ASaveKeepsTheFileItWritesInto)
{
    if (::geteuid() != 0) GTEST_SKIP() << "writing another user's file needs the superuser to set it up";
    namespace fs = std::filesystem;
    zv::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    struct Case {
        const char* folder;
        mode_t mode;
    } cases[] = {{"open", 0777}, {"sticky", 01777}, {"readonly", 0555}};
    for (const Case& c : cases) {
        const fs::path folder = dir / c.folder;
        fs::create_directories(folder);
        for (const char* name : {"About.php", "Target.php"}) {
            std::ofstream(folder / name) << "old text\n";
            ::chown((folder / name).c_str(), 0, 1);
            ::chmod((folder / name).c_str(), 0666);
        }
        fs::create_hard_link(folder / "About.php", folder / "Second.php");
        fs::create_symlink("Target.php", folder / "Link.php");
        ::chmod(folder.c_str(), c.mode);
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(90);
        int failed = 0;
        for (const Case& c : cases) {
            for (const char* name : {"About.php", "Link.php"}) {
                QString why;
                const QString path = QString::fromStdString((dir / c.folder / name).string());
                if (writeTextFile(path, "new text\n", &why) != SaveResult::Saved) ++failed;
            }
        }
        _exit(failed);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves refused";
    for (const Case& c : cases) {
        const fs::path folder = dir / c.folder;
        for (const char* name : {"About.php", "Second.php", "Target.php"}) {
            struct stat st {};
            ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 0u) << c.folder << "/" << name;
            EXPECT_EQ(st.st_gid, 1u) << c.folder << "/" << name;
            EXPECT_EQ(st.st_mode & 07777, 0666u) << c.folder << "/" << name;
            EXPECT_EQ(zv::test::readFile(folder / name), "new text\n") << c.folder << "/" << name;
        }
        EXPECT_TRUE(fs::is_symlink(folder / "Link.php")) << c.folder;
        EXPECT_TRUE(fs::equivalent(folder / "About.php", folder / "Second.php")) << c.folder;
    }
}

// A save's error is told in the words every writer here uses, whatever language the system speaks:
// under a German locale, a save into a missing folder still says "No such file or directory".
TEST(SaveTest, ASaveFailureReadsTheSameInEveryLocale)
{
    namespace fs = std::filesystem;
    zv::test::TempDir dir;
    const std::string locales = (dir / "locales").string();
    fs::create_directories(locales);
    const std::string make = "localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no German locale can be made here";
    const fs::path told = dir / "told.txt";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("LOCPATH", locales.c_str(), 1);
        ::setenv("LANGUAGE", "de", 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) _exit(77);
        // Without the system's German messages the locale shows nothing.
        if (std::string_view(std::strerror(ENOENT)) == "No such file or directory") _exit(77);
        QString why;
        const QString path = QString::fromStdString((dir / "missing" / "About.php").string());
        if (writeTextFile(path, "new text\n", &why) != SaveResult::Failed) _exit(1);
        std::ofstream(told) << why.toStdString();
        _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the system has no German messages";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the save was not refused";
    EXPECT_EQ(zv::test::readFile(told), "The file '" + (dir / "missing" / "About.php").string() +
                                            "' cannot be saved: No such file or directory.");
}

TEST(RulesTest, ScrollGutterAndGoTo)
{
    // clang-format off
    struct Scroll {
        int line, first, last;
        std::optional<int> top;
    } scrolls[] = {{50, 0, 30, 43}, {5, 20, 50, 0}, {7, 20, 50, 0}, {8, 20, 50, 1}, {25, 20, 50, std::nullopt},
                   {20, 20, 50, std::nullopt}, {51, 20, 50, 44}};
    // clang-format on
    for (const Scroll& s : scrolls) EXPECT_EQ(scrollFor(s.line, s.first, s.last), s.top) << s.line;
    EXPECT_EQ(topLineFor(3), 0);
    EXPECT_EQ(topLineFor(100), 93);

    struct Gutter {
        bool numbers;
        int lines, width;
    } gutters[] = {{true, 1000, 20}, {true, 999, 15}, {true, 3, 15}, {true, 100000, 30}, {false, 100000, 15}};
    for (const Gutter& g : gutters) EXPECT_EQ(gutterWidth(g.numbers, g.lines), g.width) << g.lines;

    struct GoTo {
        const char* text;
        GoToInput::Kind kind;
        int number;
    } gotos[] = {{" 12 ", GoToInput::Number, 12},       {"", GoToInput::Empty, 0},     {"   ", GoToInput::Empty, 0},
                 {"1a2", GoToInput::Invalid, 0},        {"-3", GoToInput::Invalid, 0}, {"0", GoToInput::Number, 0},
                 {"99999999999", GoToInput::Invalid, 0}};
    for (const GoTo& g : gotos) {
        GoToInput in = parseGoToLine(QString::fromUtf8(g.text));
        EXPECT_EQ(in.kind, g.kind) << g.text;
        EXPECT_EQ(in.number, g.number) << g.text;
    }
}

TEST(RulesTest, CommandStatus)
{
    EditState text;
    text.empty = false;
    EditState selected = text;
    selected.selection = true;
    EditState readOnly = selected;
    readOnly.readOnly = true;
    readOnly.clipboardText = true;
    EditState clip = text;
    clip.clipboardText = true;
    EditState undo = text;
    undo.canUndo = true;
    // clang-format off
    struct Case {
        LONG command;
        EditState state;
        LONG status;
    } cases[] = {
        {DECMD_COPY, text, 1},        {DECMD_COPY, selected, 3},     {DECMD_COPY, EditState{}, 1},
        {DECMD_CUT, selected, 3},     {DECMD_CUT, readOnly, 1},      {DECMD_DELETE, text, 3},
        {DECMD_DELETE, readOnly, 1},  {DECMD_FINDTEXT, text, 3},     {DECMD_SELECTALL, EditState{}, 1},
        {VIEWCMD_GOTO, text, 3},      {VIEWCMD_FINDNEXT, text, 3},   {VIEWCMD_REPLACE, EditState{}, 1},
        {DECMD_PASTE, clip, 3},       {DECMD_PASTE, readOnly, 1},    {DECMD_PASTE, text, 1},
        {DECMD_UNDO, undo, 3},        {DECMD_UNDO, text, 1},         {DECMD_REDO, undo, 1},
        {VIEWCMD_READONLY, readOnly, 3}, {VIEWCMD_READONLY, text, 1}, {VIEWCMD_OVERTYPE, text, 1},
        {9999, selected, 1},          {DECMD_BOLD, selected, 1},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(commandStatus(c.command, c.state), c.status) << c.command;
}

TEST(RulesTest, OptionValues)
{
    EXPECT_EQ(optionNumber("", 4), 4);
    EXPECT_EQ(optionNumber("12pt", 4), 12);
    EXPECT_EQ(optionNumber("x", 4), 0);
    for (const char* on : {"True", "TRUE", "true"}) EXPECT_TRUE(optionTrueOnly(on)) << on;
    for (const char* off : {"yes", "1", "", "True "}) EXPECT_FALSE(optionTrueOnly(off)) << off;
    EXPECT_TRUE(optionFalseOnly("false"));
    EXPECT_FALSE(optionFalseOnly("0"));
    struct Color {
        const char* value;
        QColor expected;
    } colors[] = {{"FF0000", QColor(255, 0, 0)},  {"#FF0000", QColor(0, 0, 0)}, {"0x00ff00", QColor(0, 255, 0)},
                  {"", QColor(0xEB, 0xEB, 0xEB)}, {"12zz", QColor(0, 0, 0x12)}, {"0000FFxx", QColor(0, 0, 255)}};
    for (const Color& c : colors) EXPECT_EQ(optionColor(c.value, 0xEBEBEB), c.expected) << c.value;
    EXPECT_TRUE(isEditorSubfolder("codeeditor\\SYNTAX"));
    EXPECT_TRUE(isEditorSubfolder("CodeEditor"));
    EXPECT_FALSE(isEditorSubfolder("general"));
    EXPECT_FALSE(isEditorSubfolder("CodeEditor\\Other"));
}

TEST(FindTest, KitFind)
{
    const StringLines text(QStringLiteral("Init @2-AB\nfoo_bar foo\nx.foo\n  FOO"));
    struct Case {
        const char* what;
        int line, column, endLine;
        FindOptions options;
        int foundLine, foundColumn;
    } cases[] = {
        {"foo", 0, 0, 3, {}, 1, 0},
        {"foo", 1, 1, 3, {}, 1, 8},
        {"foo", 1, 0, 3, {true, false, true, false}, 1, 0},  // "_" ends a word, so foo_bar's foo is whole too
        {"oo", 1, 0, 3, {true, false, true, false}, -1, -1},
        {"bar", 0, 0, 3, {true, false, true, false}, 1, 4},
        {"FOO", 0, 0, 3, {true, true, false, false}, 3, 2},
        {"foo", 3, 0, 0, {false, false, false, false}, 2, 2},  // backward from the start of line 3
        {"@2", 0, 0, 3, {true, false, true, false}, 0, 5},
        {"f.o", 0, 0, 3, {true, false, false, true}, 1, 0},
        {"(", 0, 0, 3, {true, false, false, true}, -1, -1},  // a bad expression finds nothing
        {"", 0, 0, 3, {}, -1, -1},
        {"foo", 0, 0, 0, {}, -1, -1},  // not beyond the end line
    };
    for (const Case& c : cases) {
        Match m = findText(text, QString::fromUtf8(c.what), c.line, c.column, c.endLine, -1, c.options);
        EXPECT_EQ(m.line, c.foundLine) << c.what << " from " << c.line;
        EXPECT_EQ(m.column, c.foundColumn) << c.what << " from " << c.line;
    }
}

TEST(FindTest, RegularExpressionsRunOncePerLineWithinABudget)
{
    const StringLines text(QString(3000, QLatin1Char('a')) + QStringLiteral("!b\nxab"));
    QElapsedTimer clock;
    clock.start();
    Match m = findText(text, QStringLiteral("(a+)+b"), 0, 0, 1, -1, FindOptions{true, false, false, true});
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(m);
    EXPECT_EQ(m.gaveUp, GiveUp::Time);
    // Groups of a match count in its line; lookbehind sees what stands before the start column.
    const StringLines code(QStringLiteral("$a = $bc;"));
    const QString named = QStringLiteral("<\\2\\1\\9>");
    ASSERT_TRUE(replacementNamesGroups(named));
    m = findText(code, QStringLiteral("(?<=\\$)(\\w)(\\w*)"), 0, 2, 0, -1, FindOptions{true, false, false, true, true});
    ASSERT_TRUE(m);
    EXPECT_EQ(std::pair(m.column, m.length), std::pair(6, 2));
    EXPECT_EQ(expandReplacement(named, code.line(0), m), "<cb>");
    // A replacement that names no group but the match itself is written without them.
    const QString whole = QStringLiteral("[\\0]\\\\0");
    EXPECT_FALSE(replacementNamesGroups(whole));
    m = findText(code, QStringLiteral("(?<=\\$)(\\w)(\\w*)"), 0, 2, 0, -1, FindOptions{true, false, false, true});
    ASSERT_TRUE(m);
    EXPECT_TRUE(m.groups.empty());
    EXPECT_EQ(expandReplacement(whole, code.line(0), m), "[bc]\\bc");
}

// A string of 400 KB on one line (an embedded image) is matched by the textbook string pattern, with its
// groups for a replacement too: the matcher's memory grows with the line it reads.
TEST(FindTest, AStringAsLongAsItsLineIsMatched)
{
    QString page = QStringLiteral("echo \"a \\\"b\\\"\";\n<img src=\"data:image/png;base64,");
    for (int i = 0; i < 400000; ++i)
        page += QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i * 7 % 64]);
    page += QStringLiteral("==\">\nprint(\"end\");");
    const StringLines text(page);
    for (const bool groups : {false, true}) {
        std::vector<Match> matches;
        ASSERT_EQ(findAll(text, QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""),
                          FindOptions{true, true, false, true, groups}, &matches),
                  GiveUp::None)
            << groups;
        ASSERT_EQ(matches.size(), 3u) << groups;
        EXPECT_EQ(std::pair(matches[1].line, matches[1].length), std::pair(1, 400000 + 26)) << groups;
        if (groups) {
            EXPECT_EQ(matches[1].groups[1].second, 400000 + 24);
        }
    }
}

// What the matcher cannot search is said, each with its reason: a pattern that
// does not compile (in the matcher's words), one larger or deeper than it holds
// (as one too large to watch). A skip to a mark never set finds what PCRE2 finds.
TEST(FindTest, PatternsTheMatcherCannotSearchSayWhy)
{
    const StringLines text(QStringLiteral("ac abab\nxx"));
    const FindOptions regex{true, true, false, true};
    Match m = findText(text, QStringLiteral("a("), 0, 0, 0, -1, regex);
    EXPECT_EQ(m.gaveUp, GiveUp::Invalid);
    EXPECT_EQ(regexError(QStringLiteral("a("), true), "missing closing parenthesis at character 2");
    EXPECT_TRUE(regexError(QStringLiteral("a(b)"), true).isEmpty());
    std::vector<Match> matches;
    EXPECT_EQ(findAll(text, QStringLiteral("[b-a]"), regex, &matches), GiveUp::Invalid);
    QString nested;
    for (int i = 0; i < 300; ++i) nested += QStringLiteral("(?:a");
    for (int i = 0; i < 300; ++i) nested += QLatin1Char(')');
    for (const QString& tooLarge :
         {QString(70000, QLatin1Char('a')), QStringLiteral("(?:b|a)").repeated(5000), nested}) {
        EXPECT_EQ(findText(text, tooLarge, 0, 0, 0, -1, regex).gaveUp, GiveUp::TooLarge) << tooLarge.size();
        EXPECT_EQ(findAll(text, tooLarge, regex, &matches), GiveUp::TooLarge) << tooLarge.size();
    }
    // A recursion that loops, which PCRE2 stops with an error of its own: said, not taken for no match.
    EXPECT_EQ(findText(text, QStringLiteral("(?R)"), 0, 0, 0, -1, regex).gaveUp, GiveUp::Error);
    EXPECT_EQ(findAll(text, QStringLiteral("x|(?R)"), regex, &matches), GiveUp::Error);
    for (const bool groups : {false, true}) {
        m = findText(text, QStringLiteral("(a(*SKIP:n)b|ac)"), 0, 0, 0, -1,
                     FindOptions{true, true, false, true, groups});
        ASSERT_TRUE(m) << groups;
        EXPECT_EQ(std::pair(m.column, m.length), std::pair(0, 2)) << groups;
    }
}

// One budget for the whole search: a line whose every start position backtracks
// a long time (seconds each here, in machine code too) stops the search, not each position.
TEST(FindTest, OneTimeBudgetCoversEveryPositionOfALine)
{
    const StringLines text(QStringLiteral("// ") + QString(3000, QLatin1Char('a')) + QStringLiteral("\nab"));
    QElapsedTimer clock;
    clock.start();
    Match m = findText(text, QStringLiteral("a*a*a*[bc]"), 0, 0, 1, -1, FindOptions{true, false, false, true});
    EXPECT_LT(clock.elapsed(), kSearchBudgetMs + 1500);
    EXPECT_EQ(m.gaveUp, GiveUp::Time);
    // Backward as well.
    clock.restart();
    m = findText(text, QStringLiteral("a*a*a*[bc]"), 0, 3003, 0, 0, FindOptions{false, false, false, true});
    EXPECT_LT(clock.elapsed(), kSearchBudgetMs + 1500);
    EXPECT_EQ(m.gaveUp, GiveUp::Time);
}

// Every match is found in the text as it stands: a match never starts inside
// another, and a pattern anchored at the line start matches once per line.
TEST(FindTest, FindAllFindsTheMatchesOfTheTextAsItIs)
{
    struct Case {
        const char *text, *what;
        bool regex;
        std::vector<std::pair<int, int>> at;  // line, column
    } cases[] = {
        {"abbb", "(?<=a)b", true, {{0, 1}}},
        {"xxx\nxy", "^x", true, {{0, 0}, {1, 0}}},
        {"   x", "^ ", true, {{0, 0}}},
        {"aaaa", "aa", false, {{0, 0}, {0, 2}}},
        {"a\U0001F600a", "a", false, {{0, 0}, {0, 3}}},
        // A start position that takes many steps hands the rest of the search
        // to another form of the pattern: "\\G" still holds only where it began.
        {"bxaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "\\Gx|x(?:a|aa)+c", true, {}},
        // ... and "\\K", which moves the start the hand-off reads, still finds what PCRE2 finds: "xa" at 0.
        {"xaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "x\\Ky?(?:a|aa)+c|xa", true, {{0, 0}}},
    };
    for (const Case& c : cases) {
        const StringLines text(QString::fromUtf8(c.text));
        std::vector<Match> matches;
        EXPECT_EQ(findAll(text, QString::fromUtf8(c.what), FindOptions{true, true, false, c.regex}, &matches),
                  GiveUp::None);
        std::vector<std::pair<int, int>> at;
        for (const Match& m : matches) at.emplace_back(m.line, m.column);
        EXPECT_EQ(at, c.at) << c.text << " " << c.what;
    }
}

// A long single line (minified code) is searched in time linear in it: 20,000
// matches on a line of 1 MB, pairs of surrogates among them, all found within the
// budget; a line with a lone surrogate is searched as well.
TEST(FindTest, ALongLineIsSearchedWholeWithinTheBudget)
{
    QString line;
    for (int i = 0; i < 20000; ++i)
        line += QStringLiteral("f(x%1);\U0001F600").arg(i % 10) + QString(40, QLatin1Char('y'));
    std::vector<Match> matches;
    EXPECT_EQ(
        findAll(StringLines(line), QStringLiteral("f\\(x[0-9]\\)"), FindOptions{true, true, false, true}, &matches),
        GiveUp::None);
    EXPECT_EQ(matches.size(), 20000u);
    const QString lone = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("ab\U0001F600ab");
    matches.clear();
    EXPECT_EQ(findAll(StringLines(lone), QStringLiteral("ab"), FindOptions{true, true, false, true}, &matches),
              GiveUp::None);
    std::vector<int> at;
    for (const Match& m : matches) at.push_back(m.column);
    EXPECT_EQ(at, (std::vector<int>{0, 3, 7}));
}

// PCRE2's own answer for the editor's whole search (each line from its start, each match searched for from the
// end of the one before, one character further after an empty one), in machine code, with the time it took;
// cannotHold where PCRE2 refuses the pattern as too large, failed where its search gave up.
struct MachineCodeAnswer {
    std::vector<std::pair<int, int>> at;                   // line, column
    std::vector<std::vector<std::pair<int, int>>> groups;  // each match's groups: start, length (-1: unset)
    std::chrono::steady_clock::duration took{};
    bool cannotHold = false;
    bool failed = false;
};

MachineCodeAnswer machineCodeAnswer(const QString& pattern, const StringLines& text)
{
    MachineCodeAnswer answer;
    const auto began = std::chrono::steady_clock::now();
    zv::test::Pcre2Oracle pcre2(
        std::u16string_view(reinterpret_cast<const char16_t*>(pattern.utf16()), size_t(pattern.size())), PCRE2_UTF);
    if (!pcre2.compiled()) {
        EXPECT_TRUE(zv::text::tooLargeForPcre2(pcre2.error())) << "PCRE2 refused " << pattern.left(200).toStdString();
        answer.cannotHold = true;
        return answer;
    }
    for (int l = 0; l < text.lineCount() && !answer.failed; ++l) {
        const QString line = text.line(l);
        const std::u16string_view units(reinterpret_cast<const char16_t*>(line.utf16()), size_t(line.size()));
        for (size_t c = 0; c <= units.size();) {
            const int rc = pcre2.match(units, c);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) {
                answer.failed = true;
                break;
            }
            const PCRE2_SIZE* v = pcre2.offsets();
            answer.at.emplace_back(l, int(v[0]));
            std::vector<std::pair<int, int>> groups;
            for (uint32_t g = 0; g < pcre2.pairs(); ++g)
                groups.emplace_back(v[2 * g] == PCRE2_UNSET ? std::pair(-1, 0)
                                                            : std::pair(int(v[2 * g]), int(v[2 * g + 1] - v[2 * g])));
            answer.groups.push_back(std::move(groups));
            c = v[1] > v[0] ? v[1] : v[0] + 1;
        }
    }
    answer.took = std::chrono::steady_clock::now() - began;
    return answer;
}

// The patterns people search with (word lists of up to 5,000 words with and without \b and groups, strings,
// comments, runs of a repeated group, verbs) on prose, code and long lines, through Mark All's search, Replace
// All's (with groups) and Find Next's: the editor answers what PCRE2's machine code answers, and gives up only
// where that takes longer than the search's time too, or cannot hold the pattern: then saying so.
TEST(FindTest, RealisticPatternsMatchAsPcre2Does)
{
    zv::test::RealisticPatterns gen(20261217);
    const size_t largest = zv::test::RealisticPatterns::largestText(192 * 1024);
    const size_t count = zv::test::RealisticPatterns::count(48);
    for (size_t i = 0; i < count; ++i) {
        const zv::test::RealisticPattern p = gen.pattern();
        const std::u16string t = gen.text(1024 + size_t(gen.pick(int(largest))));
        const StringLines text(QString::fromUtf16(t.data(), qsizetype(t.size())));
        const QString pattern = QString::fromUtf16(p.pcre.data(), qsizetype(p.pcre.size()));
        const std::string what =
            p.kind + " on " + std::to_string(t.size()) + " units: " + pattern.left(200).toStdString();
        const MachineCodeAnswer expected = machineCodeAnswer(pattern, text);
        const bool groups = i % 2 == 1;
        std::vector<Match> matches;
        const GiveUp why = findAll(text, pattern, FindOptions{true, true, false, true, groups}, &matches);
        const Match first =
            findText(text, pattern, 0, 0, text.lineCount() - 1, -1, FindOptions{true, true, false, true});
        if (expected.cannotHold) {
            EXPECT_EQ(why, GiveUp::TooLarge) << what;
            EXPECT_EQ(first.gaveUp, GiveUp::TooLarge) << what;
            continue;
        }
        if (why != GiveUp::None) {
            // Where PCRE2 itself takes half the time or more, a loaded machine may take the rest; a build with a
            // sanitizer checks our own code, not PCRE2's machine code.
            EXPECT_TRUE(expected.failed ||
                        expected.took * 2 * zv::test::kSanitizerSlowdown > std::chrono::milliseconds(kSearchBudgetMs))
                << what << " gave up (" << int(why) << ") where PCRE2 answers in "
                << std::chrono::duration_cast<std::chrono::milliseconds>(expected.took).count() << " ms";
            continue;
        }
        std::vector<std::pair<int, int>> at;
        for (const Match& m : matches) at.emplace_back(m.line, m.column);
        ASSERT_EQ(at, expected.at) << what;
        if (groups) {
            for (size_t m = 0; m < matches.size(); ++m) ASSERT_EQ(matches[m].groups, expected.groups[m]) << what;
        }
        if (first.gaveUp == GiveUp::None) {
            EXPECT_EQ(first ? std::pair(first.line, first.column) : std::pair(-1, -1),
                      expected.at.empty() ? std::pair(-1, -1) : expected.at.front())
                << what;
        }
    }
}

// A pattern of several branches is searched as one group of them: what opens it (a setting, a verb that steers
// backtracking, an option, a comment, a quote, a recursion) keeps its meaning, as PCRE2 reads the pattern itself.
TEST(FindTest, PatternsOfSeveralBranchesMatchAsPcre2Does)
{
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"(*FAIL)a|b",             "ab b"},
        {"(*F)a|b",                "ab"},
        {"(*COMMIT)a|b",           "b a"},
        {"(*PRUNE)a|b",            "ba"},
        {"(*SKIP)a|b",             "bab"},
        {"(*THEN)a|b",             "ba"},
        {"(*ACCEPT)a|b",           "ab"},
        {"(*UTF)(*FAIL)|a",        "a"},
        {"(*CRLF)(*SKIP)a|b",      "b"},
        {"(*UCP)(*LIMIT_MATCH=100000)\\w+|-", "\u00e9t\u00e9-x"},
        {"(*NOTEMPTY)a*|b",        "aab"},
        {"(?i)a|B",                "AbB"},
        {"a|(?i)b|c",              "BC"},
        {"(?x) a | b # a comment", "a b"},
        {"a|b\\E",               "ab"},
        {"a|b\\Q)|c",            "b)c"},
        {"a|b(?#c)",               "ab"},
        {"a|b\\\\",            "ab\\"},
        {"(?|(a)|(b))\\1|c",     "aabbc"},
        {"a(?R)?b|c",              "aacbb"},
        {"\\Ka|b",               "ab"},
        {"a|C#|b",                 "C# a"},
        {"(?x)a|b #c",             "ab #c"},
        {"(?x)a|b #c\n|c",         "abc"},
        {"a|\\Qc++\\E|b",           "c++ab"},
        {"a|\\Qb)",                "ab)"},
        {"a|\\Qb\\E\\Qc",            "abc"},
    };
    // clang-format on
    for (const auto& [pattern, subject] : cases) {
        const QString what = QString::fromUtf8(pattern);
        const StringLines text(QString::fromUtf8(subject));
        const MachineCodeAnswer expected = machineCodeAnswer(what, text);
        for (const bool groups : {false, true}) {
            std::vector<Match> matches;
            ASSERT_EQ(findAll(text, what, FindOptions{true, true, false, true, groups}, &matches), GiveUp::None)
                << pattern;
            std::vector<std::pair<int, int>> at;
            for (const Match& m : matches) at.emplace_back(m.line, m.column);
            EXPECT_EQ(at, expected.at) << pattern << " groups " << groups;
        }
    }
}

// A pasted list of thousands of words that holds one with "#" or a word quoted by \Q...\E is searched as PCRE2
// searches it, as the same list without them is, instead of being refused as too large to search.
TEST(FindTest, AWordListWithAHashOrAQuotedWordIsSearched)
{
    QString list;
    for (size_t i = 0; i < 2500; ++i) {
        const std::u16string w = zv::test::RealisticPatterns::word(i * 7);
        list += QString::fromUtf16(w.data(), qsizetype(w.size())) + QLatin1Char('|');
    }
    const StringLines text(QStringLiteral("In C# and c++ one writes the words of a list.\nAnd more words here."));
    for (const QString& pattern : {list + QStringLiteral("C#"), list + QStringLiteral("\\Qc++\\E")}) {
        const MachineCodeAnswer expected = machineCodeAnswer(pattern, text);
        ASSERT_FALSE(expected.cannotHold || expected.failed);
        std::vector<Match> matches;
        ASSERT_EQ(findAll(text, pattern, FindOptions{true, true, false, true}, &matches), GiveUp::None)
            << pattern.right(20).toStdString();
        std::vector<std::pair<int, int>> at;
        for (const Match& m : matches) at.emplace_back(m.line, m.column);
        EXPECT_EQ(at, expected.at) << pattern.right(20).toStdString();
        const Match first =
            findText(text, pattern, 0, 0, text.lineCount() - 1, -1, FindOptions{true, true, false, true});
        ASSERT_EQ(first.gaveUp, GiveUp::None);
        ASSERT_TRUE(first);
        EXPECT_EQ(std::pair(first.line, first.column), expected.at.front());
    }
}

// A repeated group run over a line of 600,000 letters, its groups read for a replacement: answered as PCRE2
// answers, not given up for memory.
TEST(FindTest, ALongRunIsMatchedWithItsGroups)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("(a|b)*x"), QStringLiteral("ab").repeated(300000) + QStringLiteral("x")},
        {QStringLiteral("(?:(\\d)|[a-z])*"), QStringLiteral("a1").repeated(300000)},
        {QStringLiteral("(?:x(?=(y))|.)*"), QStringLiteral("xyz").repeated(200000)},
    };
    for (const auto& [pattern, line] : cases) {
        const StringLines text(line + QStringLiteral("\nend"));
        const MachineCodeAnswer expected = machineCodeAnswer(pattern, text);
        std::vector<Match> matches;
        const GiveUp why = findAll(text, pattern, FindOptions{true, true, false, true, true}, &matches);
        if (why != GiveUp::None) {
            EXPECT_TRUE(expected.took * 2 * zv::test::kSanitizerSlowdown > std::chrono::milliseconds(kSearchBudgetMs))
                << pattern.toStdString() << " gave up (" << int(why) << ")";
            continue;
        }
        ASSERT_EQ(matches.size(), expected.groups.size()) << pattern.toStdString();
        for (size_t m = 0; m < matches.size(); ++m)
            EXPECT_EQ(std::pair(matches[m].line, matches[m].groups),
                      std::pair(expected.at[m].first, expected.groups[m]))
                << pattern.toStdString();
    }
}

// A run of two million letters outgrows the machine code's stack: the interpreter takes it over with a heap as
// large as the run needs, never giving up for memory; on a loaded machine it may run out of time.
TEST(FindTest, ARunLongerThanTheMachineCodesStackIsMatchedWithItsGroups)
{
    const QString pattern = QStringLiteral("(a|b)*x");
    const StringLines text(QStringLiteral("ab").repeated(1000000) + QStringLiteral("x\nend"));
    std::vector<Match> matches;
    const GiveUp why = findAll(text, pattern, FindOptions{true, true, false, true, true}, &matches);
    ASSERT_NE(why, GiveUp::Memory);
    if (why == GiveUp::Time) return;
    ASSERT_EQ(why, GiveUp::None);
    const MachineCodeAnswer expected = machineCodeAnswer(pattern, text);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].groups, expected.groups[0]);
}

QString crcOf(const QString& body)
{
    return QStringLiteral("%1").arg(blockCrc(body), 8, 16, QLatin1Char('0')).toUpper();
}

TEST(BlocksTest, Crc)
{
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32(QByteArray()), 0u);
    EXPECT_EQ(blockCrc(QStringLiteral("  $x = 1;\n\techo $x;")), 0xACA336E5u);
    EXPECT_EQ(blockCrc(QStringLiteral(" \t\r\n ")), 0u);
    // Against zlib on a body with non-ASCII text (UTF-8 bytes).
    const QByteArray bytes = QStringLiteral("caf\u00e9();").toUtf8();
    EXPECT_EQ(blockCrc(QStringLiteral("caf\u00e9 ();")),
              uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()))));
}

TEST(BlocksTest, Scan)
{
    const QString body = QStringLiteral("  $x = 1;");
    const QString crc = crcOf(body);
    struct Case {
        QString text;
        QString token;
        std::map<int, int> blocks;
    } cases[] = {
        {"a\n//Init @2-" + crc + "\n" + body + "\n//End Init\nb", "//", {{1, 3}}},
        {"//Init @2-" + crc + "\n" + "  $x = 2;" + "\n//End Init", "//", {}},           // body edited
        {"//Init @2-" + crc + "\n" + "$x=1;\t " + "\n//End Init", "//", {{0, 2}}},      // blanks do not count
        {"//Init @2-" + crc.toLower() + "\n" + body + "\n//End Init", "//", {{0, 2}}},  // lower-case CRC
        {"//Init @2-00000000\n//End Init", "//", {}},                                   // no body
        {"//Init @2-00000000\n \t\n//End Init", "//", {}},                              // blank body: CRC 0
        {"'Init @2-" + crc + "\n" + body + "\n'End Init", "//", {}},                    // another token
        {"'Init @2-" + crc + "\n" + body + "\n'End Init", "'", {{0, 2}}},
        {"  //Init @2-" + crc + "\n" + body + "\n//End Init", "//", {{0, 2}}},  // indented begin line
        {"echo 1; //Echo @7-" + crcOf("echo 1;"), "//", {{0, 0}}},              // one-line form
        {"echo 2; //Echo @7-" + crcOf("echo 1;"), "//", {}},
        {"//Init @2-" + crc + "\n" + body + "\n//End Init", "", {}},  // no token yet
        // An older file's block, its CRC over the Windows-1252 bytes of its body.
        {"//Cafe @2-" + QStringLiteral("%1").arg(crc32("caf\xE9();"), 8, 16, QLatin1Char('0')).toUpper() +
             "\ncaf\u00e9();\n//End Cafe",
         "//",
         {{0, 2}}},
        {"//Cafe @2-" + crcOf("caf\u00e9();") + "\ncaf\u00e9();\n//End Cafe", "//", {{0, 2}}},
    };
    for (const Case& c : cases) {
        StringLines lines(c.text);
        EXPECT_EQ(BlockScanner(lines, c.token).scan(0, lines.lineCount() - 1), c.blocks) << c.text.toStdString();
    }
}

TEST(BlocksTest, ScanBoundsReachBlocksAboveAndBelowTheScreen)
{
    // clang-format off
    QStringList lines{QStringLiteral("//Big @2-") + crcOf(QStringLiteral("a\nb\nc\nd")), "a", "b", "c", "d",
                      "//End Big", "x", "//Low @3-" + crcOf("e"), "e", "//End Low", "z"};
    // clang-format on
    StringLines text(lines.join('\n'));
    BlockScanner scanner(text, QStringLiteral("//"));
    EXPECT_EQ(scanner.boundUp(3), 0);
    EXPECT_EQ(scanner.boundDown(6), 7);
    // Only lines 2 to 6 are visible: both blocks are still found.
    EXPECT_EQ(scanner.scan(2, 6), (std::map<int, int>{{0, 5}, {7, 9}}));
}

// The lines a scan reads whole (a view copies each one), beside the cheap look for one character.
class CountingLines : public TextLines {
public:
    explicit CountingLines(const QString& text) : lines_(text) {}
    int lineCount() const override { return lines_.lineCount(); }
    QString line(int n) const override
    {
        ++read;
        return lines_.line(n);
    }
    bool lineHas(int n, char c) const override { return lines_.line(n).contains(QLatin1Char(c)); }
    mutable int read = 0;

private:
    StringLines lines_;
};

// A comment that looks like a begin line ("//", a name, "@") but has no end line
// is not followed to the end of the text at every paint.
TEST(BlocksTest, ACommentWithAnAddressReadsABoundedPartOfTheText)
{
    QStringList lines{QStringLiteral("// Questions: write to someone@example.com")};
    for (int i = 0; i < 100000; ++i) lines << QStringLiteral("    $value = compute($row, %1);").arg(i);
    const CountingLines text(lines.join('\n'));
    BlockScanner scanner(text, QStringLiteral("//"));
    EXPECT_TRUE(scanner.scan(0, 40).empty());
    EXPECT_LT(text.read, 200);
}

TEST(BlocksTest, NavigateTarget)
{
    const StringLines text(
        QStringLiteral("x = 'a @2-b'\n"
                       "//Grid1_BeforeShow @22-0\n"
                       "//Grid1_Init @2-0\n"
                       "  //Grid1_Init  @3-0\n"
                       "q //Grid1_Init @3-0"));
    struct Case {
        const char* name;
        const char* id;
        int line;
    } cases[] = {
        // clang-format off
        {"", "2", 0},             // the first "@2" standing as a word
        {"", "22", 1},
        {"Grid1_Init", "2", 2},
        {"Grid1_Init", "3", 3},   // blanks between the name and "@" are allowed
        {"Grid1_Init", "9", -1},
        {"Grid1_BeforeShow", "2", -1},  // "@2" must end at a delimiter: "@22" is no match
        {"Nothing", "2", -1},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(navigateTarget(text, QStringLiteral("//"), c.name, c.id), c.line) << c.name << " " << c.id;
    // The next head is looked for from column 0 of the following line, wherever it stands.
    const StringLines later(QStringLiteral("        //A @1-0\n//A @2-0"));
    EXPECT_EQ(navigateTarget(later, QStringLiteral("//"), QStringLiteral("A"), QStringLiteral("2")), 1);
}

// --- language files -------------------------------------------------------------

class LanguageFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content)
    {
        return temp.write(name, content).string();
    }
    zv::test::TempDir temp;
};

TEST_F(LanguageFileTest, ReadsEverySection)
{
    LanguageConfig c;
    readLanguageFile(c, write("Full.ini", R"([ColorGroups]
NumGroups=3
Group1=Comment
Group3=Keyword
[Comment]
Foreground=0,128,0
[Keyword]
DisplayName=Key words
Foreground=0,0,300
Background=1,2
BackColorAutomatic=1
Configurable=0
[Parser]
Operators=+-
Delimiters=" ;"
KWStartChars=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ
KWMiddleChars=abcdefghijklmnopqrstuvwxyz0123456789
NumTags=1
[Tag1]
ColorGroup=Comment
BeginTag=/*
EndTag=*/
MultiLine=1
[Font]
FaceName=A very long face name that does not fit
Size=12
Bold=1
[Keywords]
 Echo = Keyword
print=Nothing
=Keyword
[Editor]
TabSize=3
AutoIndent=1
)"));
    ASSERT_EQ(c.groups.size(), 6u);  // the four built-in groups and two of three listed
    const ColorGroup& k = c.groups[c.group("Keyword")];
    EXPECT_EQ(k.displayName, "Key words");
    EXPECT_EQ(k.foreground, QColor(0, 0, 300 & 0xFF));
    EXPECT_FALSE(k.foregroundAutomatic);
    EXPECT_EQ(k.background, QColor(1, 2, 0));
    EXPECT_TRUE(k.backgroundAutomatic);
    EXPECT_FALSE(k.configurable);
    EXPECT_EQ(c.groups[c.group("Comment")].displayName, "Comment");
    EXPECT_TRUE(c.delimiters.contains(' '));
    EXPECT_TRUE(c.operators.contains('-'));
    EXPECT_EQ(c.fontFace.size(), 31);
    EXPECT_EQ(c.fontSize, 12);
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(c.keywords.size(), 1u);
    EXPECT_EQ(c.keywordGroup("Echo"), c.group("Keyword"));
    EXPECT_EQ(c.tabSize, 3);
    EXPECT_TRUE(c.autoIndent);
    EXPECT_TRUE(c.matchCase);  // the file's default
    EXPECT_EQ(c.keywordGroup("echo"), -1);
}

TEST_F(LanguageFileTest, MissingFileKeepsTheDefaults)
{
    LanguageConfig c;
    c.fontSize = 20;
    readLanguageFile(c, (temp.path() / "None.ini").string());
    EXPECT_EQ(c.groups.size(), 4u);
    EXPECT_EQ(c.fontFace, "Courier");
    EXPECT_EQ(c.fontSize, 10);
    EXPECT_EQ(c.tabSize, 4);
    EXPECT_TRUE(c.spans.empty());
}

TEST_F(LanguageFileTest, TextGroupIsReplacedInPlace)
{
    LanguageConfig c;
    readLanguageFile(c, write("Text.ini", "[ColorGroups]\nNumGroups=1\nGroup1=Text\n[Text]\nForeground=1,2,3\n"));
    EXPECT_EQ(c.groups.size(), 4u);
    EXPECT_EQ(c.textGroup, 0);
    EXPECT_EQ(c.groups[0].foreground, QColor(1, 2, 3));
}

TEST_F(LanguageFileTest, SpanPrefixes)
{
    auto spansOf = [&](const std::string& first, const std::string& second) {
        LanguageConfig c;
        readLanguageFile(c, write("Spans.ini", "[Parser]\nNumTags=2\n[Tag1]\nBeginTag=" + first +
                                                   "\nEndTag=x\n[Tag2]\nBeginTag=" + second + "\nEndTag=y\n"));
        return c;
    };
    LanguageConfig longer = spansOf("<!", "<!-");
    ASSERT_NE(longer.spanAt("<!-a", 0), nullptr);
    EXPECT_EQ(longer.spanAt("<!-a", 0)->begin, "<!-");
    EXPECT_EQ(longer.spanAt("<!a", 0), nullptr);  // the shorter span is gone
    LanguageConfig shorter = spansOf("<!-", "<!");
    ASSERT_NE(shorter.spanAt("<!-a", 0), nullptr);
    EXPECT_EQ(shorter.spanAt("<!-a", 0)->begin, "<!");  // the longer one is never matched
}

TEST_F(LanguageFileTest, HostileCountsAndLongTagsAreBounded)
{
    // Counts far beyond what the file holds: only what exists is read, at once.
    LanguageConfig c;
    QElapsedTimer clock;
    clock.start();
    readLanguageFile(c, write("Huge.ini",
                              "[ColorGroups]\nNumGroups=2147483647\nGroup1=Keyword\ngroup3=Comment\n"
                              "[Keyword]\nForeground=0,0,255\n[Parser]\nNumTags=2147483647\n"
                              "[Tag2]\nBeginTag=/*\nEndTag=*/\nColorGroup=Comment\n"));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(c.groups.size(), 6u);
    EXPECT_EQ(c.group("Comment"), 5);
    ASSERT_NE(c.spanAt("/* x", 0), nullptr);
    EXPECT_EQ(c.spanAt("/* x", 0)->group, 5);

    // More groups than styles: those past the last style are left out, so no style number wraps.
    std::string groups = "[ColorGroups]\nNumGroups=300\n";
    for (int i = 1; i <= 300; ++i) groups += "Group" + std::to_string(i) + "=G" + std::to_string(i) + "\n";
    groups += "[Keywords]\nlast=G244\nlost=G245\n";
    LanguageConfig many;
    readLanguageFile(many, write("Many.ini", groups));
    EXPECT_EQ(int(many.groups.size()), kMaxColorGroups);
    EXPECT_LE(styleOfGroup(int(many.groups.size()) - 1), 255);
    EXPECT_EQ(many.keywordGroup("last"), kMaxColorGroups - 1);
    EXPECT_EQ(many.keywordGroup("lost"), -1);

    // 200 tags with 4,000-character begin texts: quick, and matched as before.
    std::string tags = "[Parser]\nNumTags=200\n";
    for (int i = 1; i <= 200; ++i)
        tags += "[Tag" + std::to_string(i) + "]\nBeginTag=" + std::string(3999, 'a' + i % 26) + std::to_string(i % 10) +
                "\nEndTag=;\n";
    LanguageConfig longTags;
    clock.restart();
    readLanguageFile(longTags, write("Long.ini", tags));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_LT(longTags.spanNodes.size(), 200u * 4000u + 1);
    const QString line = QString(3999, QLatin1Char('a' + 7 % 26)) + QStringLiteral("7;");
    ASSERT_NE(longTags.spanAt(line, 0), nullptr);
    EXPECT_EQ(longTags.spanAt(line, 0)->begin, line.left(4000));
}

TEST_F(LanguageFileTest, KeywordCaseAndUserLayer)
{
    const std::string file = write("Case.ini",
                                   "[ColorGroups]\nNumGroups=1\nGroup1=Keyword\n[Keywords]\nEcho=Keyword\n"
                                   "[Editor]\nMatchCase=0\n");
    LanguageConfig c;
    readLanguageFile(c, file);
    EXPECT_EQ(c.keywordGroup("echo"), c.group("Keyword"));
    EXPECT_EQ(c.keywordGroup("ECHO"), c.group("Keyword"));
    // The user's layer: COLORREF values (0x00BBGGRR) and settings over the file.
    readUserLayer(c,
                  write("ZVEditor.ini",
                        "[Case\\Editor]\nTabSize=8\n[Case\\Color Groups\\Keyword]\n"
                        "Foreground=255\n[Case\\Font]\nFacename=Mono\n"),
                  QStringLiteral("Case\\"));
    EXPECT_EQ(c.tabSize, 8);
    EXPECT_EQ(c.groups[c.group("Keyword")].foreground, QColor(255, 0, 0));
    EXPECT_EQ(c.fontFace, "Mono");
    EXPECT_EQ(c.fontSize, 10);
}

TEST_F(LanguageFileTest, Tokenizer)
{
    LanguageConfig c;
    readLanguageFile(c, (zv::test::sourceDir() / "components" / "Editor" / "PHP.ini").string());
    const int comment = c.group("Comment"), string = c.group("String"), keyword = c.group("Keyword");
    const int text = c.textGroup, number = c.numberGroup, op = c.operatorGroup;
    struct Case {
        const char* line;
        int state;
        std::vector<StyleRun> runs;
        bool open;  // a multi-line span is still open at the end
    } cases[] = {
        {"echo 12;", 0, {{0, 4, keyword}, {4, 1, text}, {5, 2, number}, {7, 1, text}}, false},
        {"ECHO x", 0, {{0, 4, keyword}, {4, 2, text}}, false},  // MatchCase=0
        {"a // c", 0, {{0, 2, text}, {2, 4, comment}}, false},
        {"\"a\\\"b\" +", 0, {{0, 6, string}, {6, 1, text}, {7, 1, op}}, false},
        {"x /* open", 0, {{0, 2, text}, {2, 7, comment}}, true},
        {"still */ echo", 1, {{0, 8, comment}, {8, 1, text}, {9, 4, keyword}}, false},
        {"x1echo", 0, {{0, 6, text}}, false},
    };
    for (const Case& k : cases) {
        std::vector<StyleRun> runs;
        int state = k.state;
        if (state) {
            // The state of the comment span, as the previous line left it.
            std::vector<StyleRun> ignored;
            state = tokenizeLine(c, QStringLiteral("/*"), 0, &ignored);
        }
        int out = tokenizeLine(c, QString::fromUtf8(k.line), state, &runs);
        EXPECT_EQ(runs, k.runs) << k.line;
        EXPECT_EQ(out != 0, k.open) << k.line;
    }
}

}  // namespace
}  // namespace zv::editor::test
