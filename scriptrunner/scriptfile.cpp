#include "scriptfile.h"

#include <system_error>

#include "platform/paths/files.h"
#include "platform/paths/paths.h"
#include "platform/text/utf.h"

namespace fs = std::filesystem;

namespace {

// No toolbox script comes near this; a larger file is not a script.
constexpr std::uintmax_t kMaxScriptBytes = 16 * 1024 * 1024;

// Windows-1252 at 0x80-0x9F; the other bytes are their own code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::u16string decodeScriptText(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (zv::text::isValidUtf8(bytes)) return zv::text::utf8ToUtf16(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    return out;
}

bool isInsideFolder(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec) return false;
    const fs::path base = fs::canonical(folder, ec);
    if (ec) return false;
    // Compared by whole segments: "/a/Components2" is not inside "/a/Components".
    auto r = real.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++r) {
        if (r == real.end() || *r != *b) return false;
    }
    return r != real.end();
}

std::optional<std::u16string> readScriptFile(std::string_view fileName, const fs::path& components, std::string* why)
{
    auto fail = [&](const char* reason) -> std::optional<std::u16string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (fileName.empty() || fileName.find('\0') != std::string_view::npos) return fail("No script file was named");
    if (components.empty()) return fail("The components folder is not known");
    fs::path path(fileName);
    if (path.is_relative()) {
        auto inside = zv::paths::resolveInside(components, fileName);
        if (!inside) return fail("The script file cannot be opened");
        path = *inside;
    }
    std::error_code ec;
    // Checked and read by its real path, links followed once.
    const fs::path real = fs::canonical(path, ec);
    if (ec) return fail("The script file cannot be opened");
    if (!isInsideFolder(real, components)) return fail("The script file is outside the components folder");
    if (!fs::is_regular_file(real, ec)) return fail("The script file cannot be opened");
    if (fs::file_size(real, ec) > kMaxScriptBytes || ec) return fail("The script file is too large");
    std::string bytes;
    if (zv::paths::readWholeFile(real.string(), bytes) != 0) return fail("The script file cannot be opened");
    return decodeScriptText(bytes);
}
