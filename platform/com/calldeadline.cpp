/*
 * Keeps a per-thread deadline that nested scopes can only tighten; each scope restores the earlier
 * deadline when it ends.
 */
#include "calldeadline.h"

#include <algorithm>

namespace zv {

namespace {
thread_local CallClock::time_point tDeadline = CallClock::time_point::max();
}

CallClock::time_point callDeadline() { return tDeadline; }

CallDeadlineScope::CallDeadlineScope(CallClock::time_point deadline) : previous_(tDeadline)
{
    tDeadline = std::min(tDeadline, deadline);
}

CallDeadlineScope::~CallDeadlineScope() { tDeadline = previous_; }

}  // namespace zv
