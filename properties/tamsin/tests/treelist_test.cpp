// The tree list and its drop-down list under the offscreen platform, driven
// through their input entry points with an owner that records every notice.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "platform/ui/scriptedui.h"
#include "properties/tamsin/extreelistctrl.h"
#include "properties/tamsin/lookuplist.h"

namespace zv::properties::tamsin::test {

namespace {

// The fixture is its own list owner. Each notice is appended to log as text, and the optional
// validator and onValueChanged hooks let a test refuse a value or act from inside a notice.
class TreeListTest : public ::testing::Test, public TreeListOwner {
protected:
    void SetUp() override
    {
        list.setOwner(this);
        list.addColumn(50);
        list.addColumn(50);
        list.resize(400, 160);  // ten rows
        list.show();
    }

    void selChanging(ExTreeListCtrl*, int id) override { log.push_back("selChanging " + std::to_string(id)); }
    void selChanged(ExTreeListCtrl*, int id) override { log.push_back("selChanged " + std::to_string(id)); }
    bool validate(ExTreeListCtrl* l, int id, int column) override
    {
        // The '____' attribute holds the value offered for validation, so the log shows what was
        // offered; a validator may rewrite it.
        log.push_back("validate " + std::to_string(id) + " " + l->GetItemAttribute(id, "____"));
        EXPECT_EQ(column, 1);
        // Without a validator, every value is accepted.
        return validator ? validator(id) : true;
    }
    void valueChanged(ExTreeListCtrl*, int id) override
    {
        log.push_back("valueChanged " + std::to_string(id));
        if (onValueChanged) onValueChanged(id);
    }
    void buttonClick(ExTreeListCtrl* l, int id, ExTreeListCtrl* window) override
    {
        // The window argument is either null or this list; ' list' in the log marks the second
        // case.
        EXPECT_TRUE(window == nullptr || window == l);
        log.push_back("buttonClick " + std::to_string(id) + (window ? " list" : ""));
    }
    void loadChoices(ExTreeListCtrl* l, int id) override
    {
        log.push_back("loadChoices " + std::to_string(id));
        // Answers a request for choices by adding the fixture's pairs to column 1 and marking them
        // loaded.
        for (const auto& [caption, value] : choices) l->AddChoice(id, 1, caption, value);
        l->SetChoicesLoaded(id, 1, true);
    }
    void clearValue(ExTreeListCtrl*, int id) override { log.push_back("clearValue " + std::to_string(id)); }

    // Rows are 16 pixels high, and this is the middle of the row relative to the first row shown.
    // For example, display position 3 with top 1 gives 16 * 2 + 8 = 40.
    int y(int id) { return 16 * (list.displayPosition(id) - list.top()) + 8; }
    // The value column begins where the caption column ends and ends at the sum of both widths.
    int valueLeft() { return list.columnWidths()[0]; }
    int valueRight() { return list.columnWidths()[0] + list.columnWidths()[1]; }
    std::string text(int id) { return list.model().item(id)->cell(1)->text; }
    bool has(const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }

    // A group with one row of the kind under it; answers the row.
    int rowOf(int kind, const std::string& value = "old")
    {
        int g = list.InsertItem("General", -1);
        int id = list.InsertChildItem(g, "Row", kind, -1);
        list.SetItemValue(id, value);
        // The displayed rows are refreshed, so y() and the clicks find the new row.
        list.displayRows();
        return id;
    }

