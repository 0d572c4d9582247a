#pragma once
// tamsin::ExTabCtrl: the strip of tabs at the top of the properties window,
// with scroll arrows when the tabs do not fit. The owner may veto a change.

#include <QFont>
#include <QWidget>
#include <string>
#include <vector>

#include "properties/tamsin/notices.h"

class QTimer;

namespace zv::properties::tamsin {

class ExTabCtrl : public QWidget {
    Q_OBJECT
public:
    explicit ExTabCtrl(QWidget* parent = nullptr);

    void setOwner(TabStripOwner* owner) { owner_ = owner; }
    int AddTab(const std::string& text);
    // Asks the owner (tabChanging), then selects and tells (tabChanged); -1 selects none.
    void SelectTab(int index);
    int GetSelectedTab() const { return selected_; }

    int count() const { return static_cast<int>(tabs_.size()); }
    const std::vector<int>& tabWidths() const { return widths_; }
    int firstShown() const { return first_; }
    bool arrowsShown() const { return arrows_; }
    int hotArrow() const { return hot_; }  // 0 none, 1 left, 2 right

    // Wide enough for every tab without the scroll arrows.
    QSize sizeHint() const override;

    // Input entry points (client coordinates).
    void pressAt(int x, int y);
    void mouseMoveAt(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool inArrowZone(int x, int y) const;
    void measure();
    void sizeLogic();
    void hotTimeout();

    struct Tab {
        std::string text;
        bool selected = false;
    };
    std::vector<Tab> tabs_;
    std::vector<int> widths_;
    TabStripOwner* owner_ = nullptr;
    int selected_ = -1;
    int first_ = 0;
    bool arrows_ = false;
    int hot_ = 0;
    QFont font_;
    QTimer* timer_ = nullptr;
};

}  // namespace zv::properties::tamsin
