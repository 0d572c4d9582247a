/*
 * Path helpers that put caller paths into one absolute, lexically normal form and decide whether a
 * path stays within a folder. Containment is checked once as written and once with existing
 * symbolic links resolved.
 */
#include "pathutil.h"

#include <system_error>

#include "platform/text/text.h"

namespace zv::engine {

fs::path normalPath(std::string_view path)
{
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.empty()) return {};
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(s), ec);
    // When the path cannot be made absolute, it stays relative.
    if (ec) p = fs::path(s);
    p = p.lexically_normal();
    std::string t = p.string();
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    return fs::path(t);
}

fs::path normalPath(const Bstr& path) { return normalPath(path.toUtf8()); }

namespace {

fs::path resolved(const fs::path& p)
{
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r;
}

bool lexicallyInside(const fs::path& folder, const fs::path& p)
{
    fs::path rel = p.lexically_relative(folder);
    // An empty result means no relative path exists, as between a relative and an absolute path,
    // and that counts as outside.
    if (rel.empty()) return false;
    std::string s = rel.generic_string();
    // Only a leading ".." component means outside, so "..x/y" is inside and "." is the folder
    // itself.
    return s == "." || (s != ".." && s.rfind("../", 0) != 0);
}

}  // namespace

bool isInside(const fs::path& folder, const fs::path& p)
{
    fs::path f = folder.lexically_normal();
    fs::path q = p.lexically_normal();
    if (!lexicallyInside(f, q)) return false;
    return lexicallyInside(resolved(f), resolved(q));
}

std::optional<std::string> relativeInside(const fs::path& folder, const fs::path& p)
{
    if (!isInside(folder, p)) return std::nullopt;
    return p.lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
}

bool samePathNoCase(const fs::path& a, const fs::path& b)
{
    return zv::text::equalsNoCase(a.generic_string(), b.generic_string());
}

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::string baseName(const fs::path& p) { return p.stem().string(); }

}  // namespace zv::engine