    ExTreeListCtrl list;
    std::vector<std::string> log;
    std::function<bool(int)> validator;
    std::function<void(int)> onValueChanged;
    std::vector<std::pair<std::string, std::string>> choices;
};

TEST_F(TreeListTest, ColumnWidthsFollowTheRows)
{
    // The usable width leaves out the scroll bar, and an empty list splits it by the 50/50
    // percentages.
    const int w = list.width() - list.scrollBar()->sizeHint().width();
    list.displayRows();
    EXPECT_EQ(list.columnWidths(), (std::vector<int>{w * 50 / 100, w * 50 / 100}));
    list.InsertItem("A", -1);
    list.displayRows();
    // A short caption shrinks the caption column, and the value column takes the rest, so the two
    // still fill the width.
    EXPECT_LT(list.columnWidths()[0], w / 2);
    EXPECT_EQ(list.columnWidths()[0] + list.columnWidths()[1], w);
    list.InsertItem(std::string(200, 'W'), -1);
    list.displayRows();
    // A 200-character caption is capped at half the width.
    EXPECT_EQ(list.columnWidths()[0], w / 2);
}

TEST_F(TreeListTest, ClickSelectsAndClickBelowClears)
{
    int id = rowOf(ckReadOnly);
    list.clickAt(valueLeft() + 10, y(id));
    // The first click reports the change away from no selection (-1) before reporting the new row.
    EXPECT_EQ(log, (std::vector<std::string>{"selChanging -1", "selChanged 1"}));
    EXPECT_EQ(list.GetSelectedItem(), id);
    EXPECT_TRUE(list.model().item(id)->selected);
    log.clear();
    list.clickAt(valueLeft() + 10, 100);
    // A click below the rows clears the selection and reports it through valueChanged with -1,
    // with no selChanging notice.
    EXPECT_EQ(log, (std::vector<std::string>{"valueChanged -1"}));
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_FALSE(list.model().item(id)->selected);
    log.clear();
    list.clickAt(valueLeft() + 10, y(id));
    list.doubleClickAt(valueLeft() + 10, 100);  // no notice for a double click there
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_FALSE(has("valueChanged -1"));
}

TEST_F(TreeListTest, ExpandZoneFlipsGroupsAndStillActsOnLeaves)
{
    int id = rowOf(ckText);
    int group = list.model().item(id)->parent;
    // x 5 is in the expand zone; on a group it collapses the group, and only the group is left on
    // display.
    list.clickAt(5, y(group));
    EXPECT_FALSE(list.model().item(group)->expanded);
    EXPECT_EQ(list.displayRows(), std::vector<int>{group});
    list.clickAt(5, y(group));
    list.clickAt(5, y(id));
    EXPECT_FALSE(list.model().item(id)->expanded);  // no children: nothing to see
    EXPECT_TRUE(list.editorOpen());                 // the caption acts on the value cell
}

TEST_F(TreeListTest, EditingCommitRejectAndCancel)
{
    int id = rowOf(ckText);
    list.clickAt(valueLeft() + 10, y(id));
    ASSERT_TRUE(list.editorOpen());
    EXPECT_EQ(list.editor()->text().toStdString(), "old");

    // Unchanged text: nothing to validate.
    log.clear();
    EXPECT_TRUE(list.commitEditor());
    EXPECT_TRUE(log.empty());

    // Rejected: the editor opens again on the old value, nothing is reported changed.
    list.clickAt(valueLeft() + 10, y(id));
    list.editor()->setText("bad");
    validator = [](int) { return false; };
    log.clear();
    // A refused value makes commitEditor answer false.
    EXPECT_FALSE(list.commitEditor());
    EXPECT_TRUE(has("validate 1 bad"));
    EXPECT_FALSE(has("valueChanged 1"));
    EXPECT_EQ(text(id), "old");
    ASSERT_TRUE(list.editorOpen());
    EXPECT_EQ(list.editor()->text().toStdString(), "old");

    // Esc puts the cell text back and keeps the editor open.
    list.editor()->setText("typed");
    list.keyDown(Qt::Key_Escape);
    EXPECT_TRUE(list.editorOpen());
    EXPECT_EQ(list.editor()->text().toStdString(), "old");

    // Accepted, normalised by the owner through "____".
    validator = [this](int row) {
        list.SetItemAttribute(row, "____", "NORMAL");
        return true;
    };
    list.editor()->setText("normal");
    log.clear();
    EXPECT_TRUE(list.commitEditor());
    // Validation comes before the change notice, and the cell takes the value the validator left
    // in '____'.
    EXPECT_EQ(log, (std::vector<std::string>{"validate 1 normal", "valueChanged 1"}));
    EXPECT_EQ(text(id), "NORMAL");
}

TEST_F(TreeListTest, FromListOnlyTypingStoresTheValueDuringValidation)
{
    int id = rowOf(ckEditList, "");
    list.SetItemAttribute(id, "fromlistonly", "T");
    list.AddChoice(id, 1, "Tables", "T1");
    list.clickAt(valueLeft() + 10, y(id));
    ASSERT_TRUE(list.editorOpen());
    list.editor()->setText("tables");
    log.clear();
    list.commitEditor();
    // With fromlistonly set, the typed 'tables' is offered as the matching choice value T1 and the
    // cell shows the caption. Afterwards '____' reads back the text as typed.
    EXPECT_TRUE(has("validate 1 T1"));
    EXPECT_EQ(text(id), "Tables");
    EXPECT_EQ(list.GetItemAttribute(id, "____"), "tables");
}

TEST_F(TreeListTest, DropDownLoadsChoosesAndReopensTheEditor)
{
    int id = rowOf(ckEditList, "b");
    choices = {{"Alpha", "a"}, {"Beta", "b"}, {"Gamma", "c"}};
    // Five pixels in from the right edge is the drop-down zone of an edit-list cell. Opening asks
    // the owner for the choices first.
    list.clickAt(valueRight() - 5, y(id));
    EXPECT_TRUE(has("loadChoices 1"));
    ASSERT_TRUE(list.dropDownOpen());
    LookupList* dd = list.dropDown();
    EXPECT_EQ(dd->entryCount(), 3);
    EXPECT_EQ(dd->currentIndex(), 1);            // the entry whose value is the cell text
    EXPECT_EQ(dd->geometry().top(), y(id) + 8);  // opens downwards under the row

    log.clear();
    // Down moves from Beta to Gamma, and Return picks it. The choice is validated as its value
    // 'c', the list closes, and the editor reopens on that value.
    dd->keyDown(Qt::Key_Down);
    dd->keyDown(Qt::Key_Return);
    EXPECT_TRUE(has("validate 1 c"));
    EXPECT_TRUE(has("valueChanged 1"));
    EXPECT_FALSE(list.dropDownOpen());
    EXPECT_TRUE(dd->isHidden());
    EXPECT_EQ(list.model().item(id)->cell(1)->chosen, 2);
    ASSERT_TRUE(list.editorOpen());
    EXPECT_EQ(list.editor()->text().toStdString(), "c");
}

TEST_F(TreeListTest, AltKeysOpenAndCloseTheDropDown)
{
    // For both edit-list kinds, Alt+Down from an open editor closes it and opens the drop-down;
    // Esc then closes the list and keeps the row selected.
    for (int kind : {ckEditList, ckEditListDialog}) {
        list.DeleteAllItems();
        int id = rowOf(kind, "a");
        choices = {{"Alpha", "a"}};
        list.clickAt(20, y(id));  // the caption: opens the editor of the value
        ASSERT_TRUE(list.editorOpen()) << kind;
        list.keyDown(Qt::Key_Down, Qt::AltModifier);
        EXPECT_FALSE(list.editorOpen());
        ASSERT_TRUE(list.dropDownOpen()) << kind;
        list.keyDown(Qt::Key_Escape);  // as the owner forwards it
        EXPECT_FALSE(list.dropDownOpen());
        EXPECT_TRUE(list.dropDown()->isHidden());
        EXPECT_EQ(list.GetSelectedItem(), id);
    }
}

TEST_F(TreeListTest, RejectedOrEmptyChoices)
{
    int id = rowOf(ckList, "a");
    choices = {{"Alpha", "a"}, {"Beta", "b"}};
    list.clickAt(valueLeft() + 10, y(id));
    ASSERT_TRUE(list.dropDownOpen());
    validator = [](int) { return false; };
    log.clear();
    list.dropDown()->keyDown(Qt::Key_Down);
    list.dropDown()->keyDown(Qt::Key_Down);
    list.dropDown()->keyDown(Qt::Key_Return);
    // A refused choice changes nothing and is not reported as a change.
    EXPECT_TRUE(has("validate 1 b"));
    EXPECT_FALSE(has("valueChanged 1"));
    EXPECT_EQ(text(id), "a");
    // chosen stays -1 because the refused choice was never stored.
    EXPECT_EQ(list.model().item(id)->cell(1)->chosen, -1);

    // An empty list empties the value, through validation like any value.
    validator = nullptr;
    // Marking the choices not loaded makes the next opening ask the owner again, this time for
    // none.
    list.SetChoicesLoaded(id, 1, false);
    choices.clear();
    list.clickAt(valueLeft() + 10, y(id));
    ASSERT_TRUE(list.dropDownOpen());
    log.clear();
    list.dropDown()->releaseAt(5, 1);  // the empty list is two pixels high
    EXPECT_TRUE(has("validate 1 "));
    EXPECT_TRUE(has("valueChanged 1"));
    EXPECT_EQ(text(id), "");
}

// A drop-down opens with its current value in view and every choice within reach: from its start
// when the value is on its first page, else scrolled to the value with the scroll bar shown.
TEST_F(TreeListTest, ADropDownKeepsTheChoicesAboveItsValueInReach)
{
    // The number of choices, the index of the cell's value, the first entry expected in view, and
    // whether the scroll bar shows.
    struct Case {
        int choices, current, first;
        bool scrollBar;
    };
    // clang-format off
    const Case cases[] = {
        {3,  2,  0, false},  // all fit: the ones above the value are shown
        {15, 3,  0, true},   // the value on the first page
        {15, 12, 7, true},   // further down: as far as the end allows
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.choices) + " choices, value " + std::to_string(c.current));
        list.DeleteAllItems();
        choices.clear();
        for (int i = 0; i < c.choices; ++i) choices.emplace_back("Choice" + std::to_string(i), "v" + std::to_string(i));
        const int id = rowOf(ckList, "v" + std::to_string(c.current));
        list.clickAt(valueLeft() + 10, y(id));
        ASSERT_TRUE(list.dropDownOpen());
        LookupList* dd = list.dropDown();
        // Entries are 16 pixels high, so this is how many fit.
        const int shown = dd->height() / 16;
        EXPECT_EQ(dd->currentIndex(), c.current);
        EXPECT_EQ(dd->firstShown(), c.first);
        EXPECT_LT(c.current - dd->firstShown(), shown) << "the value is out of view";
        QScrollBar* bar = dd->findChild<QScrollBar*>();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->isVisible(), c.scrollBar);
        // Esc closes the drop-down before the next case rebuilds the list.
        list.keyDown(Qt::Key_Escape);
    }
}

