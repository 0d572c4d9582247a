#pragma once
// How many times slower the same work runs in this build: a sanitizer checks every access of our own code, so a
// margin a call may overrun its deadline by (steps that cannot be interrupted) is that much larger here.

namespace zv::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerSlowdown = 3;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

}  // namespace zv::test
