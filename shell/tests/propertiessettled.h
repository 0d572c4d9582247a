#pragma once
// What the shown tests of the frame read of the Properties window.

#include <QTimer>
#include <QWidget>

namespace zv::shell::test {

// The Properties window shows the last of a series of choices once the series is over: true once no choice
// waits there to be shown.
inline bool propertiesSettled(const QWidget* frame)
{
    const QWidget* view = frame->findChild<QWidget*>(QStringLiteral("propertiesView"));
    if (!view) return false;
    for (const QTimer* t : view->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->isActive()) return false;
    return true;
}

}  // namespace zv::shell::test