TEST_F(TreeListTest, DropDownOpensUpwardsAtTheBottom)
{
    int g = list.InsertItem("G", -1);
    int last = -1;
    // Image 0 marks each row's choices as loaded, so they come from AddChoice and not from
    // loadChoices. The last of the nine rows under G is at display position 9, the bottom of the
    // ten.
    for (int i = 0; i < 9; ++i) last = list.InsertChildItem(g, "r" + std::to_string(i), ckList, 0);
    for (const char* c : {"a", "b", "c"}) list.AddChoice(last, 1, c, c);
    list.displayRows();
    list.clickAt(valueLeft() + 10, y(last));
    ASSERT_TRUE(list.dropDownOpen());
    // Opening upwards, the list's last pixel is the line just above the row's top, y - 8.
    EXPECT_EQ(list.dropDown()->geometry().bottom() + 1, y(last) - 8);
    EXPECT_EQ(list.dropDown()->height(), 4 * 16 + 2);  // the empty choice of the cell and three more
}

TEST_F(TreeListTest, KeyboardMovesAndScrolls)
{
    list.resize(400, 80);  // five rows
    std::vector<int> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(list.InsertItem("row" + std::to_string(i), -1));
    list.displayRows();
    list.clickAt(valueLeft() + 10, y(rows[0]));
    list.keyDown(Qt::Key_Up);
    EXPECT_EQ(list.GetSelectedItem(), rows[0]);
    // Moving down within the page leaves top at 0. Tab also moves down, and going past the fifth
    // row scrolls by one.
    for (int i = 0; i < 4; ++i) list.keyDown(Qt::Key_Down);
    EXPECT_EQ(list.GetSelectedItem(), rows[4]);
    EXPECT_EQ(list.top(), 0);
    list.keyDown(Qt::Key_Tab);
    EXPECT_EQ(list.GetSelectedItem(), rows[5]);
    EXPECT_EQ(list.top(), 1);
    for (int i = 0; i < 20; ++i) list.keyDown(Qt::Key_Down);
    EXPECT_EQ(list.GetSelectedItem(), rows[11]);
    EXPECT_EQ(list.top(), 7);  // the last row at the bottom
    // A further scroll is clamped at 12 - 5 = 7.
    list.scrollBy(rules::ScrollCode::LineDown);
    EXPECT_EQ(list.top(), 7);
    EXPECT_TRUE(list.scrollBar()->isEnabled());
    EXPECT_EQ(list.scrollBar()->value(), 7);

    // Collapsing scrolls back to the first row; a short list has nothing to scroll.
    list.DeleteAllItems();
    int g = list.InsertItem("G", -1);
    list.InsertChildItem(g, "A", ckText, -1);
    list.CollapseItem(g);
    list.displayRows();
    EXPECT_EQ(list.top(), 0);
    EXPECT_FALSE(list.scrollBar()->isEnabled());
}

