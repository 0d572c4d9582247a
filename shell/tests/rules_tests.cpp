// The frame's small rules: the command line, the title, the status bar's
// mode, the translation keys, the toolbar state, and the shipped texts.

#include <fstream>
#include <map>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "commandids.h"
#include "commandline.h"
#include "framerules.h"
#include "menuresource.h"
#include "panetable.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"
#include "platform/text/text.h"
#include "texts/textkeys.h"
#include "toolbarstate.h"

namespace zv::shell::test {

// The path is expected as one string whether the shell delivered it as one argument or split it at
// its blanks, and with or without surrounding quotes.
TEST(CommandLine, NamesTheProjectWithoutQuotes)
{
    struct Case {
        std::vector<std::string> args;
        std::string path;
    };
    // Traced from the cases, the arguments are joined with single blanks, the outer blanks are
    // trimmed, and one enclosing pair of quotes is removed with the blanks inside it trimmed as
    // well. A lone quote or a quote inside the name stays, and two bare quotes give an empty path.
    // For example, {"\"/home/me/My", "Sites/Shop.zvs\""} joins to one quoted string and then loses
    // its quotes.
    const Case cases[] = {
        {{}, ""},
        {{"/home/me/Demo/Demo.zvs"}, "/home/me/Demo/Demo.zvs"},
        {{"\"/home/me/My Sites/Shop.zvs\""}, "/home/me/My Sites/Shop.zvs"},
        // A shell that passes the quotes through splits the path at its blank.
        {{"\"/home/me/My", "Sites/Shop.zvs\""}, "/home/me/My Sites/Shop.zvs"},
        {{"/home/me/My", "Sites/Shop.zvs"}, "/home/me/My Sites/Shop.zvs"},
        {{"  /tmp/a.zvs  "}, "/tmp/a.zvs"},
        {{"\" /tmp/a.zvs \""}, "/tmp/a.zvs"},
        {{"\"\""}, ""},
        {{"\""}, "\""},
        {{"a\"b.zvs"}, "a\"b.zvs"},
    };
    for (const Case& c : cases) EXPECT_EQ(startupProjectPath(c.args), c.path);
}

TEST(FrameRules, Title)
{
    struct Case {
        const char* name;
        const char* base;
        const char* title;
    };
    // Both the name and the base are trimmed. A name that is empty after trimming leaves only the
    // base; otherwise the title is the name, then " - ", then the base, so "  Demo  " with
    // "ZorvaneStudio" gives "Demo - ZorvaneStudio".
    const Case cases[] = {
        {"", "ZorvaneStudio", "ZorvaneStudio"},
        {"Demo", "ZorvaneStudio", "Demo - ZorvaneStudio"},
        {"  Demo  ", "ZorvaneStudio", "Demo - ZorvaneStudio"},
        {"   ", " ZorvaneStudio ", "ZorvaneStudio"},
        {"My Shop", " ZorvaneStudio", "My Shop - ZorvaneStudio"},
    };
    for (const Case& c : cases) EXPECT_EQ(frameTitle(c.name, c.base), c.title) << c.name;
}

TEST(FrameRules, StatusBarShowsItsPanesForTextModes)
{
    struct Case {
        bool page;
        LONG mode;
        bool panes;
    };
    // Without a page the panes stay hidden whatever the mode. With a page, only modes 2 and 3
    // among those tried show them, while 0, 1, 5 and -1 do not.
    const Case cases[] = {
        {false, 2, false}, {true, 0, false}, {true, 1, false},  {true, 2, true},
        {true, 3, true},   {true, 5, false}, {true, -1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(statusShowsPanes(c.page, c.mode), c.panes) << c.page << " " << c.mode;
}

namespace {

std::map<std::string, std::string> readTranslations(const std::string& language)
{
    std::map<std::string, std::string> texts;
    // The file is read from the source tree. When it is missing, the loop never runs and an empty
    // map comes back, so every key is then reported as missing.
    std::ifstream in(zv::test::sourceDir() / "components" / "Translations" / "IDE" / (language + ".txt"));
    for (std::string line; std::getline(in, line);) {
        // Strips the carriage return a CRLF file leaves at the end of each line; without this it
        // would end every value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Splits at the first '=', so a value may itself contain '='. Lines without one, such as
        // blank lines, are skipped.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Keys are lowercased here and again at lookup, so the check ignores case; a repeated key
        // keeps its last value.
        texts[zv::text::toLower(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return texts;
}

void menuKeys(const std::vector<MenuEntry>& items, const std::string& parent, std::set<std::string>& keys)
{
    for (const MenuEntry& e : items) {
        if (e.isSeparator()) continue;
        // Items directly under a top-level caption (empty parent) get popup item keys, and deeper
        // items get submenu keys built from their parent's text.
        keys.insert(parent.empty() ? keys::popupItemKey(e.text) : keys::submenuItemKey(parent, e.text));
        // Recurses with the popup's own text as the parent. Separators were skipped above, so
        // nothing beneath them is walked.
        if (e.isPopup()) menuKeys(e.items, std::string(e.text), keys);
    }
}

}  // namespace

// Every text the shell looks up ships in English and German.
TEST(Texts, TheShippedLanguagesHaveEveryKey)
{
    std::set<std::string> keys;
    // Collects every key the shell can look up: menu captions and items, command prompts and
    // tooltips, the four pane captions, and the idle and restart texts.
    for (const MenuEntry& top : mainMenu()) {
        keys.insert(keys::menuCaptionKey(top.text));
        menuKeys(top.items, "", keys);
    }
    for (int command : commandsWithStrings()) {
        const std::string_view s = commandString(command);
        // A command string may lack a prompt or a tooltip part; empty keys are left out rather
        // than checked.
        if (auto k = keys::promptKey(s); !k.empty()) keys.insert(k);
        if (auto k = keys::tooltipKey(s); !k.empty()) keys.insert(k);
    }
    for (int pane : {kPaneProperties, kPaneToolbox, kPaneProjectExplorer, kPaneMessages})
        keys.insert(std::string(paneInfo(pane)->captionKey));
    keys.insert(std::string(kIdlePromptKey));
    keys.insert(std::string(kRestartKey));

    for (const char* language : {"English", "German"}) {
        const auto texts = readTranslations(language);
        for (const std::string& key : keys) {
            auto it = texts.find(zv::text::toLower(key));
            // A key fails both when it is absent and when its text is empty.
            EXPECT_TRUE(it != texts.end() && !it->second.empty()) << language << " lacks " << key;
        }
    }
}

TEST(Resources, EveryToolbarButtonHasATipAndEveryAcceleratorACommand)
{
    std::set<int> menuCommands;
    // This is a std::function rather than a plain lambda because the lambda calls itself through
    // collect.
    std::function<void(const std::vector<MenuEntry>&)> collect = [&](const std::vector<MenuEntry>& items) {
        for (const MenuEntry& e : items) {
            // Entries with command 0 add nothing, but their children are still walked by the next
            // line.
            if (e.command) menuCommands.insert(e.command);
            collect(e.items);
        }
    };
    collect(mainMenu());
    for (const ToolBarDef& bar : toolBarDefs())
        for (int b : bar.buttons) {
            if (b == kSeparator) continue;
            // Separators carry no command and so need no tip.
            EXPECT_FALSE(keys::commandTip(commandString(b)).empty()) << b;
        }
    for (int command : menuCommands) EXPECT_FALSE(commandString(command).empty()) << command;
    for (const Accelerator& a : acceleratorTable()) EXPECT_NE(a.command, 0) << a.keys;
}

TEST(ToolBarState, DefaultsFollowTheBarsDefinitions)
{
    const std::vector<ToolBarState> states = defaultToolBarStates();
    std::map<int, ToolBarState> byId;
    // Indexed by id so that each expectation finds its bar whatever order defaultToolBarStates
    // returns.
    for (const ToolBarState& s : states) byId[s.id] = s;
    struct Expect {
        int id;
        bool visible;
        int line, order;
    };
    const Expect expected[] = {
        {kBarStandard, true, 0, 0},     {kBarTable, true, 0, 1},   {kBarFormatting, true, 1, 0},
        {kBarPositioning, false, 1, 1}, {kBarWebBar, false, 2, 0},
    };
    for (const Expect& e : expected) {
        // at() throws when a bar is missing from the defaults, which makes the test fail.
        const ToolBarState& s = byId.at(e.id);
        EXPECT_EQ(s.visible, e.visible) << e.id;
        EXPECT_EQ(s.side, 0) << e.id;
        EXPECT_EQ(s.line, e.line) << e.id;
        EXPECT_EQ(s.order, e.order) << e.id;
        EXPECT_EQ(s.buttons, toolBarDef(e.id)->buttons) << e.id;
    }
}

TEST(ToolBarState, SavedStatesComeBackAndBadOnesKeepTheirDefaults)
{
    // The private hives keep the writes below out of the real registry.
    zv::test::PrivateHives hives;
    std::vector<ToolBarState> states = defaultToolBarStates();
    for (ToolBarState& s : states) {
        if (s.id == kBarTable) {
            s.side = 2;
            s.line = 0;
            s.order = 0;
            // The trailing -1 is written too, and the round trip below expects it back unchanged.
            s.buttons = {ID_TABLE_MERGECELLS, kSeparator, ID_FILE_SAVE, -1};
        }
        if (s.id == kBarWebBar) s.visible = true;
    }
    writeToolBarStates(states);
    // Writing and then reading returns the same states, including the moved table bar and the Web
    // bar made visible.
    EXPECT_EQ(readToolBarStates(), states);

    // Unknown buttons are dropped; a bar with a broken value keeps its default.
    const std::string table = std::string(kToolBarsKey) + "\\Bar" + std::to_string(kBarTable);
    // Overwrites the stored button list with raw text that mixes a non-number with other entries;
    // the check below expects only three of the six entries to survive.
    zv::reg::setString(HKEY_CURRENT_USER, table, "Buttons", "24974,abc,99999,0,-99,57603");
    const std::string web = std::string(kToolBarsKey) + "\\Bar" + std::to_string(kBarWebBar);
    // Side 7 counts as broken, so the whole Web bar falls back to its default and loses the
    // visibility written above.
    zv::reg::setDword(HKEY_CURRENT_USER, web, "Side", 7);
    std::vector<ToolBarState> read = readToolBarStates();
    std::map<int, ToolBarState> byId;
    for (const ToolBarState& s : read) byId[s.id] = s;
    EXPECT_EQ(byId[kBarTable].buttons, (std::vector<int>{ID_TABLE_MERGECELLS, kSeparator, ID_FILE_SAVE}));
    EXPECT_EQ(byId[kBarWebBar], *defaultToolBarState(kBarWebBar));
}

}  // namespace zv::shell::test
