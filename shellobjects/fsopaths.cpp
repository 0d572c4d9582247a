/*
 * Splits, joins and normalises page paths as plain strings, treating "/" and "\" alike as
 * separators. The name-taking functions first drop trailing separators with stripTrailing, then
 * cut at the last remaining separator. baseName and extensionName build on fileName.
 * absolutePathName alone reads from the system, taking the working folder for relative input.
 */
#include "fsopaths.h"

#include <unistd.h>

#include <vector>

namespace zv::shellobjects::fso {

namespace {

std::string_view stripTrailing(std::string_view p)
{
    while (p.size() > 1 && isSeparator(p.back())) p.remove_suffix(1);
    return p;
}

size_t lastSeparator(std::string_view p)
{
    // Counts down from the size so the unsigned index never wraps below zero; a path with no
    // separator, such as "name", gives npos.
    for (size_t i = p.size(); i > 0; --i)
        if (isSeparator(p[i - 1])) return i - 1;
    return std::string_view::npos;
}

}  // namespace

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string buildPath(std::string_view path, std::string_view name)
{
    if (path.empty()) return std::string(name);
    if (name.empty()) return std::string(path);
    // No separator is added when either side already has one, so "a/" and "b" give "a/b" rather
    // than "a//b".
    if (isSeparator(path.back()) || isSeparator(name.front())) return std::string(path) + std::string(name);
    return std::string(path) + "/" + std::string(name);
}

std::string parentFolderName(std::string_view path)
{
    const std::string_view p = stripTrailing(path);
    const size_t at = lastSeparator(p);
    // A bare name or the root alone has no parent.
    if (at == std::string_view::npos || p.size() == 1) return "";
    if (at == 0) return std::string(p.substr(0, 1));  // the root
    // Separators before the last part are dropped too: "a//b" gives "a".
    return std::string(stripTrailing(p.substr(0, at)));
}

std::string fileName(std::string_view path)
{
    const std::string_view p = stripTrailing(path);
    if (p.size() == 1 && isSeparator(p[0])) return "";
    const size_t at = lastSeparator(p);
    return std::string(at == std::string_view::npos ? p : p.substr(at + 1));
}

std::string baseName(std::string_view path)
{
    const std::string name = fileName(path);
    // rfind takes the last dot, so "a.tar.gz" gives base "a.tar" and extension "gz"; a name with
    // no dot is all base and no extension.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extensionName(std::string_view path)
{
    const std::string name = fileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string nativePath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string absolutePathName(std::string_view path)
{
    std::string p = nativePath(path);
    // An empty or relative path is joined to the working folder; "/" is used when getcwd fails.
    if (p.empty() || p[0] != '/') {
        char cwd[4096];
        const std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        p = p.empty() ? base : base + "/" + p;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the part after the last "/" be read; "/a/../b/." splits into "", "a", "..", "b",
    // "." and leaves only "b".
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        const std::string part = p.substr(start, end - start);
        if (part == "..") {
            // A ".." at the top is dropped, so the result never climbs above the root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    // No parts left means the root.
    return out.empty() ? "/" : out;
}

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace zv::shellobjects::fso