TEST_F(TreeListTest, KeysOpenTheEditorOnEditableRows)
{
    int g = list.InsertItem("G", -1);
    int text1 = list.InsertChildItem(g, "A", ckText, -1);
    int readOnly = list.InsertChildItem(g, "B", ckReadOnly, -1);
    int text2 = list.InsertChildItem(g, "C", ckText, -1);
    list.displayRows();
    list.clickAt(valueLeft() + 10, y(text1));
    ASSERT_TRUE(list.editorOpen());
    list.editor()->setText("typed");
    log.clear();
    list.keyDown(Qt::Key_Return);  // commits, moves, the read-only row opens nothing
    EXPECT_EQ(text(text1), "typed");
    EXPECT_EQ(list.GetSelectedItem(), readOnly);
    EXPECT_FALSE(list.editorOpen());
    EXPECT_TRUE(has("selChanged 2"));  // the move is announced even without a click
    // Down from the read-only row reaches an editable one, whose editor opens at once.
    list.keyDown(Qt::Key_Down);
    EXPECT_EQ(list.GetSelectedItem(), text2);
    EXPECT_TRUE(list.editorOpen());
    EXPECT_EQ(list.editorRow(), text2);
}

TEST_F(TreeListTest, ChecksButtonsAndClearing)
{
    int check = rowOf(ckYesNo, "Yes");
    // A click on a yes-no value flips it and reports the change; a double click on the caption
    // flips it back.
    list.clickAt(valueLeft() + 10, y(check));
    EXPECT_EQ(list.GetItemValue(check), "No");
    EXPECT_TRUE(has("valueChanged 1"));
    list.doubleClickAt(10, y(check));
    EXPECT_EQ(list.GetItemValue(check), "Yes");

    struct Case {
        int kind;
        int fromRight;
        std::vector<std::string> expected;
    };
    // fromRight is measured from the cell's right edge. 18 is the first button pixel and 19 the
    // pixel just left of it, which does nothing. 34 is the clear zone of the read-only dialog
    // kind.
    const Case cases[] = {
        {ckDialog, 18, {"buttonClick 1"}},
        {ckDialog, 19, {}},
        {ckTextDialogNotify, 10, {"buttonClick 1 list", "valueChanged 1"}},
        {ckListDialog, 10, {"buttonClick 1"}},
        {ckReadOnlyDialog, 34, {"clearValue 1"}},
        {ckReadOnlyDialog, 5, {"buttonClick 1"}},
    };
    for (const Case& c : cases) {
        list.DeleteAllItems();
        int id = rowOf(c.kind);
        list.clickAt(30, y(id));  // select it from the caption: no button is pressed there
        // Closes any editor the caption click opened, so only the button's own notices are logged.
        list.commitEditor();
        log.clear();
        list.clickAt(valueRight() - c.fromRight, y(id));
        std::vector<std::string> notices;
        for (const std::string& s : log)
            if (s.rfind("sel", 0) != 0) notices.push_back(s);
        EXPECT_EQ(notices, c.expected) << "kind " << c.kind;
    }
}

