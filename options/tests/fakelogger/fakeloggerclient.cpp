#include "fakelogger.h"

#include <cstdlib>
#include <fstream>

#include "common/logger.h"
#include "platform/com/module.h"

namespace zv::test {

FakeLogger::FakeLogger(const TempDir& dir) : file_((dir / "traces.log").string())
{
    ClassInfo info{CLSID_LoggerCtrl, "logger", "LoggerCtrl", "LoggerCtrl Class (test stand-in)", nullptr};
    registerClass(info, ZV_TEST_LOGGER_MODULE, false);
    std::ofstream(file_, std::ios::trunc);
    setenv("ZV_TEST_LOG_FILE", file_.c_str(), 1);
}

FakeLogger::~FakeLogger() { unsetenv("ZV_TEST_LOG_FILE"); }

std::vector<std::string> FakeLogger::lines() const
{
    std::vector<std::string> out;
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace zv::test
