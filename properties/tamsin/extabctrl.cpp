#include "properties/tamsin/extabctrl.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <numeric>

#include "properties/tamsin/rules.h"
#include "paintutil.h"

namespace zv::properties::tamsin {

namespace {

constexpr int kNewTabWidth = 38;

}  // namespace

ExTabCtrl::ExTabCtrl(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    font_ = QApplication::font();
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &ExTabCtrl::hotTimeout);
}

void ExTabCtrl::measure()
{
    QFontMetrics fm(font_);
    widths_.resize(tabs_.size(), kNewTabWidth);
    for (size_t i = 0; i < tabs_.size(); ++i)
        widths_[i] = fm.horizontalAdvance(QString::fromStdString(tabs_[i].text)) + 10;
}

int ExTabCtrl::AddTab(const std::string& text)
{
    tabs_.push_back({text, false});
    widths_.push_back(kNewTabWidth);
    measure();
    sizeLogic();
    const int index = count() - 1;
    if (arrows_) first_ = index;
    updateGeometry();
    update();
    return index;
}

QSize ExTabCtrl::sizeHint() const
{
    // The tabs start 3 pixels in; as many again after the last one.
    return {std::accumulate(widths_.begin(), widths_.end(), 6), 21};
}

void ExTabCtrl::SelectTab(int index)
{
    if (index == selected_ || index < -1 || index >= count()) return;
    const bool allowed = owner_ ? owner_->tabChanging(this, index) : true;
    if (allowed) {
        if (selected_ >= 0 && selected_ < count()) tabs_[selected_].selected = false;
        selected_ = index;
        if (index >= 0) tabs_[index].selected = true;
        update();
        if (owner_) owner_->tabChanged(this, index);
    }
    update();
}

void ExTabCtrl::sizeLogic()
{
    const bool needed = rules::tabArrowsNeeded(widths_, width());
    if (needed != arrows_) {
        first_ = 0;
        arrows_ = needed;
        update();
    }
}

void ExTabCtrl::resizeEvent(QResizeEvent*)
{
    measure();
    sizeLogic();
}

bool ExTabCtrl::inArrowZone(int x, int y) const
{
    if (!arrows_) return false;
    const int W = width(), top = (height() - 14) / 2;
    return x >= W - 28 && x < W - 2 && y >= top && y < top + 14;
}

void ExTabCtrl::pressAt(int x, int y)
{
    if (!rect().contains(x, y)) return;
    if (inArrowZone(x, y)) {
        const int zoneLeft = width() - 28;
        if (x < zoneLeft + 14) {
            if (first_ > 0) --first_;
        } else {
            const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
            if (first_ < count() - 1 && total > width() - 28) ++first_;
        }
        update();
        return;
    }
    const int hit = rules::tabAt(widths_, first_, x);
    if (hit >= 0 && hit != selected_) SelectTab(hit);
}

void ExTabCtrl::mouseMoveAt(int x, int y)
{
    if (inArrowZone(x, y)) {
        const int hot = x < width() - 28 + 14 ? 1 : 2;
        if (hot != hot_) {
            hot_ = hot;
            update();
            timer_->start();
        }
    } else if (hot_ != 0) {
        hot_ = 0;
        update();
    }
}

void ExTabCtrl::hotTimeout()
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!inArrowZone(p.x(), p.y())) {
        timer_->stop();
        hot_ = 0;
        update();
    }
}

void ExTabCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) pressAt(e->position().toPoint().x(), e->position().toPoint().y());
}

void ExTabCtrl::mouseMoveEvent(QMouseEvent* e)
{
    mouseMoveAt(e->position().toPoint().x(), e->position().toPoint().y());
}

void ExTabCtrl::paintEvent(QPaintEvent*)
{
    measure();
    QPainter p(this);
    p.setFont(font_);
    const QPalette& pal = palette();
    const QColor workspace = pal.color(QPalette::Dark);  // the application-workspace colour
    const QColor face = pal.color(QPalette::Button);
    const int W = width(), H = height();
    p.fillRect(rect(), workspace);
    edge(p, 0, 0, W, H - 2, pal.color(QPalette::Shadow), pal.color(QPalette::Light));
    p.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, H - 4)), workspace);

    int x = 3;
    for (int i = first_; i < count(); ++i) {
        const int w = widths_[i];
        const QString text = QString::fromStdString(tabs_[i].text);
        const QRect r(x, 0, w, H);
        if (tabs_[i].selected) {
            edge(p, x - 1, 2, w + 1, H - 2, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
            p.fillRect(QRect(QPoint(x, 3), QPoint(x + w - 2, H - 1)), face);
            p.setPen(pal.color(QPalette::ButtonText));
        } else {
            p.setPen(pal.color(QPalette::HighlightedText));
            p.drawLine(x + w, 5, x + w, H - 5);
        }
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QFontMetrics(font_).elidedText(text, Qt::ElideRight, w));
        x += w;
    }
    p.fillRect(0, H - 2, W, 2, face);

    if (arrows_) {
        p.fillRect(QRect(QPoint(W - 30, 0), QPoint(W - 1, H - 4)), workspace);
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(W - 30, H - 3, W - 1, H - 3);
        const QRect left(QPoint(W - 28, H / 2 - 8), QPoint(W - 15, H / 2 + 5));
        const QRect right(QPoint(W - 14, H / 2 - 8), QPoint(W - 1, H / 2 + 5));
        if (hot_ == 1)
            edge(p, left.x(), left.y(), left.width(), left.height(), pal.color(QPalette::Light),
                 pal.color(QPalette::Shadow));
        if (hot_ == 2)
            edge(p, right.x(), right.y(), right.width(), right.height(), pal.color(QPalette::Light),
                 pal.color(QPalette::Shadow));
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawPolygon(QPolygon({QPoint(W - 24, H / 2 - 2), QPoint(W - 20, H / 2 - 6), QPoint(W - 20, H / 2 + 2)}));
        p.drawPolygon(QPolygon({QPoint(W - 6, H / 2 - 2), QPoint(W - 10, H / 2 - 6), QPoint(W - 10, H / 2 + 2)}));
    }
}

}  // namespace zv::properties::tamsin
