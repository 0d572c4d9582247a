// A stand-in logger for tests: an in-process LoggerCtrl that appends each trace
// as "level|module|text" (or "level|module|#code") to the file named by
// $ZV_TEST_LOG_FILE. Tests register it in their private hive to see traces.

#include <cstdlib>
#include <fstream>

#include "common/logger.h"
#include "platform/com/module.h"

namespace {

void append(const std::string& line)
{
    const char* file = std::getenv("ZV_TEST_LOG_FILE");
    if (!file || !*file) return;
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line << '\n';
}

class CFakeLogger : public ComObject<CFakeLogger, ILoggerCtrl> {
public:
    HRESULT Trace(_TLevel level, const Bstr& module, const Bstr& info) override
    {
        append(std::to_string(level) + "|" + module.toUtf8() + "|" + info.toUtf8());
        return S_OK;
    }
    HRESULT DoOptions() override { return S_OK; }
    HRESULT Trace2(_TLevel level, const Bstr& module, INT code) override
    {
        append(std::to_string(level) + "|" + module.toUtf8() + "|#" + std::to_string(code));
        return S_OK;
    }
};

const zv::ClassInfo kClasses[] = {
    {CLSID_LoggerCtrl, "logger", "LoggerCtrl", "LoggerCtrl Class (test stand-in)", &zv::factoryFor<CFakeLogger>},
};

}  // namespace

ZV_MODULE(kClasses)
