#pragma once
// Where a page's Resize(cx, cy) puts its dialog: the new size keeps the old
// frame's centre, then the frame is centred on the desktop and pulled back
// inside the work area where it sticks out. Sizes are of the whole frame.

#include <QRect>

#include "platform/com/types.h"

namespace zv::htmldialogs {

QRect resizedFrame(const QRect& oldFrame, LONG cx, LONG cy, const QRect& desktop, const QRect& workArea);

}  // namespace zv::htmldialogs
