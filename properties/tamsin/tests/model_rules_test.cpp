// The rows and cells model and the numeric rules of the widget set, without a screen.

#include <gtest/gtest.h>

#include "properties/tamsin/rules.h"
#include "properties/tamsin/treelistmodel.h"

namespace zv::properties::tamsin::test {

using namespace tamsin::rules;

namespace {

// A row kind, the value written to it, and what GetItemValue is expected to give back.
struct ValueCase {
    int kind;
    std::string value;
    std::string readBack;
};

// What is read back depends on the kind. On-off gives 'On' for anything but '0' or empty. Yes-no
// keeps only the exact 'Yes' and reads all else as 'No'. The true-false tick kind is case
// sensitive.
TEST(TamsinModel, ValueReadsBackByKind)
{
    // clang-format off
    const ValueCase cases[] = {
        {ckText, "abc", "abc"},          {ckPassword, "pw", "pw"},      {ckReadOnlyDialog, "x", "x"},
        {ckOnOff, "0", ""},              {ckOnOff, "", ""},              {ckOnOff, "anything", "On"},
        {ckYesNo, "Yes", "Yes"},         {ckYesNo, "yes", "No"},         {ckTrueFalseCheck, "true", "true"},
        {ckTrueFalseCheck, "True", "false"}, {ckTrueFalse, "True", "False"},  // kind 13 has no tick of its own
        {ckList, "free", "free"},
    };
    // clang-format on
    for (const ValueCase& c : cases) {
        // A new model for each case keeps a value from one case out of the next.
        TreeListModel m;
        int id = m.InsertChildItem(-1, "row", c.kind, -1);
        m.SetItemValue(id, c.value);
        EXPECT_EQ(m.GetItemValue(id), c.readBack) << "kind " << c.kind << " value '" << c.value << "'";
    }
}

TEST(TamsinModel, SetItemCellPresetsAndChoices)
{
    TreeListModel m;
    int a = m.InsertChildItem(-1, "a", ckText, -1);
    // An edit-list cell starts with a single empty caption, and its choices count as loaded;
    // marking them not loaded drops both captions and values.
    m.SetItemCell(a, 1, ckEditList, "");
    const TreeListCell* cell = m.item(a)->cell(1);
    ASSERT_EQ(cell->captions, std::vector<std::string>{""});
    EXPECT_TRUE(cell->choicesLoaded);
    m.SetChoicesLoaded(a, 1, false);
    EXPECT_TRUE(cell->captions.empty());
    EXPECT_TRUE(cell->values.empty());

    int b = m.InsertChildItem(-1, "b", ckText, -1);
    m.SetItemCell(b, 1, ckTrueFalseList, "");
    // A true-false list cell gets its two fixed choices plus an empty one.
    EXPECT_EQ(m.item(b)->cell(1)->captions, (std::vector<std::string>{"True", "False", ""}));

    // Image 0 or more sets the cell (choices loaded); -1 only gives it its kind.
    int c = m.InsertChildItem(-1, "c", ckList, -1);
    int d = m.InsertChildItem(-1, "d", ckList, 0);
    EXPECT_FALSE(m.item(c)->ChoicesLoaded(1));
    EXPECT_TRUE(m.item(d)->ChoicesLoaded(1));
}

// With fromlistonly set, 'v1' is matched to the choice value 'V1' whatever its case: the cell
// shows the caption, chosen holds index 1 and GetItemValue answers the choice value. Without it,
// the text is kept as typed and chosen stays -1.
TEST(TamsinModel, FromListOnlyMapsCaptionsAndValues)
{
    for (bool fromList : {true, false}) {
        TreeListModel m;
        int id = m.InsertChildItem(-1, "Source", ckList, -1);
        if (fromList) m.SetItemAttribute(id, kFromListOnly, "T");
        m.AddChoice(id, 1, "Tables", "T1");
        m.AddChoice(id, 1, "Views", "V1");
        m.SetItemValue(id, "v1");
        const TreeListCell* cell = m.item(id)->cell(1);
        if (fromList) {
            EXPECT_EQ(cell->text, "Views");
            EXPECT_EQ(cell->chosen, 1);
            EXPECT_EQ(m.GetItemValue(id), "V1");
        } else {
            EXPECT_EQ(cell->text, "v1");
            EXPECT_EQ(cell->chosen, -1);
            EXPECT_EQ(m.GetItemValue(id), "v1");
        }
    }
}

// chosen still holds an index after the choices are dropped. GetItemValue then answers the cell
// text ('Views') and does not index a missing entry. Once the choice is added back, the value is
// matched anew at index 0.
TEST(TamsinModel, StaleChosenAfterReloadIsSafe)
{
    TreeListModel m;
    int id = m.InsertChildItem(-1, "Source", ckList, -1);
    m.SetItemAttribute(id, kFromListOnly, "T");
    m.AddChoice(id, 1, "Tables", "T1");
    m.AddChoice(id, 1, "Views", "V1");
    m.SetItemValue(id, "V1");
    m.SetChoicesLoaded(id, 1, false);  // chosen stays 1, the choices are gone
    EXPECT_EQ(m.GetItemValue(id), "Views");
    m.AddChoice(id, 1, "Views", "V1");
    EXPECT_EQ(m.GetItemValue(id), "V1");
    EXPECT_EQ(m.item(id)->cell(1)->chosen, 0);
}

TEST(TamsinModel, RowsIdsAndLookups)
{
    TreeListModel m;
    int g = m.InsertItem("General", -1);
    int a = m.InsertChildItem(g, "A", ckText, -1);
    int b = m.InsertChildItem(g, "B", ckText, -1);
    // Ids are given out in insertion order from 0, and a child of a top-level group has level 1.
    EXPECT_EQ((std::vector<int>{g, a, b}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.item(b)->level, 1);
    EXPECT_EQ(m.GetItemValue(g), "");
    EXPECT_EQ(m.FirstChildItem(g), a);
    EXPECT_EQ(m.NextSiblingItem(a), b);
    EXPECT_EQ(m.NextSiblingItem(b), -1);
    EXPECT_EQ(m.PrevSiblingItem(a), -1);

    // Reading a missing attribute answers empty and adds no key.
    EXPECT_EQ(m.GetItemAttribute(a, "missing"), "");
    EXPECT_EQ(m.item(a)->attributes.count("missing"), 0u);
    m.SetItemAttribute(b, kNameAttribute, "width");
    EXPECT_EQ(m.FindItemByName("width"), b);
    // An empty name matches no row, even though rows without a name attribute read back empty.
    EXPECT_EQ(m.FindItemByName(""), -1);
    // SetValueByCaption answers the id of the row it set, here A's id, 1.
    EXPECT_EQ(m.SetValueByCaption("A", "x"), 1);
    EXPECT_EQ(m.GetItemValue(a), "x");

    // Ids that do not exist do nothing.
    m.SetItemValue(99, "x");
    EXPECT_EQ(m.GetItemText(99), "");
    // Column 2 of a group row can be marked loaded too.
    m.SetChoicesLoaded(g, 2, true);
    EXPECT_TRUE(m.item(g)->ChoicesLoaded(2));

    m.DeleteAllItems();
    EXPECT_EQ(m.count(), 0);
    // After DeleteAllItems, ids start again at 0.
    EXPECT_EQ(m.InsertItem("again", -1), 0);
}

// A row held across a refill is found again by what it is: its property, else its caption under its
// parent's; while its id still shows it, that row and no twin of it.
TEST(TamsinModel, ARowIsFoundAgainAfterTheListIsFilledAnew)
{
    // Rebuilds the list: a General group with one child per name, with a name attribute on every
    // child but 'unnamed', then an Other group that holds a second 'Caption unnamed' row. The
    // caption alone therefore cannot tell the two unnamed rows apart.
    auto fill = [](TreeListModel& m, const std::vector<std::string>& names) {
        m.DeleteAllItems();
        int g = m.InsertItem("General", -1);
        for (const std::string& n : names) {
            int r = m.InsertChildItem(g, "Caption " + n, ckText, -1);
            if (n != "unnamed") m.SetItemAttribute(r, kNameAttribute, n);
        }
        m.InsertChildItem(m.InsertItem("Other", -1), "Caption unnamed", ckText, -1);
    };
    TreeListModel m;
    fill(m, {"name", "title", "unnamed"});
    const RowIdentity name = m.identity(m.FindItemByName("name"));
    // In the first fill, id 0 is General, 1 name, 2 title and 3 the unnamed child of General.
    const RowIdentity unnamed = m.identity(3);
    ASSERT_EQ(unnamed.parentCaption, "General");
    EXPECT_EQ(m.find(name), 1);
    // The identities of ids -1 and 99 find no row.
    EXPECT_EQ(m.find(m.identity(-1)), -1);
    EXPECT_EQ(m.find(m.identity(99)), -1);

    fill(m, {"title", "unnamed", "name"});  // the old ids now show other rows
    // The named row is found by its property. The unnamed one is found by its caption under its
    // parent's caption, so the twin under Other is not taken.
    EXPECT_EQ(m.find(name), m.FindItemByName("name"));
    EXPECT_EQ(m.GetItemText(m.find(unnamed)), "Caption unnamed");
    EXPECT_EQ(m.item(m.item(m.find(unnamed))->parent)->GetCaption(), "General");
    // Once the named row is gone, find answers -1 and no longer points at a row that happens to
    // have its old id.
    fill(m, {"title"});
    EXPECT_EQ(m.find(name), -1);

    // Twins: the row held is kept while its id still shows it.
    fill(m, {"name", "name"});
    // With two rows named 'name', id 2 still shows the second twin, so find keeps it and does not
    // take the first match.
    EXPECT_EQ(m.find(m.identity(2)), 2);
}

TEST(TamsinRules, ColumnWidths)
{
    // Without the flag, 300 pixels split by the 50/50 percentages. With it, a fourth argument of
    // 40 gives a first column of 50. 400 is capped at half of 301, which is 150, and the second
    // column takes the remaining 151.
    EXPECT_EQ(columnWidths(300, {50, 50}, false, 0), (std::vector<int>{150, 150}));
    EXPECT_EQ(columnWidths(300, {50, 50}, true, 40), (std::vector<int>{50, 250}));
    EXPECT_EQ(columnWidths(301, {50, 50}, true, 400), (std::vector<int>{150, 151}));
    // Any x from 0 to 299 lies in a column; 300, the sum of the widths, lies outside and gives -1.
    EXPECT_EQ(columnAt({50, 250}, 10), 1);  // the caption column acts on column 1
    EXPECT_EQ(columnAt({50, 250}, 299), 1);
    EXPECT_EQ(columnAt({50, 250}, 300), -1);
}

TEST(TamsinRules, CaptionX)
{
    struct Case {
        bool boxes, indent;
        int level;
        bool group;
        int x;
    };
    // Each indent level adds 18 pixels: 22 to 40 with boxes and 4 to 22 without. Without
    // indenting, a group row stays at 22 and a leaf falls back to 4.
    const Case cases[] = {
        {true, true, 0, false, 22},  {true, true, 1, false, 40}, {true, false, 1, true, 22},
        {true, false, 1, false, 4},  {false, true, 0, false, 4}, {false, true, 1, false, 22},
        {false, false, 1, false, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(captionX(c.boxes, c.indent, c.level, c.group), c.x);
}

TEST(TamsinRules, DisplayListShowsTwoLevels)
{
    TreeListModel m;
    int g = m.InsertItem("G", -1);
    int a = m.InsertChildItem(g, "A", ckText, -1);
    int deep = m.InsertChildItem(a, "deep", ckText, -1);
    int h = m.InsertItem("H", -1);
    int b = m.InsertChildItem(h, "B", ckText, -1);
    // Only the two top levels are listed, so 'deep' at level 2 never shows, while reachableRows
    // still counts all five rows.
    EXPECT_EQ(displayList(m), (std::vector<int>{g, a, h, b}));
    EXPECT_EQ(reachableRows(m), 5);
    m.item(h)->expanded = false;
    // A collapsed group hides its children but stays in the list itself.
    EXPECT_EQ(displayList(m), (std::vector<int>{g, a, h}));
    (void)deep;
}

TEST(TamsinRules, Scrolling)
{
    // 20 rows, 80 pixels: 5 rows a page.
    // clang-format off
    struct Case { int top; ScrollCode code; int track; int expected; };
    // The top never passes 20 - 5 = 15. PageDown from 13 stops there, PageUp from 7 moves back 5
    // to 2, a thumb position is taken as it is but clamped (40 becomes 15), and any other code
    // leaves the top alone.
    const Case cases[] = {
        {0, ScrollCode::LineUp, 0, 0},       {0, ScrollCode::LineDown, 0, 1},
        {14, ScrollCode::LineDown, 0, 15},   {15, ScrollCode::LineDown, 0, 15},
        {13, ScrollCode::PageDown, 0, 15},   {7, ScrollCode::PageUp, 0, 2},
        {0, ScrollCode::ThumbTrack, 9, 9},   {0, ScrollCode::ThumbTrack, 40, 15},
        {4, ScrollCode::Other, 0, 4},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(scroll(c.top, 20, 80, c.code, c.track), c.expected) << c.top;
    EXPECT_EQ(scroll(3, 20, 10, ScrollCode::PageDown), 4);  // under one row high: one line
    // clampTop keeps the top between 0 and the rows minus the rows on a page: 30 becomes 15, and 4
    // rows that fit on one page give 0.
    EXPECT_EQ(clampTop(30, 20, 80), 15);
    EXPECT_EQ(clampTop(3, 4, 80), 0);
}

TEST(TamsinRules, ClickZonesByKind)
{
    // Column from 100 to 300: R - 18 = 282, R - 34 = 266.
    // clang-format off
    struct Case { int kind; int x; CellAction action; };
    // The boundary pixels give None. The column's left edge does nothing for a plain list, and
    // single pixels at R - 18 and R - 34 separate the editor, drop-down and button zones, for
    // example 282 for ckEditList and 266 for ckEditListDialog.
    const Case cases[] = {
        {ckReadOnly, 150, CellAction::None},     {ckTrueFalse, 150, CellAction::None},
        {ckText, 295, CellAction::Editor},       {ckPassword, 150, CellAction::Editor},
        {ckList, 100, CellAction::None},         {ckList, 101, CellAction::DropDown},
        {ckEditList, 281, CellAction::Editor},   {ckEditList, 282, CellAction::None},
        {ckEditListAlt, 283, CellAction::DropDown}, {ckDialog, 281, CellAction::None},
        {ckDialog, 282, CellAction::Button},     {ckTextDialog, 282, CellAction::ButtonReselect},
        {ckTextDialogNotify, 290, CellAction::ButtonNotify}, {ckFolder, 282, CellAction::FolderPicker},
        {ckFile, 299, CellAction::FilePicker},   {ckFont, 150, CellAction::Editor},
        {ckYesNo, 150, CellAction::Toggle},      {ckListDialog, 281, CellAction::DropDown},
        {ckListDialog, 282, CellAction::None},   {ckListDialog, 283, CellAction::Button},
        {ckEditListDialog, 265, CellAction::Editor}, {ckEditListDialog, 266, CellAction::None},
        {ckEditListDialog, 270, CellAction::DropDown}, {ckEditListDialog, 290, CellAction::ButtonReselect},
        {ckReadOnlyDialog, 265, CellAction::None}, {ckReadOnlyDialog, 266, CellAction::ClearValue},
        {ckReadOnlyDialog, 282, CellAction::Button},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(cellAction(c.kind, c.x, 100, 300), c.action) << "kind " << c.kind << " x " << c.x;
    // Pixels held at the cell's right: 16 for a kind with one right-hand zone, 32 for the dialog
    // edit-list with two, and 0 for plain text.
    EXPECT_EQ(buttonReserve(ckList), 16);
    EXPECT_EQ(buttonReserve(ckEditListDialog), 32);
    EXPECT_EQ(buttonReserve(ckText), 0);
}

TEST(TamsinRules, DropDownPlacement)
{
    // 160-pixel list (10 rows), row at position 8 with 5 choices: 1 row below, 5 above: upwards.
    DropDownPlace up = dropDownPlace(160, 8, 0, 5, 100, 300);
    EXPECT_TRUE(up.upward);
    EXPECT_EQ(up.rows, 5);
    // Five 16-pixel rows plus 2 make 82. The list ends at the row's top, 8 * 16 = 128, so y is 128
    // - 82. It starts one pixel left of the column, at 99, and reaches its right edge, 201 wide.
    EXPECT_EQ(up.height, 82);
    EXPECT_EQ(up.y, 128 - 82);
    EXPECT_EQ(up.x, 99);
    EXPECT_EQ(up.width, 201);
    // Row at position 1 with 30 choices: 8 rows below.
    DropDownPlace down = dropDownPlace(160, 1, 0, 30, 100, 300);
    EXPECT_FALSE(down.upward);
    EXPECT_EQ(down.rows, 8);
    EXPECT_EQ(down.y, 32);
    // A caption that matches twice gives the later index, 2; a value match gives its own index;
    // and 'A' gives 0.
    EXPECT_EQ(initialChoice({"a", "b", "a"}, {"1", "2", "3"}, "a"), 2);
    EXPECT_EQ(initialChoice({"a", "b"}, {"1", "2"}, "2"), 1);
    EXPECT_EQ(initialChoice({"a", "b"}, {"1", "2"}, "A"), 0);
}

TEST(TamsinRules, KeyboardMoves)
{
    TreeListModel m;
    int g = m.InsertItem("G", -1);
    int a = m.InsertChildItem(g, "A", ckText, -1);
    int b = m.InsertChildItem(g, "B", ckText, -1);
    int h = m.InsertItem("H", -1);
    int c = m.InsertChildItem(h, "C", ckText, -1);
    EXPECT_EQ(rowBelow(m, g), a);
    EXPECT_EQ(rowBelow(m, a), b);
    EXPECT_EQ(rowBelow(m, b), h);
    EXPECT_EQ(rowBelow(m, c), c);  // last row stays
    EXPECT_EQ(rowAbove(m, h), b);  // last child of the expanded group above
    EXPECT_EQ(rowAbove(m, a), g);
    EXPECT_EQ(rowAbove(m, g), g);
    m.item(g)->expanded = false;
    // With G collapsed, its children are skipped in both directions.
    EXPECT_EQ(rowBelow(m, g), h);
    EXPECT_EQ(rowAbove(m, h), g);
}

TEST(TamsinRules, LookupFitWidth)
{
    // A 100-pixel list at 200 with a 150-pixel entry widens to the left.
    FitResult ten = fitLookupWidth(200, 100, 150, 10, 1000);
    FitResult eleven = fitLookupWidth(200, 100, 150, 11, 1000);
    EXPECT_EQ(ten.width, 163);
    EXPECT_EQ(ten.left, 137);
    EXPECT_EQ(eleven.width - ten.width, 15);
    // An entry wider than the 400-pixel limit pins the list to x 0 at the full width, while a list
    // already wider than its entry keeps its place and its width.
    FitResult wide = fitLookupWidth(200, 100, 900, 3, 400);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.width, 400);
    FitResult fits = fitLookupWidth(10, 200, 50, 3, 400);
    EXPECT_EQ(fits.left, 10);
    EXPECT_EQ(fits.width, 200);
}

TEST(TamsinRules, TabsHeaderAndSplitter)
{
    EXPECT_TRUE(tabArrowsNeeded({50, 50, 50}, 149));
    EXPECT_FALSE(tabArrowsNeeded({50, 50, 50}, 150));
    // The tabs begin 4 pixels in: 4 + 50 = 54 starts tab 1, and 114 lies past both. With tab 1
    // shown first, x 20 falls in it.
    EXPECT_EQ(tabAt({50, 60}, 0, 53), 0);
    EXPECT_EQ(tabAt({50, 60}, 0, 54), 1);
    EXPECT_EQ(tabAt({50, 60}, 0, 114), -1);
    EXPECT_EQ(tabAt({50, 60}, 1, 20), 1);

    // 202 pixels give two shares of 101. Each slot starts one pixel in and is 99 wide, and its
    // divider lies on the last pixel of its share, 100 and 201.
    std::vector<HeaderSlot> h = headerLayout({50, 50}, 202);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].x, 1);
    EXPECT_EQ(h[0].width, 99);
    EXPECT_EQ(h[0].dividerX, 100);
    EXPECT_EQ(h[1].x, 102);
    EXPECT_EQ(h[1].width, 99);
    EXPECT_EQ(h[1].dividerX, 201);

    // The splitter stays at least 22 pixels from either end: 5 becomes 22 and 295 becomes 300 - 22
    // = 278.
    EXPECT_EQ(clampPaneSplitter(5, 0, 300), 22);
    EXPECT_EQ(clampPaneSplitter(295, 0, 300), 278);
    EXPECT_EQ(clampPaneSplitter(150, 0, 300), 150);
}

}  // namespace

}  // namespace zv::properties::tamsin::test
