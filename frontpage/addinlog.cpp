#include "addinlog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/paths/paths.h"

namespace zv::frontpage {

CAddInLog::CAddInLog(std::filesystem::path folder) : folder_(std::move(folder)) {}

CAddInLog::~CAddInLog() { CloseLog(); }

std::filesystem::path CAddInLog::file() const
{
    // The module's own folder may be read-only: the log lives in the state folder.
    std::filesystem::path folder = folder_;
    if (folder.empty()) {
        try {
            folder = zv::paths::stateDir();
        } catch (...) {
            return {};
        }
    }
    if (folder.empty()) return {};
    return folder / "zv4fp.log";
}

void CAddInLog::Log(const char* format, ...)
{
    try {
        if (!stream_.is_open()) {
            std::filesystem::path f = file();
            if (f.empty()) return;
            stream_.open(f, std::ios::out | std::ios::app);
            if (!stream_.is_open()) return;
            stream_ << "[zv4fp log file is started]\n";
            stream_.flush();
        }
        if (!format) return;
        char buffer[kMaxMessage + 1];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (n < 0) return;
        stream_ << buffer;
        stream_.flush();
    } catch (...) {
        // Logging never fails its caller.
    }
}

void CAddInLog::CloseLog()
{
    if (!stream_.is_open()) return;
    stream_ << "[zv4fp log file is stopped]\n";
    stream_.flush();
    stream_.close();
}

}  // namespace zv::frontpage
