// The tree's rules without a screen: menus of each node, the path a renamed
// node gets and the names that are refused.

#include <gtest/gtest.h>

#include "treerules.h"

namespace zv::explorer::test {

namespace {

std::vector<int> ids(MenuKind kind, const MenuState& s)
{
    std::vector<int> out;
    for (const MenuEntry& e : menuEntries(kind, s)) out.push_back(e.id);
    return out;
}

TEST(MenuRules, EntriesOfEachMenu)
{
    struct Case {
        MenuKind kind;
        MenuState state;
        std::vector<int> ids;  // 0 a bar, -1 the Change to submenu
    } cases[] = {
        {kMenuDefault, {}, {32769, 32770, 32771, 0, 1022, 0, 32777}},
        {kMenuProject, {}, {32793, 32805, 1021, 32795, 0, 32770, 0, 1022, 32778}},
        {kMenuPage, {}, {1023, 1021, 32794, 0, 32798, 32785, 1027, 0, 1022}},
        {kMenuPage, {.pageShown = true}, {1023, 1021, 32794, 0, 32798, 32785, 1027, 32797, 0, 1022}},
        {kMenuConnections, {}, {34963}},
        {kMenuCommonFiles, {}, {32773, 32775, 32804}},
        {kMenuCommonFiles, {.commonFilesOpen = true}, {32773, 32775, 32804, 32774}},
        {kMenuPages, {}, {32776, 32786}},
        {kMenuConnection, {}, {32792, 32782, 32783, 0, 32784, 1022}},
        {kMenuComponent, {}, {32770, 0, 32800, 32802, 32771, 0, 1022}},
        {kMenuComponent, {.editDialog = true, .changeTo = true}, {7900, -1, 32770, 0, 32800, 32802, 32771, 0, 1022}},
        {kMenuFolder, {}, {32787, 32788, 0, 32791, 32790, 0, 32789}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(c.kind, c.state), c.ids) << "menu " << c.kind;
}

TEST(MenuRules, MenuKindOfEachNode)
{
    struct Case {
        int node;
        bool pageFile;
        MenuKind menu;
    } cases[] = {
        {kNodeProject, false, kMenuProject},
        {kNodePages, false, kMenuPages},
        {kNodeConnections, false, kMenuConnections},
        {kNodePage, false, kMenuPage},
        {kNodeConnection, false, kMenuConnection},
        {kNodeFolder, false, kMenuFolder},
        {kNodeCommonFiles, false, kMenuCommonFiles},
        {kNodeComponent, false, kMenuComponent},
        {kNodeNone, false, kMenuDefault},
        {kNodePagePlaceholder, false, kMenuDefault},
        {kNodeFolderPlaceholder, true, kMenuPage},
        {kNodeComponentPlaceholder, true, kMenuPage},
    };
    for (const Case& c : cases) EXPECT_EQ(menuKindFor(c.node, c.pageFile), c.menu) << "node kind " << c.node;
}

TEST(RenameRules, NewPathOfFoldersAndPages)
{
    struct Case {
        const char* old;
        const char* text;
        bool page;
        const char* expected;  // "" refused
    } cases[] = {
        {"/p/Demo/Home.zvp", "Start", true, "/p/Demo/Start.zvp"},
        {"/p/Demo/Home.ZVP", "Start", true, "/p/Demo/Start.ZVP"},
        {"/p/Demo/Products", "Goods", false, "/p/Demo/Goods"},
        {"/p/Demo/Products/", "Goods", false, "/p/Demo/Goods"},
        // Blanks are part of a Linux name: kept as typed.
        {"/p/My Site /Home.zvp", " Start", true, "/p/My Site / Start.zvp"},
        {"Home.zvp", "Start", true, "Home.zvp"},  // no folder part: the old path stays
        // Names that would leave the folder, or name nothing, are refused.
        {"/p/Demo/Home.zvp", "../Home", true, ""},
        {"/p/Demo/Home.zvp", "a/b", true, ""},
        {"/p/Demo/Products", "a\\b", false, ""},
        {"/p/Demo/Products", "..", false, ""},
        {"/p/Demo/Products", ".", false, ""},
        {"/p/Demo/Products", "  ", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamedPath(QString::fromUtf8(c.old), QString::fromUtf8(c.text), c.page).toStdString(), c.expected)
            << c.old << " <- " << c.text;
}

TEST(RenameRules, LastComponentIgnoresTrailingSeparators)
{
    EXPECT_EQ(lastComponent(QStringLiteral("/p/Demo/NewFolder/")).toStdString(), "NewFolder");
    EXPECT_EQ(lastComponent(QStringLiteral("/p/Demo/NewFolder1")).toStdString(), "NewFolder1");
    EXPECT_EQ(lastComponent(QString()).toStdString(), "");
}

}  // namespace

}  // namespace zv::explorer::test
