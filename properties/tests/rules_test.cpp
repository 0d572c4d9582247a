// The rules that need no engine: editor kinds, validation, option parsing,
// layout, the row model's value rules, the property list over the tree-list model
// without a screen, the tag reference and the action catalog.

#include <gtest/gtest.h>

#include "actioncatalog.h"
#include "platform/testsupport/testenv.h"
#include "proplist.h"
#include "rowrules.h"
#include "tagreference.h"

using namespace zv::properties;

TEST(RowRules, KindOfProperty)
{
    struct Case {
        int type;
        bool custom, readOnly;
        int kind;
    } cases[] = {
        {0, true, false, ckReadOnly},   {1, false, true, ckText},       {1, true, true, ckDialog},
        {1, true, false, ckTextDialog}, {2, false, false, ckEditList},  {2, true, false, ckEditListDialog},
        {3, false, false, ckList},      {3, true, false, ckListDialog}, {4, true, true, ckYesNo},
        {5, false, false, ckPassword},  {9, false, false, ckReadOnly},
    };
    // Each case's type code is streamed on failure so the failing row can be told apart; type 9
    // shows that an unlisted code falls back to ckReadOnly, and dataTypeCode gives no code for 5.
    for (const Case& c : cases) EXPECT_EQ(kindForProperty(c.type, c.custom, c.readOnly), c.kind) << c.type;
    EXPECT_EQ(dataTypeCode(4).value_or("?"), "a");
    EXPECT_FALSE(dataTypeCode(5));
}

TEST(RowRules, Validation)
{
    struct Case {
        const char* required;
        const char* fromList;
        const char* dataType;
        const char* pending;
        bool accepted;
        const char* key;
        const char* stored;  // nullptr: "____" untouched
    } cases[] = {
        {"T", "F", "", "   ", false, "PW_VALIDATION_REQUIRED", nullptr},
        {"F", "F", "n", "  ", true, "", nullptr},  // empty and not required: later checks skipped
        {"T", "F", "a", "  abc  ", true, "", "abc"},
        {"T", "F", "a", "1abc", false, "PW_VALIDATION_NAME", nullptr},
        {"T", "F", "a", "ab-c", false, "PW_VALIDATION_NAME", nullptr},
        {"T", "F", "a", "_abc", false, "PW_VALIDATION_NAME", nullptr},
        {"T", "F", "a", "abc_1", true, "", "abc_1"},
        {"F", "F", "n", "-5", false, "PW_VALIDATION_NUMBER", nullptr},
        {"F", "F", "n", "1.5", false, "PW_VALIDATION_NUMBER", nullptr},
        {"F", "F", "n", "007", true, "", "007"},
        {"T", "T", "", "demodb", true, "", nullptr},
        {"T", "T", "", "Other", false, "PW_VALIDATION_LIST", nullptr},
        {"", "", "", " x ", true, "", nullptr},
    };
    for (const Case& c : cases) {
        // The list check compares against {"DemoDB", "Second"} without regard to case, so "demodb"
        // passes while "Other" fails; a list match is accepted without a stored value.
        ValidationResult r = validateValue({c.required, c.fromList, c.dataType, c.pending, {"DemoDB", "Second"}});
        EXPECT_EQ(r.accepted, c.accepted) << c.pending;
        EXPECT_EQ(r.messageKey, c.key) << c.pending;
        EXPECT_EQ(r.stored.has_value(), c.stored != nullptr) << c.pending;
        // Guarded so that a missing stored value is reported once by the check above instead of
        // dereferencing an empty optional.
        if (c.stored && r.stored) {
            EXPECT_EQ(*r.stored, c.stored);
        }
    }
    // Tab, carriage return and line feed all count as blanks, not only spaces.
    EXPECT_EQ(trimBlanks(" \t\r\n"), "");
    EXPECT_EQ(cutText("abc\xc3\xa4", 4), "abc");  // a two-byte character is not split
    EXPECT_EQ(cutText("abc\xc3\xa4", 5), "abc\xc3\xa4");
    EXPECT_FALSE(isDigits("\xd9\xa3"));  // a non-ASCII digit is no digit
}

