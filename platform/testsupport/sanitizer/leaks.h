#pragma once
// While a LeaksIgnored lives, what its thread allocates is never reported as a
// leak: for libraries that keep memory until exit where the leak checker cannot
// name them (no frame pointers), such as the X connection's set-up.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zv::test {

class LeaksIgnored {
public:
#if defined(__SANITIZE_ADDRESS__)
    LeaksIgnored() { __lsan_disable(); }
    ~LeaksIgnored() { __lsan_enable(); }
#else
    LeaksIgnored() = default;
#endif
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

}  // namespace zv::test
