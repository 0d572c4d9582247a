#include "updatecheck.h"

#include <QDate>
#include <QLocale>

#include "platform/ui/urlpolicy.h"
#include "shell/shellcodes.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"

namespace zv::shell {

bool updateDue(const std::string& option, const std::string& today, const std::string& lastTime)
{
    return zv::text::equalsNoCase(option, "true") && lastTime != today;
}

std::string todayText() { return QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat).toStdString(); }

CUpdateCheck::CUpdateCheck(IShellPort& shell, IUrlOpener& opener, QObject* parent)
    : QObject(parent), shell_(shell), opener_(opener), ownVersion_(productVersion())
{}

CUpdateCheck::~CUpdateCheck()
{
    // The transfer notices the request within a moment; the thread is joined here.
    stop_ = true;
}

bool CUpdateCheck::start()
{
    if (started_) return false;
    started_ = true;
    IOptionsData* options = shell_.options();
    if (!options) return false;
    std::string enabled, address;
    try {
        Bstr value;
        ZV_CHECK(options->get_item(Bstr("general"), Bstr("CheckForUpdates"), &value));
        enabled = value.toUtf8();
        Bstr where;
        ZV_CHECK(options->get_item(Bstr("general"), Bstr("UpdateAddress"), &where));
        address = std::string(zv::text::trim(where.toUtf8()));
    } catch (const ComError& e) {
        shell_.reportComError(e, kCodeUpdateCheck);
        return false;
    }
    std::string today = today_.empty() ? todayText() : today_;
    std::string last = zv::reg::getString(HKEY_CURRENT_USER, kUpdateKey, "LastTime").value_or("");
    if (!updateDue(enabled, today, last)) return false;
    // Written before the download: a failed check is not repeated until tomorrow.
    zv::reg::setString(HKEY_CURRENT_USER, kUpdateKey, "LastTime", today);
    fetch_.address = address.empty() ? kDefaultUpdateAddress : address;

    worker_ = std::jthread([this, request = fetch_] {
        FetchResult result = fetchVersionFile(request, &stop_);
        // Handed to the user-interface thread; dropped there if the check is gone by then.
        QMetaObject::invokeMethod(
            this, [this, result] { onFetched(result); }, Qt::QueuedConnection);
    });
    return true;
}

void CUpdateCheck::onFetched(const FetchResult& result)
{
    if (worker_.joinable()) worker_.join();
    // A failed download leaves no trace.
    if (result.ok) announce(result.body);
    finished_ = true;
    emit done();
}

void CUpdateCheck::announce(const std::string& content)
{
    auto file = parseVersionFile(content);
    if (!file) return;
    auto remote = parseVersion(file->version);
    auto own = parseVersion(ownVersion_);
    if (!remote || !own || !isNewer(*remote, *own)) return;
    std::string announced = zv::reg::getString(HKEY_CURRENT_USER, kUpdateKey, "VerInfo").value_or("");
    if (file->version == announced) return;
    zv::reg::setString(HKEY_CURRENT_USER, kUpdateKey, "VerInfo", file->version);
    int answer =
        MessageBox(GetActiveWindow(), "New version of Zorvane Studio is available.\nDo you want to read description?",
                   "Zorvane Studio", MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return;
    // The address comes from the network: only a web page is opened, and never through a shell.
    if (auto url = zv::ui::webAddress(file->address)) opener_.open(*url);
}

}  // namespace zv::shell
