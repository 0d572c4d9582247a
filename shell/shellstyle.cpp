/*
 * Proxies the application's style over Fusion and changes three things: the gap between docked
 * panes, how that gap is painted, and the height of toolbar buttons. Every other metric, primitive
 * and size goes to Fusion unchanged. installShellStyle builds the proxy over a new Fusion style
 * and hands it to QApplication. Qt gives the proxy ownership of the Fusion style and the
 * application ownership of the proxy.
 */
#include "shellstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

namespace zv::shell {

int ZVShellStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Only the dock separator's thickness is changed, and it is the same 4 pixels for separators
    // running either way.
    if (metric == PM_DockWidgetSeparatorExtent) return kSplitterThickness;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ZVShellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    // Only the dock resize handle is painted here; every other primitive is Fusion's.
    if (element != PE_IndicatorDockWidgetResizeHandle) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The whole separator is first filled with the button face, so the edge lines below only add
    // to it.
    const QRect r = option->rect;
    const QPalette& pal = option->palette;
    painter->fillRect(r, pal.button());
    // A separator between panes stacked one above the other runs across; its
    // edge lies along the lower side (along the right side for one that runs down).
    const bool across = option->state & State_Horizontal;
    // Two one-pixel lines need at least 2 pixels. For a 4-pixel bar starting at y = 100, bottom()
    // is 103, so the dark line lands on 102 and the light one on 103.
    if (across && r.height() >= 2) {
        painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), pal.dark());
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.light());
    } else if (!across && r.width() >= 2) {
        painter->fillRect(QRect(r.right() - 1, r.top(), 1, r.height()), pal.dark());
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.light());
    }
}

QSize ZVShellStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Only tool buttons whose parent is a toolbar change size; tool buttons elsewhere keep
    // Fusion's size.
    if (type == CT_ToolButton && widget && qobject_cast<const QToolBar*>(widget->parentWidget())) {
        // If the option is not a tool button option, the cast gives null and Fusion's size stands.
        // Otherwise only the height changes: a 16-pixel icon gives 21.
        if (const auto* tb = qstyleoption_cast<const QStyleOptionToolButton*>(option))
            s.setHeight(tb->iconSize.height() + kToolButtonExtra);
    }
    return s;
}

void installShellStyle() { QApplication::setStyle(new ZVShellStyle(QStyleFactory::create(QStringLiteral("Fusion")))); }

}  // namespace zv::shell
