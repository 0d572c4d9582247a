#include "properties/tamsin/exheaderctrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "properties/tamsin/rules.h"
#include "paintutil.h"

namespace zv::properties::tamsin {

namespace {

// Lines of c1 along the top and left, c2 along the right and bottom of the rectangle.
}  // namespace

class ExHeaderCtrl::Item : public QWidget {
public:
    Item(QWidget* parent, const std::string& caption) : QWidget(parent), caption_(caption) {}
    std::string caption_ = "Default item";
    QPixmap icon_;
    bool pressed_ = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int W = width(), H = height();
        p.fillRect(QRect(QPoint(1, 1), QPoint(W - 2, H - 2)), palette().color(QPalette::Button));
        if (!icon_.isNull()) p.drawPixmap(2, H / 2 - 8, 16, 16, icon_);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(QRect(20, 0, std::max(0, W - 20), H), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QString::fromStdString(caption_));
        if (pressed_) edge(p, 1, 1, W - 2, H - 2, palette().color(QPalette::Dark), palette().color(QPalette::Light));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        pressed_ = false;
        update();
    }
};

class ExHeaderCtrl::Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        edge(p, 0, 2, 2, height() - 4, palette().color(QPalette::Dark), palette().color(QPalette::Light));
    }
};

ExHeaderCtrl::ExHeaderCtrl(QWidget* parent) : QWidget(parent) {}

int ExHeaderCtrl::addItem(const std::string& caption, int percent, int image)
{
    auto* item = new Item(this, caption);
    if (image >= 0 && image < static_cast<int>(images_.size())) item->icon_ = images_[image];
    item->show();
    items_.push_back(item);
    auto* divider = new Divider(this);
    divider->show();
    dividers_.push_back(divider);
    percents_.push_back(percent);
    layoutItems();
    return static_cast<int>(items_.size()) - 1;
}

QWidget* ExHeaderCtrl::item(int index) const { return index >= 0 && index < count() ? items_[index] : nullptr; }

QWidget* ExHeaderCtrl::divider(int index) const { return index >= 0 && index < count() ? dividers_[index] : nullptr; }

std::string ExHeaderCtrl::caption(int index) const
{
    return index >= 0 && index < count() ? items_[index]->caption_ : "";
}

bool ExHeaderCtrl::pressed(int index) const { return index >= 0 && index < count() && items_[index]->pressed_; }

void ExHeaderCtrl::layoutItems()
{
    const int H = height();
    std::vector<rules::HeaderSlot> places = rules::headerLayout(percents_, width());
    for (size_t i = 0; i < places.size(); ++i) {
        items_[i]->setGeometry(places[i].x, 1, std::max(0, places[i].width), std::max(0, H - 2));
        dividers_[i]->setGeometry(places[i].dividerX, 1, 2, std::max(0, H - 2));
    }
}

void ExHeaderCtrl::resizeEvent(QResizeEvent*) { layoutItems(); }

void ExHeaderCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    edge(p, 0, 0, width(), height(), palette().color(QPalette::Light), palette().color(QPalette::Dark));
}

}  // namespace zv::properties::tamsin
