#include "resizegeometry.h"

#include <algorithm>
#include <cstdint>

namespace zv::htmldialogs {

namespace {

// The largest window size the toolkit accepts.
constexpr int64_t kMaxSize = 16777215;

// One axis: centred on the desktop, then pulled back inside the work area.
int64_t placeAxis(int64_t size, int64_t desktopStart, int64_t desktopSize, int64_t areaStart, int64_t areaSize)
{
    int64_t start = desktopStart + desktopSize / 2 - size / 2;
    if (start < areaStart)
        start = areaStart;
    else if (start + size > areaStart + areaSize)
        start = areaStart + areaSize - size;
    return start;
}

}  // namespace

QRect resizedFrame(const QRect& oldFrame, LONG cx, LONG cy, const QRect& desktop, const QRect& workArea)
{
    const int64_t w = std::clamp<int64_t>(cx, 0, kMaxSize);
    const int64_t h = std::clamp<int64_t>(cy, 0, kMaxSize);
    // The size keeps the old centre first; the move to the desktop's centre follows.
    QRect frame(static_cast<int>(oldFrame.x() + oldFrame.width() / 2 - w / 2),
                static_cast<int>(oldFrame.y() + oldFrame.height() / 2 - h / 2), static_cast<int>(w),
                static_cast<int>(h));
    frame.moveTo(static_cast<int>(placeAxis(w, desktop.x(), desktop.width(), workArea.x(), workArea.width())),
                 static_cast<int>(placeAxis(h, desktop.y(), desktop.height(), workArea.y(), workArea.height())));
    return frame;
}

}  // namespace zv::htmldialogs