TEST_F(TreeListTest, PickersTurnBackslashesAndCancelChangesNothing)
{
    // While installed, ScriptedUi answers each picker call from the answers pushed onto it and
    // records the call.
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope(&ui);
    int id = rowOf(ckFolder);
    ui.pushPath("C:\\Sites\\demo");
    list.clickAt(valueRight() - 5, y(id));
    // The backslashes in the picked path become slashes before validation.
    EXPECT_EQ(text(id), "C:/Sites/demo");
    EXPECT_TRUE(has("validate 1 C:/Sites/demo"));
    EXPECT_TRUE(has("valueChanged 1"));
    log.clear();
    ui.pushCancel();
    // A cancelled picker leaves the value and sends no change notice, yet the call is still
    // recorded.
    list.clickAt(valueRight() - 5, y(id));
    EXPECT_EQ(text(id), "C:/Sites/demo");
    EXPECT_FALSE(has("valueChanged 1"));
    ASSERT_EQ(ui.calls().size(), 2u);
    EXPECT_EQ(ui.calls()[0].kind, zv::ui::UiCallKind::BrowseForFolder);
}

TEST_F(TreeListTest, DoubleClickCyclesChoices)
{
    int id = rowOf(ckList, "");
    choices = {{"One", "1"}, {"Two", "2"}};
    // A double click on a list row loads its choices if they are missing and moves to the next
    // one. With the value empty, the first choice, '1', is taken.
    list.doubleClickAt(10, y(id));
    EXPECT_TRUE(has("loadChoices 1"));
    EXPECT_EQ(text(id), "1");
    list.doubleClickAt(10, y(id));
    list.doubleClickAt(10, y(id));
    EXPECT_EQ(text(id), "1");  // from the last back to the first
}

