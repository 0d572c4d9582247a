#pragma once
// The client side of the logger: one logger object per trace, created, called
// and released. A trace never fails and never throws: when no logger can be
// created, or the call fails, nothing happens and the caller goes on. The
// caller's error info survives the call.

#include <string_view>

namespace zv {

// Levels as the logger defines them: 0 errors, 1-3 debug levels.
void logTrace(int level, std::string_view module, std::string_view text) noexcept;
// A numeric code, whose text the logger looks up.
void logTrace2(int level, std::string_view module, int code) noexcept;

}  // namespace zv
