#pragma once
// The rules of the toolbox's item window, without a screen: the grid and list
// geometry, the scroll position, the hit test and the hover and press states
// that turn mouse input into a run or a drag of an item.

#include <QRect>

namespace zv::toolbox {

class ItemLayout {
public:
    // The small-icon size of the platform.
    void setIconSize(int w, int h)
    {
        iconW_ = w;
        iconH_ = h;
    }
    void setClient(const QRect& client) { client_ = client; }
    void setListLayout(bool on) { list_ = on; }
    bool listLayout() const { return list_; }
    void setCount(int count) { count_ = count; }
    int count() const { return count_; }

    int rowHeight() const { return list_ ? iconW_ + 8 : iconH_ + 8; }
    int cellWidth() const { return iconW_ + 8; }
    int columns() const;
    int rowsShown() const;
    int capacity() const;
    QRect itemRect(int i) const;  // empty for -1
    // The first item shown from first to last whose rectangle holds p; -1 for none.
    int hitTest(const QPoint& p) const;

    int first() const { return first_; }
    int last() const { return last_; }
    bool scrollBarShown() const { return scrollBar_; }
    // After an add, a layout change or a resize: shows or hides the scroll bar and recomputes last.
    void updateScroll();
    // Scrolling: codes as the scroll bar's; answers whether first changed.
    enum ScrollCode { LineUp, LineDown, PageUp, PageDown, Thumb, Other };
    bool scroll(ScrollCode code, int thumbPosition = 0);
    // Back to the empty state of a clear.
    void reset();

    // Mouse: what an event asks the window to do.
    enum class Action { None, Run, Drag };
    Action press(const QPoint& p);
    Action move(const QPoint& p);
    Action release(const QPoint& p);
    void setClickEnabled(bool on) { click_ = on; }
    void setDragEnabled(bool on) { drag_ = on; }
    bool clickEnabled() const { return click_; }
    bool dragEnabled() const { return drag_; }
    int pressed() const { return pressed_; }
    int hot() const { return hot_; }
    bool tracking() const { return tracking_; }
    bool buttonDown() const { return down_; }

private:
    int computeLast() const;

    int iconW_ = 16, iconH_ = 16;
    QRect client_;
    bool list_ = true;
    int count_ = 0;
    int first_ = 0;
    int last_ = -1;
    bool scrollBar_ = false;
    int pressed_ = 0;
    bool tracking_ = false;
    int hot_ = -1;
    bool down_ = false;
    bool click_ = true;
    bool drag_ = true;
};

}  // namespace zv::toolbox