TEST_F(TreeListTest, OwnerMayEmptyTheListInsideANotice)
{
    int id = rowOf(ckText);
    // The owner may delete every row from within valueChanged; the list must then have no
    // selection left.
    onValueChanged = [this](int) { list.DeleteAllItems(); };
    list.clickAt(valueLeft() + 10, y(id));
    list.editor()->setText("new");
    EXPECT_TRUE(list.commitEditor());
    EXPECT_EQ(list.model().count(), 0);
    EXPECT_EQ(list.GetSelectedItem(), -1);
    // Rows deleted from inside validate, before the value is stored, must also leave the editor
    // closed.
    validator = [this](int) {
        list.DeleteAllItems();
        return true;
    };
    onValueChanged = nullptr;
    id = rowOf(ckText);
    list.clickAt(valueLeft() + 10, y(id));
    list.editor()->setText("gone");
    list.keyDown(Qt::Key_Return);
    EXPECT_EQ(list.model().count(), 0);
    EXPECT_FALSE(list.editorOpen());
}

TEST_F(TreeListTest, RealMouseAndKeyEventsReachTheList)
{
    int g = list.InsertItem("G", -1);
    int a = list.InsertChildItem(g, "A", ckText, -1);
    int b = list.InsertChildItem(g, "B", ckReadOnly, -1);
    list.displayRows();
    // Real Qt events sent through QTest reach the same handling as clickAt and keyDown.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(valueLeft() + 10, y(a)));
    ASSERT_TRUE(list.editorOpen());
    QTest::keyClicks(list.editor(), "typed");
    log.clear();
    QTest::keyClick(list.editor(), Qt::Key_Tab);  // the editor hands Tab to the list
    EXPECT_TRUE(has("validate 1 typed"));
    EXPECT_EQ(text(a), "typed");
    EXPECT_EQ(list.GetSelectedItem(), b);
    QTest::keyClick(&list, Qt::Key_Backtab, Qt::ShiftModifier);  // Shift+Tab goes up
    EXPECT_EQ(list.GetSelectedItem(), a);
}

