#pragma once
// The five 16 by 16 pictures of the list's buttons and check boxes, drawn.

#include <QPainter>
#include <QPalette>

namespace zv::properties::tamsin {

enum class ButtonPicture { Arrow = 0, Ellipsis = 1, Unticked = 2, Ticked = 3, Cross = 4 };

// Draws the picture with its top-left corner at (x, y).
void drawButtonPicture(QPainter& p, ButtonPicture picture, int x, int y, const QPalette& palette);

}  // namespace zv::properties::tamsin
