/*
 * Decides which files of the project folder form the published site, without writing anything.
 * chooseSite walks the folder, skipping links, hidden folders, the publish folder, and project and
 * page files. It then chooses the roots and the files the include patterns match, and follows
 * references from markup, style sheets and server pages through a queue, so each file is chosen
 * once. planSite turns that choice into source-to-target copies and, for a whole-site publish,
 * removals of stale earlier copies. referencesIn finds attribute values, url() and @import by
 * plain text search, with no markup parsing.
 */
#include "publisher.h"

#include <fnmatch.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <system_error>

#include "pathutil.h"

#include "platform/paths/files.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace zv::engine {

namespace {

// Pages and style sheets larger than this are published without being followed.
constexpr size_t kMaxScanned = size_t(8) << 20;

// The extension is lowered, so ".ZVS" stays too; such files are never listed as candidates,
// whatever refers to them.
bool stays(const fs::path& p)
{
    std::string ext = zv::text::toLower(p.extension().string());
    return ext == ".zvs" || ext == ".zvp" || zv::paths::isHidden(p);
}

// Files whose references are followed: markup, style sheets and server pages.
bool isFollowed(const fs::path& p)
{
    static const std::set<std::string> kTypes = {".htm", ".html", ".xhtml", ".shtml", ".css",
                                                 ".php", ".asp",  ".aspx",  ".jsp",   ".inc"};
    // A file without an extension is never followed, only chosen.
    return kTypes.count(zv::text::toLower(p.extension().string())) != 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

size_t skipSpaces(std::string_view s, size_t i)
{
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

// A quoted or bare value at i: a quote runs to its partner; a bare value to a
// blank, ">" or the given stop character.
std::string valueAt(std::string_view s, size_t i, char stop)
{
    // An unclosed quote gives an empty value, which sitePath drops. Examples: href='a.css' gives
    // a.css, and a bare url(img.png) with stop ')' gives img.png.
    if (i >= s.size()) return {};
    if (s[i] == '"' || s[i] == '\'') {
        size_t end = s.find(s[i], i + 1);
        if (end == std::string_view::npos) return {};
        return std::string(s.substr(i + 1, end - i - 1));
    }
    size_t end = i;
    while (end < s.size() && !isSpace(s[end]) && s[end] != '>' && s[end] != stop) ++end;
    return std::string(s.substr(i, end - i));
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The part of an address that names a file of the site; empty when it names none.
std::string sitePath(std::string ref)
{
    // Example: "  img/a%20b.png?v=2#x " is trimmed, cut at "?" to "img/a%20b.png", then decoded to
    // "img/a b.png".
    ref = std::string(zv::text::trim(ref));
    size_t cut = ref.find_first_of("?#");
    if (cut != std::string::npos) ref.resize(cut);
    if (ref.empty() || ref.starts_with("//")) return {};
    // A scheme ("http:", "mailto:", "data:", "javascript:") before any "/".
    size_t colon = ref.find(':');
    // "mailto:x" has no "/", so find returns npos, which is above colon, and the reference is
    // dropped; "dir/a:b" is kept because its "/" comes first.
    if (colon != std::string::npos && ref.find('/') > colon) return {};
    // Server code in an attribute ("<?php echo $x ?>", "${x}") names nothing we can follow.
    if (ref.find_first_of("<>${}") != std::string::npos) return {};
    std::string out;
    for (size_t i = 0; i < ref.size(); ++i) {
        // Both hex digits must be present: a "%4" at the end or "%zz" is copied as it stands.
        if (ref[i] == '%' && i + 2 < ref.size() && hexValue(ref[i + 1]) >= 0 && hexValue(ref[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(ref[i + 1]) * 16 + hexValue(ref[i + 2]));
            i += 2;
        } else {
            out += ref[i];
        }
    }
    // A decoded "%00" would cut the path short when it is handed on as a C string, so such a
    // reference names nothing.
    if (out.find('\0') != std::string::npos) return {};
    return out;
}

std::vector<std::string> splitPatterns(std::string_view include)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= include.size()) {
        size_t end = include.find_first_of(";,\n\r", start);
        if (end == std::string_view::npos) end = include.size();
        std::string p(zv::text::trim(include.substr(start, end - start)));
        std::replace(p.begin(), p.end(), '\\', '/');
        while (p.starts_with("./")) p.erase(0, 2);
        while (p.starts_with('/')) p.erase(0, 1);
        while (p.ends_with('/')) p.pop_back();
        if (!p.empty()) out.push_back(p);
        start = end + 1;
    }
    return out;
}

bool named(const std::vector<std::string>& patterns, const std::string& rel)
{
    for (const std::string& p : patterns) {
        if (fnmatch(p.c_str(), rel.c_str(), FNM_PATHNAME) == 0) return true;
        // A folder, by name or pattern: everything below it.
        for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
            if (fnmatch(p.c_str(), rel.substr(0, slash).c_str(), FNM_PATHNAME) == 0) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> referencesIn(std::string_view text)
{
    std::vector<std::string> out;
    // Names are searched in the lowered copy while values are read from text at the same
    // positions, so the values keep their case.
    const std::string lower = zv::text::toLower(text);
    auto add = [&](std::string ref) {
        std::string p = sitePath(std::move(ref));
        if (!p.empty()) out.push_back(std::move(p));
    };
    for (std::string_view name : {"src", "href", "poster", "background", "data"}) {
        for (size_t pos = lower.find(name); pos != std::string::npos; pos = lower.find(name, pos + 1)) {
            // The name must follow a blank or a quote: in "data-src=" neither "src" (after "-")
            // nor "data" (followed by "-", not "=") counts.
            if (pos == 0 || !(isSpace(lower[pos - 1]) || lower[pos - 1] == '"' || lower[pos - 1] == '\'')) continue;
            size_t i = skipSpaces(lower, pos + name.size());
            if (i >= lower.size() || lower[i] != '=') continue;
            add(valueAt(text, skipSpaces(lower, i + 1), '\0'));
        }
    }
    // Any "url(" counts; a bare value ends at ")", and a quoted one at its closing quote.
    for (size_t pos = lower.find("url("); pos != std::string::npos; pos = lower.find("url(", pos + 1))
        add(valueAt(text, skipSpaces(lower, pos + 4), ')'));
    // Only the quoted form is read here; "@import url(x)" is already found by the url( search.
    for (size_t pos = lower.find("@import"); pos != std::string::npos; pos = lower.find("@import", pos + 1)) {
        size_t i = skipSpaces(lower, pos + 7);
        if (i < lower.size() && (lower[i] == '"' || lower[i] == '\'')) add(valueAt(text, i, '\0'));
    }
    return out;
}

bool isDataFile(const fs::path& p)
{
    static const std::set<std::string> kTypes = {".db",         ".db3",
                                                 ".sqlite",     ".sqlite3",
                                                 ".s3db",       ".sl3",
                                                 ".mdb",        ".accdb",
                                                 ".mdf",        ".ldf",
                                                 ".ndf",        ".fdb",
                                                 ".gdb",        ".ibd",
                                                 ".myd",        ".myi",
                                                 ".frm",        ".dbf",
                                                 ".sql",        ".dump",
                                                 ".bak",        ".backup",
                                                 ".db-journal", ".db-wal",
                                                 ".db-shm",     ".sqlite-journal",
                                                 ".sqlite-wal", ".sqlite-shm"};
    return kTypes.count(zv::text::toLower(p.extension().string())) != 0;
}

namespace {

// The files of the project folder that could be published, by relative path, and those
// chosen: the roots, what the include patterns name, and what they refer to, followed.
struct SiteChoice {
    std::string error;
    std::map<std::string, fs::path> files;
    std::set<std::string> chosen;
};

SiteChoice chooseSite(const fs::path& projectFolder, const fs::path& target, const std::vector<fs::path>& roots,
                      std::string_view include, const std::vector<fs::path>& never = {})
{
    SiteChoice site;
    std::error_code ec;
    std::map<std::string, fs::path>& files = site.files;
    // Unreadable folders are skipped; any other error ends the walk with site.error set, and
    // planSite then plans nothing.
    auto it = fs::recursive_directory_iterator(projectFolder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        site.error = projectFolder.string() + ": " + ec.message();
        return site;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            site.error = projectFolder.string() + ": " + ec.message();
            return site;
        }
        const fs::path& p = it->path();
        // Links are neither listed nor entered, so nothing outside the folder is reached through
        // one.
        if (it->is_symlink(ec)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) {
            // target arrives normalised, so a publish folder inside the project folder is not
            // walked and earlier copies are not published again.
            if (p.lexically_normal() == target || zv::paths::isHidden(p)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || stays(p)) continue;
        // The map is keyed by the relative path with "/", so iterating it is in sorted order,
        // which is the order planSite gives copied and leftOut.
        files.emplace(p.lexically_relative(projectFolder).generic_string(), p);
    }

    // Erasing before choosing means files in never can be neither chosen nor followed.
    for (const fs::path& p : never)
        if (auto rel = relativeInside(projectFolder, p)) files.erase(*rel);

    std::set<std::string>& chosen = site.chosen;
    std::deque<std::string> toFollow;
    auto choose = [&](const std::string& rel) {
        // Paths not in files are ignored, and so are ones already chosen, so each file is queued
        // at most once and reference cycles end.
        if (!files.count(rel) || !chosen.insert(rel).second) return;
        if (isFollowed(files[rel])) toFollow.push_back(rel);
    };
    for (const fs::path& root : roots)
        if (auto rel = relativeInside(projectFolder, root)) {
            // Roots are queued whatever their type; files reached by choose are followed only when
            // isFollowed allows it.
            if (files.count(*rel) && chosen.insert(*rel).second) toFollow.push_back(*rel);
        }
    const std::vector<std::string> patterns = splitPatterns(include);
    for (const auto& [rel, path] : files)
        if (named(patterns, rel)) choose(rel);

    while (!toFollow.empty()) {
        const fs::path file = files[toFollow.front()];
        toFollow.pop_front();
        std::string text;
        // A file that readWholeFile does not return (its limit here is kMaxScanned) stays chosen,
        // but its references are not followed.
        if (zv::paths::readWholeFile(file.string(), text, nullptr, kMaxScanned) != 0) continue;
        for (const std::string& ref : referencesIn(text)) {
            // A leading "/" resolves from the project folder, anything else from the referring
            // file's folder: "../img/a.png" in "pages/x.html" becomes "img/a.png".
            fs::path p = ref.starts_with('/') ? projectFolder / ref.substr(1) : file.parent_path() / ref;
            auto rel = relativeInside(projectFolder, p.lexically_normal());
            if (!rel || isDataFile(p)) continue;
            choose(*rel);
        }
    }
    return site;
}

// What site chose, to be copied into target; with wholeSite, a copy an earlier publish left there of a file now
// left out is to be removed.
PublishedSite planSite(const SiteChoice& site, const fs::path& target, bool wholeSite)
{
    PublishedSite result;
    result.error = site.error;
    if (!result.error.empty()) return result;
    std::error_code ec;
    for (const auto& [rel, path] : site.files) {
        if (!site.chosen.count(rel)) {
            if (!wholeSite) continue;
            result.leftOut.push_back(rel);
            // A copy an earlier publish made (before the file was left out) goes, so that what is
            // uploaded from the publish folder is the site as it is now.
            const fs::path old = target / rel;
            // symlink_status means only a regular file at that place is removed, never a link.
            if (fs::is_regular_file(fs::symlink_status(old, ec))) {
                result.removals.push_back(old);
                result.removed.push_back(rel);
            }
            continue;
        }
        result.copies.emplace_back(path, target / rel);
        result.copied.push_back(rel);
    }
    return result;
}

}  // namespace

PublishedSite siteToPublish(const fs::path& projectFolder, const fs::path& publishFolder,
                            const std::vector<fs::path>& roots, std::string_view include)
{
    const fs::path target = publishFolder.lexically_normal();
    return planSite(chooseSite(projectFolder, target, roots, include), target, true);
}

PublishedSite usedFilesToPublish(const fs::path& projectFolder, const fs::path& publishFolder,
                                 const std::vector<fs::path>& roots, const std::vector<fs::path>& never)
{
    const fs::path target = publishFolder.lexically_normal();
    // wholeSite false leaves leftOut, removed and removals empty, and the empty include means only
    // roots and their references are chosen.
    PublishedSite result = planSite(chooseSite(projectFolder, target, roots, {}, never), target, false);
    // A root the walk did not list (not a regular file of the folder) is still the caller's to publish.
    for (const fs::path& root : roots) {
        if (!result.error.empty()) break;
        auto rel = relativeInside(projectFolder, root);
        if (!rel) {
            result.error = root.string() + ": not inside the project folder";
            break;
        }
        if (std::find(result.copied.begin(), result.copied.end(), *rel) != result.copied.end()) continue;
        result.copies.emplace_back(root, target / *rel);
        result.copied.push_back(*rel);
    }
    // Roots appended after the map-ordered copies can break the order, so copied is sorted again.
    std::sort(result.copied.begin(), result.copied.end());
    return result;
}

}  // namespace zv::engine
