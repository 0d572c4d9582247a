#pragma once
// CUpdateCheck: the daily update check. At start the check runs when the
// option general/CheckForUpdates is "true" and it has not run today; the
// version file is fetched on a worker thread and handed to the user-interface
// thread, which offers the description page of a newer version once.
//
// Profile (HKEY_CURRENT_USER Software\Brenvale\ZorvaneStudio\Update):
// "LastTime", today's date as the locale writes it long, and "VerInfo", the
// version announced last. The version file's address is the option
// general/UpdateAddress (an https address), else kDefaultUpdateAddress.

#include <QObject>
#include <atomic>
#include <string>
#include <thread>

#include "versionfetcher.h"
#include "versioninfo.h"
#include "shell/commands/ports.h"

namespace zv::shell {

inline constexpr const char* kUpdateKey = "Software\\Brenvale\\ZorvaneStudio\\Update";
inline constexpr const char* kDefaultUpdateAddress = "https://update.brenvale.example/studio/update/verinfo.txt";

// Whether the check runs: the option is "true" (without regard to case) and
// the last check's date differs from today's (with case).
bool updateDue(const std::string& option, const std::string& today, const std::string& lastTime);
// Today's date as the locale writes it long.
std::string todayText();

class CUpdateCheck : public QObject {
    Q_OBJECT
public:
    CUpdateCheck(IShellPort& shell, IUrlOpener& opener, QObject* parent = nullptr);
    ~CUpdateCheck() override;

    // What a test changes: certificates, limits, the version compared with, today's date.
    FetchOptions& fetchOptions() { return fetch_; }
    void setOwnVersion(std::string version) { ownVersion_ = std::move(version); }
    void setToday(std::string today) { today_ = std::move(today); }

    // Runs the check when it is due (at most once per object); true when a download started.
    bool start();
    // Handles a downloaded version file on the user-interface thread: a newer
    // version not announced before is stored in "VerInfo" and offered.
    void announce(const std::string& content);
    // For tests: whether the worker's result has been handled.
    bool finished() const { return finished_; }

signals:
    void done();

private:
    void onFetched(const FetchResult& result);

    IShellPort& shell_;
    IUrlOpener& opener_;
    FetchOptions fetch_;
    std::string ownVersion_;
    std::string today_;
    bool started_ = false;
    bool finished_ = false;
    std::atomic<bool> stop_{false};
    std::jthread worker_;
};

}  // namespace zv::shell
