#include "loggerctrl.h"

#include <ctime>

#include "logtext.h"

namespace zv::logger {

CLoggerCtrl::CLoggerCtrl(LogPresenter* presenter, std::filesystem::path iniFile)
    : presenter_(presenter), iniFile_(std::move(iniFile)), settings_(loadSettings())
{}

CLoggerCtrl::~CLoggerCtrl() { saveSettings(settings_); }

HRESULT CLoggerCtrl::Trace(_TLevel tLevel, const Bstr& bstrModule, const Bstr& bstrInfo)
{
    // Nothing to convert for a message that is dropped anyway.
    if (static_cast<int32_t>(tLevel) > settings_.debugLevel) return S_OK;
    write(tLevel, normaliseBstr(bstrModule), normaliseBstr(bstrInfo));
    return S_OK;
}

HRESULT CLoggerCtrl::Trace2(_TLevel tLevel, const Bstr& bstrModule, INT nErrCode)
{
    if (static_cast<int32_t>(tLevel) > settings_.debugLevel) return S_OK;
    write(tLevel, normaliseBstr(bstrModule), normaliseText(errorCodeText(iniFile_, nErrCode)));
    return S_OK;
}

HRESULT CLoggerCtrl::DoOptions()
{
    settings_ = loadSettings();
    if (presenter_) presenter_->editOptions(settings_);
    if (!settings_.toFile) logFile_.close();
    saveSettings(settings_);
    return S_OK;
}

void CLoggerCtrl::write(int32_t level, const std::string& module, const std::string& text)
{
    if (level > settings_.debugLevel) return;
    if (settings_.toFile) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        if (!logFile_.append(logFilePath(settings_.logPath), formatLogLine(local, module, text)) && presenter_)
            presenter_->addWindowEntry(kCannotOpenLogFile, kOwnModule);
    } else if (logFile_.isOpen()) {
        // Writing to the file was turned off: hold no file (nor its folder) open.
        logFile_.close();
    }
    if (settings_.toWindow && presenter_) presenter_->addWindowEntry(text, module);
}

}  // namespace zv::logger
