#include "platform/testsupport/testlogger.h"
#include "platform/testsupport/testenv.h"

#include <cstdlib>
#include <fstream>

#include "common/logger.h"
#include "platform/com/module.h"

namespace zv::test {

TestLogger::TestLogger(const TempDir& dir) : file_((dir / "traces.log").string())
{
    const ClassInfo info{CLSID_LoggerCtrl, "ZVTestLogger", "LoggerCtrl", "Test logger", nullptr, kNoProgId};
    registered_ = registerClass(info, ZV_TEST_LOGGER_MODULE, false) == S_OK;
    std::ofstream(file_, std::ios::trunc);
    setenv("ZV_TEST_LOG", file_.c_str(), 1);
}

TestLogger::~TestLogger() { unsetenv("ZV_TEST_LOG"); }

std::vector<std::string> TestLogger::lines() const
{
    std::vector<std::string> out;
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace zv::test
