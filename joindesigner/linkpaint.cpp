#include "linkpaint.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace zv::joindesigner {

namespace {

void square(QPainter& painter, const QPoint& c) { painter.drawRect(QRect(c.x() - 2, c.y() - 2, 4, 4)); }

void arrow(QPainter& painter, int base, const QPoint& tip)
{
    const QPoint corners[3] = {{base, tip.y() - 4}, tip, {base, tip.y() + 4}};
    painter.drawPolygon(corners, 3);
}

}  // namespace

void paintLink(QPainter& painter, const LinkPath& path, int linkType, LinkStroke stroke)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int width = stroke == LinkStroke::HitTest ? 4 : stroke == LinkStroke::Selected ? 2 : 1;
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPoint line[4] = {path.s, path.b1, path.b2, path.e};
    painter.drawPolyline(line, 4);

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    switch (linkType) {
    case 0:
        square(painter, path.s);
        square(painter, path.e);
        break;
    case 1:
        square(painter, path.s);
        arrow(painter, path.arrowRight, path.e);
        break;
    case 2:
        arrow(painter, path.arrowLeft, path.s);
        square(painter, path.e);
        break;
    default: break;
    }
    painter.restore();
}

bool linkHit(const QSize& client, const LinkPath& path, int linkType, const QPoint& at)
{
    if (client.isEmpty() || !QRect(QPoint(0, 0), client).contains(at)) return false;
    QImage image(client, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintLink(painter, path, linkType, LinkStroke::HitTest);
    }
    return image.pixel(at) == qRgb(0, 0, 0);
}

}  // namespace zv::joindesigner