TEST(RowRules, OptionsAndLayout)
{
    // Options are one-based, so "2" selects tab index 1, while "5" gives 0 rather than no value.
    EXPECT_EQ(tabFromOption("2").value_or(-1), 1);
    EXPECT_EQ(tabFromOption("5").value_or(-1), 0);
    EXPECT_FALSE(tabFromOption(""));
    EXPECT_FALSE(tabFromOption("abc"));
    // leadingInt skips leading blanks, takes a sign and digits up to the first other character,
    // gives 0 when no digits follow, and clamps overflow to the largest int.
    EXPECT_EQ(leadingInt("  -42px"), -42);
    EXPECT_EQ(leadingInt("letters"), 0);
    EXPECT_EQ(leadingInt("99999999999"), 2147483647);

    // The third argument is the tree height. In layoutFrame(200, 400, 100) the tree keeps 100 from
    // y 63, the 4-pixel splitter follows, and the actions fill from 63+100+4=167 down to 400, 233
    // high. A 100-high frame shrinks the tree to 54, with the splitter at 63+54=117.
    FrameLayout tall = layoutFrame(200, 100, 100);
    EXPECT_EQ(tall.tree, (Rect{0, 63, 200, 54}));
    EXPECT_EQ(tall.splitter, (Rect{0, 117, 200, 4}));
    EXPECT_EQ(layoutFrame(200, 100, 30).tree.h, 30);
    EXPECT_EQ(layoutFrame(200, 400, 100).actions, (Rect{0, 167, 200, 233}));
    // A drop too near the top is raised to 85 and one too near the bottom lowered to 355; a drop
    // between them is kept.
    EXPECT_EQ(clampSplitterDrop(70, 63, 400), 85);
    EXPECT_EQ(clampSplitterDrop(390, 63, 400), 355);
    EXPECT_EQ(clampSplitterDrop(200, 63, 400), 200);
}

// Ids stay safe to use after the list was emptied, as a notice may empty it under a caller.
TEST(PropertyList, RowsCellsAndSelectionWithoutAScreen)
{
    tamsin::TreeListModel model;
    PropertyList list(model);
    int group = list.insertItem("General");
    int align = list.insertChildItem(group, "Align", ckList);
    // A parent of -1 adds the row at top level, after the group's child in row order.
    int name = list.insertChildItem(-1, "Name", ckText);
    EXPECT_EQ(list.rows(), (std::vector<int>{group, align, name}));
    // A row made by insertItem has no editor of its own.
    EXPECT_EQ(list.cellKind(group), ckReadOnly);
    EXPECT_EQ(list.cellKind(align), ckList);
    EXPECT_FALSE(list.choicesLoaded(align));
    list.setItemAttribute(align, tamsin::kFromListOnly, "T");
    list.addChoice(align, "Left", "left");
    list.addChoice(align, "Right", "right");
    list.setChoicesLoaded(align, true);
    list.setItemValue(align, "right");
    EXPECT_EQ(list.itemValue(align), "right");
    // The cell shows the caption of the choice whose value matches, not the value itself.
    EXPECT_EQ(list.cellText(align), "Right");
    EXPECT_EQ(list.choiceCaptions(align), (std::vector<std::string>{"Left", "Right"}));

    list.selectItem(align);
    // An unknown id leaves the current selection in place.
    list.selectItem(99);
    EXPECT_EQ(list.selectedItem(), align);
    list.setHelpText("Aligns the text.");
    list.deleteAllItems();
    EXPECT_TRUE(list.rows().empty());
    EXPECT_EQ(list.selectedItem(), -1);
    EXPECT_EQ(list.helpText(), "");
    // A cleared id reports kind -1, empty text and choices as already loaded.
    EXPECT_EQ(list.cellKind(align), -1);
    EXPECT_TRUE(list.choicesLoaded(align));
    EXPECT_EQ(list.itemText(align), "");
}

TEST(ActionCatalog, FoldersAndFiles)
{
    zv::test::TempDir temp;
    temp.write("Actions/Server/Beta/Same.xml", "<Action/>");
    temp.write("Actions/Server/Alpha/Same.xml", "<Action/>");
    temp.write("Actions/Server/Alpha/Other.xml", "<Action/>");
    temp.write("Actions/Server/Alpha/notes.txt", "");
    temp.write("Actions/Server/.hidden/Secret.xml", "");
    std::filesystem::create_directories(temp / "Actions/Server/Alpha/Folder.xml");
    ActionCatalog catalog;
    ASSERT_TRUE(catalog.load(temp.path(), "server"));
    EXPECT_EQ(catalog.categories(), (std::vector<std::string>{"Alpha", "Beta"}));
    std::vector<CatalogAction> all = catalog.allActions();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Other");
    EXPECT_EQ(all[1].name, "Same");
    // category is the one-based position in the sorted categories, so Alpha is 1 and Beta is 2;
    // actions are sorted by category, then name.
    EXPECT_EQ(all[1].category, 1);
    EXPECT_EQ(all[2].category, 2);
    EXPECT_EQ(catalog.actionsOf("Alpha").size(), 2u);
    // A category given as a path leading out of the side folder finds nothing.
    EXPECT_TRUE(catalog.actionsOf("../Server/Alpha").empty());
    // A side with no folder of its own fails to load.
    EXPECT_FALSE(catalog.load(temp.path(), "client"));

    ASSERT_TRUE(catalog.load(zv::test::sourceDir() / "components", "client"));
    EXPECT_FALSE(catalog.allActions().empty());
}
