#include "properties/tamsin/buttonpictures.h"

#include <QPolygon>

namespace zv::properties::tamsin {

void drawButtonPicture(QPainter& p, ButtonPicture picture, int x, int y, const QPalette& palette)
{
    p.save();
    const QColor ink = palette.color(QPalette::ButtonText);
    switch (picture) {
    case ButtonPicture::Arrow: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPolygon tri;
        tri << QPoint(x + 2, y + 6) << QPoint(x + 9, y + 6) << QPoint(x + 5, y + 10);
        p.drawPolygon(tri);
        break;
    }
    case ButtonPicture::Ellipsis:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int i = 0; i < 3; ++i) p.drawRect(x + 1 + 3 * i, y + 9, 1, 1);
        break;
    case ButtonPicture::Unticked:
    case ButtonPicture::Ticked:
        p.setPen(palette.color(QPalette::Dark));
        p.setBrush(palette.color(QPalette::Base));
        p.drawRect(x + 2, y + 1, 12, 12);
        if (picture == ButtonPicture::Ticked) {
            p.setPen(QPen(palette.color(QPalette::Text), 2));
            p.drawPolyline(QPolygon({QPoint(x + 5, y + 7), QPoint(x + 7, y + 10), QPoint(x + 12, y + 4)}));
        }
        break;
    case ButtonPicture::Cross:
        p.setPen(QPen(ink, 1.5));
        p.drawLine(x + 2, y + 5, x + 8, y + 11);
        p.drawLine(x + 8, y + 5, x + 2, y + 11);
        break;
    }
    p.restore();
}

}  // namespace zv::properties::tamsin
