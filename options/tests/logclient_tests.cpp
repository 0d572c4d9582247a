// The logger client: traces reach a registered logger, and with none nothing
// happens; either way the caller's error info survives.

#include <gtest/gtest.h>

#include "platform/testsupport/testlogger.h"
#include "platform/com/errorinfo.h"
#include "common/logger.h"
#include "platform/logclient/logclient.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"

namespace zv::options::test {

using namespace zv::test;

namespace {

std::string pendingErrorDescription()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return "<none>";
    Bstr d;
    info->GetDescription(&d);
    return d.toUtf8();
}

TEST(LogClient, TracesReachTheLogger)
{
    PrivateHives hives;
    TempDir dir;
    TestLogger logger(dir);
    zv::reportError(E_FAIL, "Test.Source.1", "kept");
    zv::logTrace(0, "Options", "a text");
    zv::logTrace2(2, "Editor", 31);
    EXPECT_EQ(logger.lines(), (std::vector<std::string>{"0|Options|a text", "2|Editor|#31"}));
    EXPECT_EQ(pendingErrorDescription(), "kept");
}

TEST(LogClient, NoLoggerNothingHappens)
{
    PrivateHives hives;
    // No logger class at all, whatever the build registered.
    zv::reg::deleteTree(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\" + CLSID_LoggerCtrl.toString());
    zv::reportError(E_FAIL, "Test.Source.1", "kept");
    zv::logTrace(0, "Options", "nobody listens");
    zv::logTrace2(0, "Options", 29);
    EXPECT_EQ(pendingErrorDescription(), "kept");
    zv::logTrace(0, "Options", "no error info either");
    EXPECT_EQ(pendingErrorDescription(), "<none>");
}

}  // namespace

}  // namespace zv::options::test