// A lookup list inside a plain 300 by 300 parent. The fixture records every chosen index and
// counts the closings.
class LookupTest : public ::testing::Test, public LookupListOwner {
protected:
    void SetUp() override
    {
        owner.resize(300, 300);
        list = new LookupList(&owner);
        list->setOwner(this);
        // Three 16-pixel entries plus 2 pixels.
        list->setGeometry(10, 10, 100, 3 * 16 + 2);
        owner.show();
        list->show();
    }
    void lookupChosen(LookupList*, int index) override { chosen.push_back(index); }
    void lookupClosed(LookupList*) override { ++closed; }

    QWidget owner;
    LookupList* list = nullptr;
    std::vector<int> chosen;
    int closed = 0;
};

TEST_F(LookupTest, ReleaseChoosesAndCloses)
{
    list->Clear();
    for (const char* e : {"a", "b"}) list->addEntry(e);
    // y 45 lies below both entries, which end at 32, yet inside the list; the release picks the
    // last entry, 1.
    list->releaseAt(5, 45);  // below the last entry
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_GE(closed, 1);
    EXPECT_TRUE(list->isHidden());

    list->Clear();
    list->show();
    chosen.clear();
    list->releaseAt(5, 5);
    // With no entries, a release reports -1.
    EXPECT_EQ(chosen, std::vector<int>{-1});
}

TEST_F(LookupTest, KeysMoveTheHighlight)
{
    list->Clear();
    for (int i = 0; i < 6; ++i) list->addEntry("entry" + std::to_string(i));
    list->keyDown(Qt::Key_Down);
    EXPECT_EQ(list->highlighted(), 0);
    EXPECT_EQ(list->firstShown(), 0);
    // Up from the first entry stays on it.
    list->keyDown(Qt::Key_Up);
    EXPECT_EQ(list->highlighted(), 0);
    for (int i = 0; i < 3; ++i) list->keyDown(Qt::Key_Down);
    EXPECT_EQ(list->highlighted(), 3);
    EXPECT_EQ(list->firstShown(), 1);  // three rows shown
    list->keyDown(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{3});
    EXPECT_FALSE(list->isHidden());  // the owner closes it
    list->keyDown(Qt::Key_Escape);
    EXPECT_TRUE(list->isHidden());
    // Esc hides the list and clears the highlight.
    EXPECT_EQ(list->highlighted(), -1);
}

TEST_F(LookupTest, FitWidthNeverPassesTheOwner)
{
    list->Clear();
    list->addEntry(std::string(300, 'W'));
    list->fitWidth();
    // The 300-character entry is wider than the owner, so the list moves to x 0 and takes the
    // owner's full width.
    EXPECT_EQ(list->x(), 0);
    EXPECT_EQ(list->width(), owner.width());
}

}  // namespace

}  // namespace zv::properties::tamsin::test
