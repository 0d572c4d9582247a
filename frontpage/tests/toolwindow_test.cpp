// The tool-window frame: adopting a pane, closing that only asks the owner.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

#include "toolwindow.h"

namespace zv::frontpage::test {
namespace {

struct Owner : IToolWindowOwner {
    int closes = 0;
    std::vector<bool> shows;
    void OnToolWindowClose(CToolWindow* frame) override
    {
        ++closes;
        frame->hide();
    }
    void OnToolWindowShow(CToolWindow*, bool shown) override { shows.push_back(shown); }
};

}  // namespace
TEST(ToolWindow, AdoptsItsContentAndOnlyHidesOnClose)
{
    Owner owner;
    CToolWindow frame("zv_pex_window", nullptr, &owner);
    frame.Create(nullptr);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(frame.isEnabled());
    EXPECT_FALSE(frame.Adopt(nullptr));
    EXPECT_EQ(frame.content(), nullptr);

    auto* pane = new QLabel("pane");
    ASSERT_TRUE(frame.Adopt(pane));
    EXPECT_EQ(pane->parentWidget(), &frame);
    frame.setEnabled(true);
    frame.show();
    frame.resize(300, 200);
    EXPECT_EQ(pane->geometry(), QRect(0, 0, 300, 200));
    frame.close();
    EXPECT_EQ(owner.closes, 1);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(owner.shows, (std::vector<bool>{true, false}));
    EXPECT_EQ(frame.content(), pane);  // still there, only hidden
}

}  // namespace zv::frontpage::test
