/*
 * Gathers the log window's system header on Linux. It reads the product versions of zvs and
 * libzvproject.so in the program folder, the kernel name and release, the distribution name from
 * os-release, and the WebEngine and libxml2 versions from the libraries' real file names. It adds
 * Qt's runtime version, RAM, and the disk of the working folder. formatSystemHeader turns the
 * result into five lines joined by CR LF, the first of them a rule of 67 dashes.
 */
#include "systeminfo.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include <QLibraryInfo>
#include <QtGlobal>

#include <link.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include "versionresource.h"

namespace fs = std::filesystem;

namespace zv::logger {

namespace {

constexpr double kMb = 1000000.0;  // the header counts decimal megabytes

std::string distributionName()
{
    // The first file with a PRETTY_NAME line wins; /usr/lib/os-release is read only when
    // /etc/os-release is missing or lacks one.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("PRETTY_NAME=")) continue;
            std::string v = line.substr(12);
            // Strips matching quotes: PRETTY_NAME="Debian GNU/Linux 12" gives Debian GNU/Linux 12,
            // while an unquoted value is kept as it is.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

// The real file of a library this process has loaded, by the start of its name.
std::string loadedLibrary(const std::string& prefix)
{
    struct Search {
        const std::string* prefix;
        std::string found;
    } search{&prefix, {}};
    // Returning 1 on the first match stops the walk over the loaded objects; names are compared by
    // their base name, so /usr/lib/x86_64-linux-gnu/libxml2.so.2 matches the prefix libxml2.so.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program's entry can have an empty name, which never matches.
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            size_t slash = name.rfind('/');
            std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
            if (!base.starts_with(*s->prefix)) return 0;
            s->found = std::string(name);
            return 1;
        },
        &search);
    return search.found;
}

std::string libraryVersion(const fs::path& file)
{
    if (file.empty()) return {};
    std::error_code ec;
    // canonical follows symlinks, so libQt6WebEngineCore.so.6 resolves to the real file whose name
    // carries the full version; a missing file gives an empty string.
    fs::path real = fs::canonical(file, ec);
    return ec ? std::string() : versionFromLibraryName(real.filename().string());
}

long long meminfoBytes(const char* field)
{
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(field)) continue;
        long long kb = 0;
        // /proc/meminfo counts kB: "MemAvailable:   2048 kB" yields 2097152 bytes.
        if (std::sscanf(line.c_str() + std::string_view(field).size(), " %lld", &kb) == 1) return kb * 1024;
    }
    return -1;
}

}  // namespace

std::string versionFromLibraryName(const std::string& fileName)
{
    // Everything after the first ".so." is the version; a name without it gives an empty string.
    size_t so = fileName.find(".so.");
    return so == std::string::npos ? std::string() : fileName.substr(so + 4);
}

SystemInfo collectSystemInfo(const fs::path& programDir)
{
    SystemInfo info;
    info.studioVersion = productVersion(programDir / "zvs");
    info.engineVersion = productVersion(programDir / "libzvproject.so");

    struct utsname u;
    // A failing uname leaves system empty, so the line starts with ", ".
    if (::uname(&u) == 0) info.system = std::string(u.sysname) + " " + u.release;
    info.distribution = distributionName();

    // WebEngine is looked up by path in Qt's library folder, so it is reported even when it is not
    // loaded; libxml2 counts only when this process has it loaded.
    const fs::path qtLibs = QLibraryInfo::path(QLibraryInfo::LibrariesPath).toStdString();
    info.webEngineVersion = libraryVersion(qtLibs / "libQt6WebEngineCore.so.6");
    info.xmlVersion = libraryVersion(loadedLibrary("libxml2.so"));
    info.qtVersion = qVersion();

    struct sysinfo si;
    if (::sysinfo(&si) == 0) {
        long long total = static_cast<long long>(si.totalram) * si.mem_unit;
        long long available = meminfoBytes("MemAvailable:");
        // Without a MemAvailable line, free RAM plus buffers is used instead.
        if (available < 0) available = static_cast<long long>(si.freeram + si.bufferram) * si.mem_unit;
        // Decimal megabytes: 8,000,000,000 bytes gives 8000.
        info.ramTotalMb = static_cast<long long>(static_cast<double>(total) / kMb);
        info.ramAvailableMb = static_cast<long long>(static_cast<double>(available) / kMb);
    }
    struct statvfs vfs;
    // The disk measured is the one holding the current working folder; f_bavail counts the blocks
    // free to unprivileged users.
    if (::statvfs(".", &vfs) == 0) {
        info.diskFreeMb = static_cast<long long>(static_cast<double>(vfs.f_bavail) * vfs.f_frsize / kMb);
        info.diskTotalMb = static_cast<long long>(static_cast<double>(vfs.f_blocks) * vfs.f_frsize / kMb);
    }
    return info;
}

std::string formatSystemHeader(const SystemInfo& info)
{
    std::vector<std::string> lines;
    lines.emplace_back(67, '-');
    // With neither version the product line stays in as an empty line, so the header always has
    // five lines.
    if (info.studioVersion)
        lines.push_back("Zorvane Studio " + *info.studioVersion);
    else if (info.engineVersion)
        lines.push_back("Zorvane Studio OM " + *info.engineVersion);
    else
        lines.emplace_back();
    lines.push_back(info.system + ", " + info.distribution);
    lines.push_back("WebEngine " + info.webEngineVersion + ", XML " + info.xmlVersion + ", Qt " + info.qtVersion);
    char memory[160];
    std::snprintf(memory, sizeof memory, "RAM %lldMb/%lldMb, HDD %lldMb/%lldMb", info.ramAvailableMb, info.ramTotalMb,
                  info.diskFreeMb, info.diskTotalMb);
    lines.emplace_back(memory);
    std::string out;
    // Separators go only between lines, so the result has no final CR LF.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

}  // namespace zv::logger
