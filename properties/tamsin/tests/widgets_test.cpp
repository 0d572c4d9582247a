// Tab strip, header, info bar, splitter and the pane's own rules, offscreen.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

#include "properties/tamsin/exheaderctrl.h"
#include "properties/tamsin/extabctrl.h"
#include "properties/tamsin/hierviewctrl.h"
#include "properties/tamsin/splitterbar.h"
#include "properties/tamsin/tamsininfobar.h"

namespace zv::properties::tamsin::test {

namespace {

// Fixture that acts as the tab strip's owner. It logs each changing and changed notice, and it
// answers tabChanging with allow, so a test can veto a switch by clearing allow.
class TabsTest : public ::testing::Test, public TabStripOwner {
protected:
    bool tabChanging(ExTabCtrl*, int index) override
    {
        log.push_back("changing " + std::to_string(index));
        return allow;
    }
    void tabChanged(ExTabCtrl*, int index) override { log.push_back("changed " + std::to_string(index)); }

    std::vector<std::string> log;
    bool allow = true;
};

TEST_F(TabsTest, SelectionAsksTheOwner)
{
    ExTabCtrl tabs;
    tabs.setOwner(this);
    tabs.resize(300, 21);
    for (const char* t : {"Format", "Data", "Events"}) tabs.AddTab(t);
    tabs.SelectTab(1);
    EXPECT_EQ(log, (std::vector<std::string>{"changing 1", "changed 1"}));
    log.clear();
    // Selecting the tab that is already selected asks the owner nothing at all.
    tabs.SelectTab(1);
    EXPECT_TRUE(log.empty());
    allow = false;
    // With the owner refusing, only the changing call is made and the selection stays at 1.
    tabs.SelectTab(2);
    EXPECT_EQ(log, (std::vector<std::string>{"changing 2"}));
    EXPECT_EQ(tabs.GetSelectedTab(), 1);

    // A click on the first tab selects it.
    allow = true;
    log.clear();
    // Point (5, 10) falls in the first tab. Since allow is true again, the owner is asked first
    // and the log ends with the changed notice.
    tabs.pressAt(5, 10);
    EXPECT_EQ(tabs.GetSelectedTab(), 0);
    EXPECT_EQ(log.back(), "changed 0");
}

TEST_F(TabsTest, ArrowsWhenTheTabsDoNotFit)
{
    ExTabCtrl tabs;
    tabs.resize(1000, 21);
    tabs.show();
    for (const char* t : {"Format", "Data", "Events"}) tabs.AddTab(t);
    // The sum of the tab widths is the width that shows all three tabs without arrows. One pixel
    // less forces the arrows to appear.
    int total = 0;
    for (int w : tabs.tabWidths()) total += w;
    EXPECT_FALSE(tabs.arrowsShown());

    tabs.resize(total - 1, 21);
    // The resize has to be handled before the arrows are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tabs.arrowsShown());
    EXPECT_EQ(tabs.firstShown(), 0);
    // The right arrow scrolls one tab, the left one back.
    tabs.pressAt(tabs.width() - 5, 10);
    EXPECT_EQ(tabs.firstShown(), 1);
    tabs.pressAt(tabs.width() - 20, 10);
    EXPECT_EQ(tabs.firstShown(), 0);
    // Hovering the left arrow at width - 20 makes hotArrow 1. Moving over the tabs clears it to 0.
    tabs.mouseMoveAt(tabs.width() - 20, 10);
    EXPECT_EQ(tabs.hotArrow(), 1);
    tabs.mouseMoveAt(5, 10);
    EXPECT_EQ(tabs.hotArrow(), 0);

    // A tab added while the arrows are shown is scrolled to, so it becomes the first one shown.
    int index = tabs.AddTab("More");
    EXPECT_EQ(tabs.firstShown(), index);

    // Once every tab fits again, the arrows go and the scroll position returns to 0.
    tabs.resize(2000, 21);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tabs.arrowsShown());
    EXPECT_EQ(tabs.firstShown(), 0);
}

// Two 50% items on a 202-pixel header. Each item gets 99 pixels at y 1 with height 18, and a
// divider follows each one: item 0 spans 1..99 with its divider at 100, item 1 spans 102..200 with
// its divider at 201.
TEST(TamsinHeader, ItemsByPercent)
{
    ExHeaderCtrl header;
    EXPECT_EQ(header.addItem("Property", 50, -1), 0);
    header.addItem("Value", 50, -1);
    header.resize(202, 20);
    header.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(header.item(0)->geometry(), QRect(1, 1, 99, 18));
    EXPECT_EQ(header.item(1)->geometry(), QRect(102, 1, 99, 18));
    EXPECT_EQ(header.divider(0)->x(), 100);
    EXPECT_EQ(header.divider(1)->x(), 201);
    EXPECT_EQ(header.caption(1), "Value");
}

// The text starts at x 2. Only an icon that is both set and shown moves it, to 24. Showing the
// icon before one is set leaves the text at 2.
TEST(TamsinInfoBar, TextMovesOnlyForAShownIcon)
{
    TamsinInfoBar bar;
    bar.SetText("Page: index");
    bar.ShowIcon(true);
    EXPECT_EQ(bar.textX(), 2);
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    bar.SetIcon(QIcon(pm));
    EXPECT_EQ(bar.textX(), 24);
    bar.ShowIcon(false);
    EXPECT_EQ(bar.textX(), 2);
    // Clear empties the bar's text.
    bar.Clear();
    EXPECT_EQ(bar.text(), "");
}

// Owner that records every global drop point the splitter reports.
struct Drops : SplitterOwner {
    void splitterMoved(SplitterBar*, QPoint global) override { points.push_back(global); }
    std::vector<QPoint> points;
};

TEST(TamsinSplitter, DropTellsTheOwnerOnlyWhenItMoved)
{
    QWidget parent;
    parent.resize(200, 200);
    auto* bar = new SplitterBar(&parent);
    bar->SetVertical(false);
    bar->setGeometry(0, 100, 200, 4);
    Drops drops;
    bar->setOwner(&drops);
    parent.show();
    const QPoint top = bar->mapToGlobal(QPoint(0, 0));

    // A release at the press point on a horizontal bar is no move, so the owner hears nothing.
    bar->pressAt(top);
    bar->releaseAt(top);
    EXPECT_TRUE(drops.points.empty());

    // The bar compares the release's y with its own top. A release 2 pixels below the top
    // therefore counts as a move even without a drag, and the owner gets the release point.
    bar->pressAt(top + QPoint(10, 2));
    EXPECT_TRUE(bar->dragging());
    bar->releaseAt(top + QPoint(10, 2));
    ASSERT_EQ(drops.points.size(), 1u);
    EXPECT_EQ(drops.points[0], top + QPoint(10, 2));

    // A vertical bar goes by x.
    bar->SetVertical(true);
    // For a vertical bar a 3-pixel change in y alone is no move, so the count stays at 1.
    bar->pressAt(top + QPoint(0, 3));
    bar->releaseAt(top + QPoint(0, 3));
    EXPECT_EQ(drops.points.size(), 1u);
}

// With the header hidden, the 300-pixel pane stacks the list (264), a 4-pixel splitter and a
// 32-pixel help host: 264 + 4 + 32 = 300.
TEST(TamsinPane, LayoutAndSplitterLimits)
{
    HierViewCtrl pane(nullptr, HierViewCtrl::Help::Blank);
    pane.AddColumn("Property", 50, -1);
    pane.AddColumn("Value", 50, -1);
    pane.resize(300, 300);
    pane.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.list()->geometry(), QRect(0, 0, 300, 300 - 36));
    EXPECT_EQ(pane.splitter()->geometry(), QRect(0, 264, 300, 4));
    EXPECT_EQ(pane.helpHost()->geometry(), QRect(0, 268, 300, 32));
    EXPECT_EQ(pane.list()->objectName(), "ExHList");

