/*
 * Finds the hand-over that the web wizard left for a new web. Each web URL is hashed, and only a
 * disk web whose hash equals the wizard's CRC is looked at further. That web's folder must hold
 * "wiz<crc>.inf", and its "projinfo" section must name the same URL, a live owner window and a
 * script. ProposedProjectName derives a default project name from the same folder.
 */
#include "handover.h"

#include <filesystem>

#include "crc16.h"
#include "fppaths.h"
#include "platform/com/bstr.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"

namespace zv::frontpage {

namespace {

// A text value; values shorter than two characters count as missing.
std::optional<std::string> textKey(const std::string& file, const char* key)
{
    char buffer[260];
    // The one-character default makes a missing key look the same as a value too short to use, so
    // both become nullopt.
    GetPrivateProfileString("projinfo", key, "X", buffer, sizeof buffer, file);
    std::string v(buffer);
    if (v.size() < 2) return std::nullopt;
    return v;
}

}  // namespace

uint16_t UrlCrc(const std::u16string& url)
{
    std::string bytes = Bstr(url).toUtf8();
    return Crc16(0xFFFF, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size()));
}

std::optional<Handover> FindHandover(const std::vector<std::u16string>& webUrls, uint16_t crc,
                                     const std::function<bool(LONG)>& isWindow)
{
    for (const std::u16string& url : webUrls) {
        // The CRC is compared before the file system is touched, and webs that are not on disk are
        // skipped.
        if (UrlCrc(url) != crc || !IsFileUrl(url)) continue;
        std::string folder = Bstr(WebFolderOfUrl(url)).toUtf8();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        // The CRC is written in decimal: 4660 gives "wiz4660.inf".
        std::string file = folder + "/wiz" + std::to_string(crc) + ".inf";
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        auto webUrl = textKey(file, "WebUrl");
        // The file must name this very URL, case ignored, so a file belonging to another URL with
        // the same CRC is passed over.
        if (!webUrl || !zv::text::equalsNoCase(*webUrl, Bstr(url).toUtf8())) continue;
        LONG owner = static_cast<LONG>(GetPrivateProfileInt("projinfo", "AppWindowHandle", 0, file));
        // Once a file naming the URL is found, a missing or dead owner window or a missing script
        // ends the search; later webs are not tried.
        if (owner == 0 || !isWindow(owner)) return std::nullopt;
        auto script = textKey(file, "Script");
        if (!script) return std::nullopt;
        return Handover{url, file, owner, Bstr(*script).str()};
    }
    return std::nullopt;
}

std::u16string ProposedProjectName(const std::u16string& webUrl)
{
    std::u16string folder = WebFolderOfUrl(webUrl);
    size_t slash = folder.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : folder.substr(slash + 1);
}

}  // namespace zv::frontpage
