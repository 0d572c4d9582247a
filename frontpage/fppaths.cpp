/*
 * Brings paths into one canonical form and derives folders, file names, stems and relative paths
 * from that form. Each derived function calls NormalizePath first, so it shares the same refusals:
 * empty input, 260 characters or more before or after canonicalising, a relative host-style path,
 * or a Windows path that is only separators. Windows style lowers case only when asked, turns "/"
 * into "\" and recognises drive and double-separator prefixes. Host style turns "\" into "/".
 */
#include "fppaths.h"

#include <vector>

#include "platform/text/text.h"

namespace zv::frontpage {

namespace {

// Applied both to the input and to the canonical result, so the longest accepted path has 259
// characters.
constexpr size_t kMaxPath = 260;  // with the terminating zero

char16_t sepOf(PathStyle s) { return s == PathStyle::Windows ? u'\\' : u'/'; }

// Removes "." segments and resolves ".." segments of the text after prefix;
// ".." never climbs above the prefix.
std::u16string canonicalise(const std::u16string& prefix, std::u16string_view rest, char16_t sep)
{
    std::vector<std::u16string_view> parts;
    // The trailing separator survives only when some part remains. For example, "a/b/../" gives
    // parts [a] and "/a/", while "a/.." gives just the prefix "/".
    bool trailing = !rest.empty() && rest.back() == sep;
    size_t i = 0;
    // Runs up to i == size so that a final empty segment is visited; i = j + 1 then passes the end
    // and stops the loop.
    while (i <= rest.size()) {
        size_t j = rest.find(sep, i);
        if (j == std::u16string_view::npos) j = rest.size();
        std::u16string_view seg = rest.substr(i, j - i);
        if (seg == u"..") {
            if (!parts.empty()) parts.pop_back();
            // A final ".." or "." marks the result as a folder: "a/b/.." becomes "a/" after the
            // prefix.
            trailing = j == rest.size() ? true : trailing;
        } else if (seg == u".") {
            trailing = j == rest.size() ? true : trailing;
        } else if (!seg.empty()) {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::u16string out = prefix;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += sep;
        out += parts[k];
    }
    if (trailing && !parts.empty()) out += sep;
    return out;
}

}  // namespace

// Traced examples: Windows "C:/Dir/../x" with lowerCase becomes "c:\dir\..\x", with prefix "c:\"
// and rest "dir\..\x", giving "c:\x". Posix "//a/./b" has n = 2 and prefix "/", giving "/a/b".
OptPath NormalizePath(std::u16string_view path, bool lowerCase, PathStyle style)
{
    if (path.empty() || path.size() >= kMaxPath) return std::nullopt;
    std::u16string s(path);
    const char16_t sep = sepOf(style);
    if (style == PathStyle::Windows) {
        if (lowerCase) s = zv::text::toLower(s);
        for (char16_t& c : s)
            if (c == u'/') c = u'\\';
    } else {
        for (char16_t& c : s)
            if (c == u'\\') c = u'/';
    }
    size_t n = 0;
    while (n < s.size() && s[n] == sep) ++n;
    // A path made only of separators, such as "/", is refused.
    if (n == s.size()) return std::nullopt;
    std::u16string prefix;
    if (style == PathStyle::Windows) {
        // Refuses fewer than two characters after the leading separators, such as "C" or "\\x".
        if (s.size() - n < 2) return std::nullopt;
        if (n == 1) {
            if (s[n + 1] != u':') return std::nullopt;  // "\C:\x" is "C:\x"; "\dir" is refused
            s.erase(0, 1);
            n = 0;
        }
        // Two or more leading separators become a prefix of exactly two; the extra ones are
        // dropped along with the empty segments.
        if (n >= 2)
            prefix = u"\\\\";
        else if (s.size() >= 2 && s[1] == u':') {
            prefix = s.substr(0, 2);
            n = 2;
            if (s.size() > 2 && s[2] == sep) {
                prefix += sep;
                while (n < s.size() && s[n] == sep) ++n;
            }
        }
    } else {
        if (n == 0) return std::nullopt;  // only absolute paths
        prefix = u"/";
    }
    std::u16string result = canonicalise(prefix, std::u16string_view(s).substr(n), sep);
    // An empty result comes from an empty prefix with no parts left, for example Windows "a\..".
    if (result.empty() || result.size() >= kMaxPath) return std::nullopt;
    return result;
}

OptPath DirectoryOf(std::u16string_view path, bool lowerCase, PathStyle style)
{
    OptPath p = NormalizePath(path, lowerCase, style);
    if (!p) return std::nullopt;
    // Host-style results always start with "/", so the search succeeds. A Windows relative name
    // such as "abc" has no separator and is refused. "/a/b/c.txt" gives "/a/b/".
    size_t k = p->rfind(sepOf(style));
    if (k == std::u16string::npos) return std::nullopt;
    return p->substr(0, k + 1);
}

OptPath StripExtension(std::u16string_view path, PathStyle style)
{
    OptPath p = NormalizePath(path, false, style);
    if (!p) return std::nullopt;
    size_t name = p->rfind(sepOf(style));
    name = name == std::u16string::npos ? 0 : name + 1;
    // A dot before the last separator belongs to a folder, so the path is returned unchanged.
    // "/a/b.tar.gz" becomes "/a/b.tar".
    size_t dot = p->rfind(u'.');
    if (dot == std::u16string::npos || dot < name) return p;
    // A name's blank or a second separator after the dot means it is not an extension.
    if (p->find(u' ', dot) != std::u16string::npos) return p;
    return p->substr(0, dot);
}

OptPath FileNameOf(std::u16string_view path, PathStyle style)
{
    OptPath p = NormalizePath(path, false, style);
    if (!p) return std::nullopt;
    std::u16string s = *p;
    const char16_t sep = sepOf(style);
    size_t end = s.size();
    // A trailing separator is skipped, so "/a/b/" gives "b" and "/a/b.txt" gives "b.txt".
    if (end > 1 && s[end - 1] == sep) --end;
    size_t k = s.rfind(sep, end - 1);
    return s.substr(k == std::u16string::npos ? 0 : k + 1, end - (k == std::u16string::npos ? 0 : k + 1));
}

OptPath RelativePath(std::u16string_view path, std::u16string_view base, PathStyle style)
{
    // Folders compare without case on Windows; the host's file system keeps case.
    const bool lower = style == PathStyle::Windows;
    OptPath baseFolder = DirectoryOf(base, lower, style);
    if (!baseFolder) return std::nullopt;
    OptPath lowered = NormalizePath(path, lower, style);
    if (!lowered) return std::nullopt;
    // Looks for the first occurrence of the base folder in the lowered path. For example, base
    // "/w/p/proj.zv" gives "/w/p/", and path "/w/p/pages/x.htm" gives k = 5 and the result
    // "pages/x.htm".
    size_t at = lowered->find(*baseFolder);
    if (at == std::u16string::npos) return std::u16string(path);
    size_t k = at + baseFolder->size();
    // A path that is the base folder itself leaves nothing after it, so the caller's text comes
    // back as it was given, not normalised.
    if (k >= lowered->size()) return std::u16string(path);
    // The case-kept form is cut at the offset found in the lowered form, so the result keeps the
    // caller's case.
    OptPath exact = NormalizePath(path, false, style);
    if (!exact) return std::u16string(path);
    return exact->substr(k);
}

bool IsFileUrl(std::u16string_view url)
{
    return url.size() >= 8 && zv::text::equalsNoCase(url.substr(0, 8), u"file:///");
}

std::u16string WebFolderOfUrl(std::u16string_view url, PathStyle style)
{
    if (!IsFileUrl(url)) return {};
    std::u16string rest(url.substr(8));
    if (style == PathStyle::Windows) return rest;
    return u"/" + rest;
}

}  // namespace zv::frontpage
