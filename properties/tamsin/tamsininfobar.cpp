/*
 * Paints a pane's caption strip: a dark fill, then an optional 16 by 16 icon at (2, 1), then the
 * stored text in the bold application font, cut short on the right to fit. Each setter stores its
 * value and calls update(), so the change shows at the next paint. textX gives the text start to
 * both painting and callers.
 */
#include "properties/tamsin/tamsininfobar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace zv::properties::tamsin {

TamsinInfoBar::TamsinInfoBar(QWidget* parent) : QWidget(parent)
{
    bold_ = QApplication::font();
    bold_.setWeight(QFont::Bold);
}

void TamsinInfoBar::SetText(const std::string& text)
{
    text_ = text;
    // The painted caption, for screen readers and for whoever looks the pane up by what it shows.
    setAccessibleName(QString::fromStdString(text));
    update();
}

void TamsinInfoBar::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    update();
}

void TamsinInfoBar::Clear()
{
    text_.clear();
    setAccessibleName(QString());
    icon_ = QIcon();
    update();
}

// A shown, non-null icon spans 2 to 18, so the text starts at 2 + 22 = 24 and leaves a gap of 6;
// otherwise it starts at the 2-pixel margin.
int TamsinInfoBar::textX() const { return showIcon_ && !icon_.isNull() ? 2 + 22 : 2; }

void TamsinInfoBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));  // the application-workspace colour
    p.setFont(bold_);
    p.setPen(palette().color(QPalette::BrightText));
    if (showIcon_ && !icon_.isNull()) icon_.paint(&p, QRect(2, 1, 16, 16));
    const int x = textX();
    const QRect r(x, 0, std::max(0, width() - x), height());
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(bold_).elidedText(QString::fromStdString(text_), Qt::ElideRight, r.width()));
}

}  // namespace zv::properties::tamsin
