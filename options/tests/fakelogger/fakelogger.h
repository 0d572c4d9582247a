#pragma once
// Registers the test stand-in logger (libZVTestLogger.so) in the current
// private hive and collects what it is sent.

#include <string>
#include <vector>

#include "platform/testsupport/testenv.h"

namespace zv::test {

class FakeLogger {
public:
    // Registers the stand-in for CLSID_LoggerCtrl and points it at a file in dir.
    explicit FakeLogger(const TempDir& dir);
    ~FakeLogger();
    // The traces received so far, "level|module|text" each.
    std::vector<std::string> lines() const;

private:
    std::string file_;
};

}  // namespace zv::test
