// The item window's and the tab strip's rules without a screen.

#include <gtest/gtest.h>

#include "itemlayout.h"
#include "toolboxtabs.h"

namespace zv::toolbox::test {

namespace {

// 16-pixel icons: grid cells of 24x24, list rows 24 high.
ItemLayout layoutOf(int width, int height, bool list, int count)
{
    ItemLayout l;
    l.setIconSize(16, 16);
    l.setClient(QRect(0, 0, width, height));
    l.setListLayout(list);
    l.setCount(count);
    l.updateScroll();
    return l;
}

TEST(ItemLayout, GeometryOfBothLayouts)
{
    struct Case {
        int width, height;
        bool list;
        int count;
        int columns, capacity, last;
        bool scrollBar;
    } cases[] = {
        {100, 100, false, 20, 4, 16, 15, true},  // 96/24 columns, ceil(96/24) rows
        {100, 100, false, 10, 4, 10, 9, false},
        {10, 100, false, 3, 1, 3, 2, false},  // narrower than a cell: still one column
        {100, 100, true, 20, 1, 4, 3, true},
        {100, 90, true, 4, 1, 4, 3, true},  // the fourth row reaches below the bottom
        {100, 100, true, 4, 1, 4, 3, false},
        {100, 100, true, 3, 1, 3, 2, false},
        {100, 100, true, 0, 1, 0, -1, false},
    };
    for (const Case& c : cases) {
        ItemLayout l = layoutOf(c.width, c.height, c.list, c.count);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.list ? " list " : " grid ") << c.count);
        EXPECT_EQ(l.columns(), c.columns);
        EXPECT_EQ(l.capacity(), c.capacity);
        EXPECT_EQ(l.last(), c.last);
        EXPECT_EQ(l.scrollBarShown(), c.scrollBar);
    }
    ItemLayout grid = layoutOf(100, 100, false, 20);
    EXPECT_EQ(grid.itemRect(0), QRect(2, 2, 24, 24));
    EXPECT_EQ(grid.itemRect(5), QRect(26, 26, 24, 24));
    EXPECT_EQ(grid.hitTest(QPoint(30, 30)), 5);
    EXPECT_EQ(grid.hitTest(QPoint(1, 1)), -1);
    EXPECT_EQ(grid.itemRect(-1), QRect());
}

TEST(ItemLayout, ThumbPositionShowsItemsFromThere)
{
    for (bool list : {true, false}) {
        ItemLayout l = layoutOf(100, 100, list, 40);
        EXPECT_TRUE(l.scroll(ItemLayout::Thumb, 7));
        EXPECT_EQ(l.first(), 7);
        EXPECT_EQ(l.hitTest(QPoint(5, 5)), 7);
        EXPECT_TRUE(l.scroll(ItemLayout::LineUp));
        EXPECT_EQ(l.first(), 7 - l.columns());
        EXPECT_TRUE(l.scroll(ItemLayout::Thumb, 99));
        EXPECT_EQ(l.first(), 39) << "limited to the last item";
        EXPECT_FALSE(l.scroll(ItemLayout::Other));
    }
}

TEST(ItemLayout, MouseTurnsIntoRunsAndDrags)
{
    const QPoint item0(10, 10), item1(10, 34), nowhere(10, 95);
    struct Case {
        const char* name;
        bool drag;
        std::vector<std::pair<char, QPoint>> events;  // p press, m move, r release
        ItemLayout::Action last;
    } cases[] = {
        {"click", true, {{'p', item0}, {'r', item0}}, ItemLayout::Action::Run},
        {"release on another item", true, {{'p', item0}, {'r', item1}}, ItemLayout::Action::None},
        {"moving off starts a drag", true, {{'p', item0}, {'m', item1}}, ItemLayout::Action::Drag},
        {"moving off without dragging", false, {{'p', item0}, {'m', nowhere}}, ItemLayout::Action::None},
        {"released elsewhere without dragging",
         false,
         {{'p', item0}, {'m', nowhere}, {'r', nowhere}},
         ItemLayout::Action::None},
        // A press beside every item forgets the earlier pressed item.
        {"press outside, move over an item",
         true,
         {{'p', item0}, {'r', item0}, {'p', nowhere}, {'m', item1}},
         ItemLayout::Action::None},
        {"press outside, release over the earlier item",
         true,
         {{'p', item0}, {'r', item0}, {'p', nowhere}, {'r', item0}},
         ItemLayout::Action::None},
    };
    for (const Case& c : cases) {
        ItemLayout l = layoutOf(100, 100, true, 3);
        l.setDragEnabled(c.drag);
        ItemLayout::Action a = ItemLayout::Action::None;
        for (const auto& [kind, at] : c.events)
            a = kind == 'p' ? l.press(at) : kind == 'm' ? l.move(at) : l.release(at);
        EXPECT_EQ(a, c.last) << c.name;
    }
    ItemLayout hover = layoutOf(100, 100, true, 3);
    hover.move(item1);
    EXPECT_TRUE(hover.tracking());
    EXPECT_EQ(hover.hot(), 1);
    hover.move(nowhere);
    EXPECT_FALSE(hover.tracking());
    EXPECT_EQ(hover.hot(), -1);
    ItemLayout empty = layoutOf(100, 100, true, 0);
    EXPECT_EQ(empty.press(item0), ItemLayout::Action::None);
    EXPECT_FALSE(empty.buttonDown()) << "an empty sheet ignores the mouse";
    ItemLayout noClick = layoutOf(100, 100, true, 3);
    noClick.setClickEnabled(false);
    noClick.press(item0);
    EXPECT_EQ(noClick.release(item0), ItemLayout::Action::None);
}

TEST(ToolBoxTabs, SelectionMessages)
{
    ToolBoxTabsModel tabs;
    std::vector<int> sent;
    tabs.onSelected = [&](int i) { sent.push_back(i); };
    tabs.addTab(QStringLiteral("Forms"));
    tabs.addTab(QStringLiteral("HTML"));
    EXPECT_EQ(tabs.hitTest(QPoint(3, 3)), -1) << "nothing is hit before the first paint";
    tabs.select(0);
    tabs.select(0);
    tabs.select(1);
    EXPECT_EQ(sent, (std::vector<int>{0, 1})) << "selecting the selected tab sends nothing";
    tabs.setRect(0, QRect(2, 2, 30, 18));
    EXPECT_EQ(tabs.hitTest(QPoint(10, 10)), 0);
    tabs.removeAll();
    EXPECT_EQ(tabs.selectedIndex(), -1);
    tabs.addTab(QStringLiteral("Forms"));
    tabs.select(0);
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 0})) << "after remove all, tab 0 is selected anew";
}

}  // namespace

}  // namespace zv::toolbox::test