    // Pressed 2 pixels below its top and released there: the bar moves down by 2.
    SplitterBar* bar = pane.splitter();
    const QPoint press = bar->mapToGlobal(QPoint(5, 2));
    bar->pressAt(press);
    bar->releaseAt(press);
    // The bar moves from 264 to 266, the list grows to 266 and the help shrinks to 30.
    EXPECT_EQ(bar->y(), 266);
    EXPECT_EQ(pane.helpHeight(), 30);
    EXPECT_EQ(pane.list()->height(), 266);

    // Far up: the list keeps 22 pixels; far down: the help pane keeps 22.
    bar->pressAt(bar->mapToGlobal(QPoint(5, 0)));
    bar->dragTo(pane.mapToGlobal(QPoint(5, -50)));
    bar->releaseAt(pane.mapToGlobal(QPoint(5, -50)));
    EXPECT_EQ(pane.list()->height(), 22);
    bar->pressAt(bar->mapToGlobal(QPoint(5, 0)));
    bar->dragTo(pane.mapToGlobal(QPoint(5, 1000)));
    bar->releaseAt(pane.mapToGlobal(QPoint(5, 1000)));
    EXPECT_EQ(pane.helpHeight(), 22);
    // The help host still ends on the pane's last row, y 299.
    EXPECT_EQ(pane.helpHost()->geometry().bottom(), 299);

    // The header is there but takes no room until shown.
    EXPECT_EQ(pane.header()->height(), 0);
    pane.setShowHeader(true);
    // Once shown, the header pushes the list down by its 20 pixels.
    EXPECT_EQ(pane.list()->y(), 20);
}

// Owner that logs both selection notices. In the test below only selChanged arrives.
struct SelectionOwner : TreeListOwner {
    void selChanging(ExTreeListCtrl*, int id) override { log.push_back("selChanging " + std::to_string(id)); }
    void selChanged(ExTreeListCtrl*, int id) override { log.push_back("selChanged " + std::to_string(id)); }
    std::vector<std::string> log;
};

TEST(TamsinPane, ForwardsSelectionWithHelp)
{
    HierViewCtrl pane(nullptr, HierViewCtrl::Help::Blank);
    SelectionOwner owner;
    pane.setOwner(&owner);
    pane.AddColumn("Property", 50, -1);
    pane.AddColumn("Value", 50, -1);
    pane.resize(300, 300);
    pane.show();
    int a = pane.InsertItem("A", -1);
    int b = pane.InsertItem("B", -1);
    pane.SetItemHelp(a, "<b>A</b> help");
    pane.list()->displayRows();
    // y 8 lands on the first row and y 24 on the second, as the logged ids 0 and 1 show.
    pane.list()->clickAt(5, 8);
    EXPECT_EQ(pane.helpText(), "<b>A</b> help");
    pane.list()->clickAt(5, 24);
    EXPECT_EQ(pane.helpText(), "");  // a row without help empties the page
    // These clicks bring no selChanging calls to the owner.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"selChanged 0", "selChanged 1"}));
    // DeleteAllItems empties the help page, even text that was set directly.
    pane.SetHelpText("x");
    pane.DeleteAllItems();
    EXPECT_EQ(pane.helpText(), "");
    (void)b;
    // owner is declared after pane and is destroyed first, so it is detached before that happens.
    pane.setOwner(nullptr);
}

}  // namespace

}  // namespace zv::properties::tamsin::test
