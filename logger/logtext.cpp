#include "logtext.h"

#include <cstdio>

#include "platform/ini/ini.h"
#include "platform/text/utf.h"

namespace zv::logger {

namespace {

void appendEscaped(std::string& out, unsigned code)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", code);
    out += buf;
}

}  // namespace

std::string normaliseText(std::string_view utf8)
{
    // Round trip through UTF-16 so that invalid input becomes U+FFFD.
    std::string valid = text::isValidUtf8(utf8) ? std::string(utf8) : text::utf16ToUtf8(text::utf8ToUtf16(utf8));
    std::string out;
    out.reserve(valid.size() + valid.size() / 16);
    for (size_t i = 0; i < valid.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(valid[i]);
        if (c == '\r') continue;
        if (c == '\n') {
            out += "\r\n";
        } else if (c == '\t') {
            out += '\t';
        } else if (c < 0x20 || c == 0x7F) {
            appendEscaped(out, c);
        } else if (c == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(valid[i + 1]) <= 0x9F) {
            // U+0080..U+009F: the C1 controls (CSI among them).
            appendEscaped(out, static_cast<unsigned char>(valid[i + 1]));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string normaliseBstr(const Bstr& text) { return normaliseText(text::utf16ToUtf8(text.view())); }

std::string formatLogLine(const std::tm& t, std::string_view module, std::string_view text)
{
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::string line;
    line.reserve(16 + module.size() + text.size());
    line += time;
    line += " | ";
    line += module;
    line += " | ";
    line += text;
    line += "\r\n";
    return line;
}

std::filesystem::path logFilePath(std::string_view folder)
{
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\') && folder.size() > 1)
        folder.remove_suffix(1);
    if (folder == "/" || folder == "\\") return "/logger.log";
    return std::string(folder) + "/logger.log";
}

std::string errorCodeText(const std::filesystem::path& iniFile, int code)
{
    const std::string digits = std::to_string(code);
    char buf[1024];
    GetPrivateProfileString("Logger", digits.c_str(), digits.c_str(), buf, sizeof buf, iniFile.string());
    return buf;
}

}  // namespace zv::logger
