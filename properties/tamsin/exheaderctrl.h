#pragma once
// tamsin::ExHeaderCtrl: the column header of a HierViewCtrl, caption items and
// dividers laid out by width percents. It sends nothing to its parent.

#include <QPixmap>
#include <QWidget>
#include <string>
#include <vector>

namespace zv::properties::tamsin {

class ExHeaderCtrl : public QWidget {
    Q_OBJECT
public:
    explicit ExHeaderCtrl(QWidget* parent = nullptr);

    // The 16 by 16 icons items may copy.
    void setImages(const std::vector<QPixmap>& images) { images_ = images; }
    // A visible item with its caption (image -1: no icon) and the divider after it.
    int addItem(const std::string& caption, int percent, int image);

    int count() const { return static_cast<int>(items_.size()); }
    QWidget* item(int index) const;
    QWidget* divider(int index) const;
    std::string caption(int index) const;
    bool pressed(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Item;
    class Divider;
    void layoutItems();

    std::vector<Item*> items_;
    std::vector<Divider*> dividers_;
    std::vector<int> percents_;
    std::vector<QPixmap> images_;
};

}  // namespace zv::properties::tamsin
