/*
 * Locates dialog pages on disk. componentsFolder asks the options service for paths/components and
 * falls back to a Components folder inside the install root, or empty. findPage tries the given
 * path as is first. Next, when its slashed form lies under the components folder, it resolves the
 * remainder there with case-insensitive names. Last comes the slashed form on its own, and an
 * empty PageFile when nothing is found.
 */
#include "pagepaths.h"

#include <filesystem>
#include <system_error>

#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/paths/paths.h"

namespace fs = std::filesystem;

namespace zv::htmldialogs {

namespace {

PageKind kindOf(const fs::path& p)
{
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    // Errors from status, such as a denied lookup, count as missing rather than failing the call.
    if (ec || !fs::exists(st)) return PageKind::Missing;
    return fs::is_regular_file(st) ? PageKind::File : PageKind::NotAFile;
}

std::string withSlashes(std::string s)
{
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

// The part of path below folder, or nothing when path does not start with it.
std::optional<std::string> below(const std::string& path, const std::string& folder)
{
    if (folder.empty()) return std::nullopt;
    // Trailing slashes are trimmed but a root "/" is kept. Example: folder "/opt/c/" gives base
    // "/opt/c", and path "/opt/c/d.htm" yields "/d.htm".
    std::string base = fs::path(folder).lexically_normal().string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string full = fs::path(path).lexically_normal().string();
    if (full.size() <= base.size() || full.compare(0, base.size(), base) != 0) return std::nullopt;
    // Stops prefix matches such as "/opt/cx/d.htm" for folder "/opt/c"; under root "/" the
    // remainder follows the root directly.
    if (full[base.size()] != '/' && base != "/") return std::nullopt;
    return full.substr(base.size());
}

}  // namespace

std::string componentsFolder()
{
    ComPtr<IOptionsData> options;
    if (SUCCEEDED(zv::createInstance(CLSID_OptionsData, &options)) && options) {
        Bstr folder;
        if (SUCCEEDED(options->get_item(Bstr(u"paths"), Bstr(u"components"), &folder)) && !folder.isEmpty())
            return folder.toUtf8();
    }
    if (auto local = paths::resolveInside(paths::installRoot(), "Components")) return local->string();
    return {};
}

PageFile findPage(const Bstr& path, const std::string& components)
{
    if (path.isEmpty()) return {};
    const std::string given = path.toUtf8();
    // Names with an embedded NUL are treated as missing.
    if (given.find('\0') != std::string::npos) return {};
    if (PageKind k = kindOf(given); k != PageKind::Missing) return {k, given};

    const std::string slashed = withSlashes(given);
    if (std::optional<std::string> rest = below(slashed, components)) {
        // Inside the folder the name decides, whatever its case.
        if (std::optional<fs::path> found = paths::resolveInside(components, *rest))
            return {kindOf(*found), found->string()};
    }
    // Tried last, and only when backslashes were actually converted.
    if (slashed != given) {
        if (PageKind k = kindOf(slashed); k != PageKind::Missing) return {k, slashed};
    }
    return {};
}

}  // namespace zv::htmldialogs
