#pragma once
// The container's window: the tab strip across the top and, below it, either
// the empty-view text or the view of the selected tab, filling the area left.

#include <QWidget>

class QLabel;
class QTabBar;

namespace zv::codecontainer {

class ContainerWidget : public QWidget {
    Q_OBJECT
public:
    explicit ContainerWidget(QWidget* parent);

    QTabBar* tabs() const { return tabs_; }
    QLabel* emptyText() const { return empty_; }
    // The area below the tab strip.
    QRect area() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* tabs_;
    QLabel* empty_;
    int stripHeight_;
};

}  // namespace zv::codecontainer
