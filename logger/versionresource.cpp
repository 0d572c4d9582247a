/*
 * Reads the "ProductVersion=" value from the version section of a 64-bit little-endian ELF file.
 * The file's ELF header is read and checked first, then the section header table, then the
 * section-name string table. Each PROGBITS section named ".zv_version" of 1 to 4096 bytes is split
 * at NUL bytes, and the first non-empty "ProductVersion=" entry wins. Every read goes through
 * File::read, which refuses any range past the size fstat reported, so offsets from a corrupt
 * header cannot read beyond the file. A file that is not a regular file keeps size 0, so every
 * read on it fails and the result is nullopt.
 */
#include "versionresource.h"

#include <cstring>
#include <string_view>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::logger {

namespace {

constexpr char kSectionName[] = ".zv_version";
constexpr char kEntryName[] = "ProductVersion=";
constexpr uint64_t kMaxSection = 4096;

class File {
public:
    // O_NONBLOCK keeps open from blocking on a FIFO. Only a regular file gets a size, so anything
    // else fails on its first read.
    explicit File(const std::filesystem::path& p) : fd_(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat st;
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
    }
    ~File()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool read(uint64_t offset, void* out, uint64_t n) const
    {
        // Checking offset against size_ first and then n against size_ - offset never computes
        // offset + n, so huge header values cannot wrap around.
        if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
        auto* p = static_cast<char*>(out);
        while (n > 0) {
            ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
            // A return of 0, for example from a file that shrank after fstat, ends the read as a
            // failure instead of looping forever.
            if (got <= 0) return false;
            p += got;
            offset += static_cast<uint64_t>(got);
            n -= static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_ = 0;
};

}  // namespace

std::optional<std::string> productVersion(const std::filesystem::path& path)
{
    File f(path);
    Elf64_Ehdr eh;
    if (!f.read(0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!f.read(eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return std::nullopt;
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    // Caps the name table at 64 MiB, so a forged sh_size cannot make the loop below allocate
    // without limit.
    if (names.sh_size > (64u << 20)) return std::nullopt;
    std::string nameTable(names.sh_size, '\0');
    if (!f.read(names.sh_offset, nameTable.data(), nameTable.size())) return std::nullopt;

    for (const Elf64_Shdr& s : sections) {
        if (s.sh_name >= nameTable.size() || s.sh_type != SHT_PROGBITS) continue;
        // std::string keeps a NUL after its last character, so a name with no NUL of its own still
        // ends at the table's end.
        std::string_view name(nameTable.c_str() + s.sh_name);
        if (name != kSectionName || s.sh_size == 0 || s.sh_size > kMaxSection) continue;
        std::string content(s.sh_size, '\0');
        if (!f.read(s.sh_offset, content.data(), content.size())) return std::nullopt;
        std::string_view rest = content;
        while (!rest.empty()) {
            size_t end = rest.find('\0');
            std::string_view entry = rest.substr(0, end);
            // sizeof counts the terminating NUL, hence the -1. A bare "ProductVersion=" with
            // nothing after it is skipped, and the search goes on.
            if (entry.starts_with(kEntryName) && entry.size() > sizeof kEntryName - 1)
                return std::string(entry.substr(sizeof kEntryName - 1));
            // No NUL after the last entry means the rest of the section was that entry.
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    return std::nullopt;
}

}  // namespace zv::logger
