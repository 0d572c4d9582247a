#include "platform/paths/paths.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/text.h"

namespace zv::paths {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The segments of a relative path, "." and empty ones dropped.
std::vector<std::string_view> segments(std::string_view relative)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = start;
        while (end < relative.size() && !isSeparator(relative[end])) ++end;
        std::string_view seg = relative.substr(start, end - start);
        if (!seg.empty() && seg != ".") out.push_back(seg);
        start = end + 1;
    }
    return out;
}

bool hasDrivePrefix(std::string_view s)
{
    return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Segments of a name from data, or nothing when it is absolute or climbs out.
std::optional<std::vector<std::string_view>> safeSegments(std::string_view relative)
{
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    // One leading separator is the Windows way of writing a name relative to the
    // folder it is appended to ("\Dialogs\x.html"); two start a network path.
    if (!relative.empty() && isSeparator(relative[0])) {
        if (relative.size() > 1 && isSeparator(relative[1])) return std::nullopt;
        relative.remove_prefix(1);
    }
    if (hasDrivePrefix(relative)) return std::nullopt;
    auto segs = segments(relative);
    for (std::string_view s : segs) {
        if (s == "..") return std::nullopt;
    }
    return segs;
}

// True when p, with every symbolic link of its existing part followed, stays inside base.
bool staysInside(const fs::path& base, const fs::path& p)
{
    std::error_code ec;
    fs::path realBase = fs::weakly_canonical(base, ec);
    if (ec) return false;
    fs::path real = fs::weakly_canonical(p, ec);
    if (ec) return false;
    auto b = realBase.begin();
    auto r = real.begin();
    for (; b != realBase.end(); ++b, ++r) {
        if (b->empty()) continue;  // a trailing separator of base
        if (r == real.end() || *r != *b) return false;
    }
    return true;
}

std::string envPath(const char* name)
{
    const char* v = std::getenv(name);
    // Relative values are invalid for the XDG variables and are ignored.
    if (v && v[0] == '/') return v;
    return {};
}

fs::path homeDir()
{
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// Creates a private folder, or checks that an existing one is ours and private.
bool ensurePrivateDir(const fs::path& dir)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

fs::path join(const fs::path& base, std::string_view relative)
{
    fs::path out = base;
    for (std::string_view s : segments(relative)) out /= fs::path(std::string(s));
    return out;
}

std::optional<fs::path> joinInside(const fs::path& base, std::string_view relative)
{
    auto segs = safeSegments(relative);
    if (!segs) return std::nullopt;
    fs::path out = base;
    for (std::string_view s : *segs) out /= fs::path(std::string(s));
    if (!staysInside(base, out)) return std::nullopt;
    return out;
}

std::optional<fs::path> resolveInside(const fs::path& base, std::string_view relative)
{
    auto segs = safeSegments(relative);
    if (!segs) return std::nullopt;
    fs::path out = base;
    std::error_code ec;
    for (std::string_view s : *segs) {
        fs::path exact = out / fs::path(std::string(s));
        if (fs::exists(fs::symlink_status(exact, ec))) {
            out = std::move(exact);
            continue;
        }
        // No exact match: the first name in byte order that matches without case,
        // so that the choice does not depend on the order of the folder.
        std::optional<std::string> found;
        for (auto it = fs::directory_iterator(out, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (text::equalsNoCase(name, s) && (!found || name < *found)) found = std::move(name);
        }
        if (!found) return std::nullopt;
        out /= *found;
    }
    if (!fs::exists(out, ec) || !staysInside(base, out)) return std::nullopt;
    return out;
}

bool isPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return !hasDrivePrefix(name);
}

fs::path moduleFile(const void* addr)
{
    Dl_info info{};
    if (!dladdr(addr, &info) || !info.dli_fname || !*info.dli_fname) return {};
    fs::path p = info.dli_fname;
    std::error_code ec;
    // The main program is reported by the name it was started with.
    if (!p.is_absolute()) {
        if (fs::exists(p, ec))
            p = fs::absolute(p, ec);
        else
            p = fs::read_symlink("/proc/self/exe", ec);
    }
    fs::path canonical = fs::canonical(p, ec);
    return ec ? p : canonical;
}

fs::path installRoot()
{
    static const fs::path root = moduleFile(reinterpret_cast<const void*>(&installRoot)).parent_path();
    return root;
}

fs::path stateDir()
{
    std::string base = envPath("XDG_STATE_HOME");
    fs::path dir = (base.empty() ? homeDir() / ".local" / "state" : fs::path(base)) / "zorvane";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path configDir()
{
    std::string base = envPath("XDG_CONFIG_HOME");
    return (base.empty() ? homeDir() / ".config" : fs::path(base)) / "zorvane";
}

fs::path runtimeDir()
{
    std::string base = envPath("XDG_RUNTIME_DIR");
    if (!base.empty()) {
        ensurePrivateDir(base);  // a runtime folder named but not made yet (a test's)
        fs::path dir = fs::path(base) / "zorvane";
        if (ensurePrivateDir(dir)) return dir;
    }
    // /tmp is shared: the folder must be ours, a real folder and private, else
    // another user could have prepared it for us.
    fs::path dir = fs::path("/tmp") / ("zorvane-" + std::to_string(getuid()));
    ensurePrivateDir(dir);
    return dir;
}

bool isHidden(const fs::path& p)
{
    std::string name = p.filename().string();
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

}  // namespace zv::paths
