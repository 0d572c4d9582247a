#pragma once
// The screens' work areas, as the monitor functions give them: the monitor a
// rectangle overlaps most, else the one nearest to it.

#include <optional>
#include <vector>

#include <QRect>

class QWidget;

namespace zv::ui {

// The index of the monitor (given by their rectangles) that rect overlaps most,
// else the one nearest to it; -1 without monitors.
int monitorOfRect(const QRect& rect, const std::vector<QRect>& monitors);

// The work area (the screen without its panels) of the monitor of rect; none
// without screens.
std::optional<QRect> workAreaOfRect(const QRect& rect);

// Places a window so that its frame (the window manager's border and title
// included, as a window's rectangle counts) covers frame; a window of fixed size
// stays fixed, at the new size. A window the window manager has not framed yet is
// placed again once it has.
void setFrameGeometry(QWidget* window, const QRect& frame);

}  // namespace zv::ui
