// The runner's plain parts: the time limit option, script file reading and
// the components-folder check, and the watchdog's script clock.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/testsupport/testenv.h"
#include "runnersettings.h"
#include "scriptfile.h"
#include "scriptwatchdog.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace zv::scriptrunner::test {

namespace {

TEST(TimeLimit, OptionValues)
{
    // clang-format off
    struct Case {
        const char* value;
        std::optional<std::chrono::milliseconds> expected;
    } cases[] = {
        {"30", 30000ms},       {" 2 ", 2000ms},     {"0.25", 250ms}, {"0", 0ms},
        {"0.0001", 1ms},       {"100000", 0ms},     // more than a day: no limit
        {"", std::nullopt},    {"-1", std::nullopt}, {"ten", std::nullopt},
        {"5s", std::nullopt},  {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(parseTimeLimit(c.value), c.expected) << '"' << c.value << '"';
}

TEST(ScriptText, Decoding)
{
    struct Case {
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"var a = 1;", u"var a = 1;"},
        {"\xEF\xBB\xBFvar a;", u"var a;"},
        {"'caf\xC3\xA9'", u"'caf\u00e9'"},
        {"'caf\xE9 \x80\x93\x94'", u"'caf\u00e9 \u20ac\u201c\u201d'"},  // not UTF-8: Windows-1252
        {"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeScriptText(c.bytes), c.expected) << c.bytes;
}

TEST(ScriptFiles, OnlyFromInsideTheComponentsFolder)
{
    zv::test::TempDir dir;
    const fs::path components = dir / "Components";
    dir.write("Components/Toolbox/Insert.js", "zvPage.Name = 'x';");
    dir.write("Components/Toolbox/Deep/Item.js", "1;");
    dir.write("Components2/Other.js", "1;");
    dir.write("outside.js", "1;");
    fs::create_symlink(dir / "outside.js", components / "Toolbox" / "link.js");
    fs::create_symlink(components / "Toolbox" / "Insert.js", dir / "inward.js");

    // clang-format off
    struct Case {
        std::string name;
        const char* why;  // null: read
    } cases[] = {
        {(components / "Toolbox/Insert.js").string(), nullptr},
        {"Toolbox\\Deep\\Item.js", nullptr},                    // relative to the components folder
        {"toolbox/insert.JS", nullptr},                         // found without regard to case
        {(dir / "inward.js").string(), nullptr},                // a link into the folder: its real path counts
        {(dir / "outside.js").string(), "The script file is outside the components folder"},
        {(dir / "Components2/Other.js").string(), "The script file is outside the components folder"},
        {(components / "Toolbox/link.js").string(), "The script file is outside the components folder"},
        {(components / "Toolbox/../../outside.js").string(), "The script file is outside the components folder"},
        {"../outside.js", "The script file cannot be opened"},
        {(components / "Toolbox/Missing.js").string(), "The script file cannot be opened"},
        {(components / "Toolbox").string(), "The script file cannot be opened"},
        {components.string(), "The script file is outside the components folder"},
        {"", "No script file was named"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string why;
        std::optional<std::u16string> text = readScriptFile(c.name, components, &why);
        if (!c.why) {
            EXPECT_TRUE(text) << c.name << ": " << why;
        } else {
            EXPECT_FALSE(text) << c.name;
            EXPECT_EQ(why, c.why) << c.name;
        }
    }
    std::string why;
    EXPECT_FALSE(readScriptFile((components / "Toolbox/Insert.js").string(), fs::path(), &why));
    EXPECT_EQ(why, "The components folder is not known");
}

bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(Watchdog, ExpiresOnceAfterTheLimit)
{
    std::atomic<int> fired{0};
    CScriptWatchdog dog(20ms, [&] { ++fired; });
    EXPECT_FALSE(dog.expired());
    dog.start();
    dog.start();  // a second start does not move the deadline
    EXPECT_TRUE(waitFor([&] { return dog.expired(); }));
    EXPECT_TRUE(waitFor([&] { return fired == 1; }));
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(fired, 1);
}

TEST(Watchdog, StopsCleanlyWhenNeverRun)
{
    std::atomic<int> fired{0};
    {
        CScriptWatchdog dog(1ms, [&] { ++fired; });
    }
    EXPECT_EQ(fired, 0);
}

}  // namespace

}  // namespace zv::scriptrunner::test
