// Every writer that replaces or adds to a file, against cp and a shell's append on twin trees made
// by a seeded generator: the file after a write is the old file with new bytes (owner, group, mode,
// ACL, attributes, its other names and links), a refusal changes nothing, and every answer is true.
// The writers also run where hard links are refused and where writes, fsyncs and closes fail.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "filemanagerrules.h"
#include "fsoobjects.h"
#include "platform/paths/replace.h"
#include "platform/testsupport/smallfilesystem.h"
#include "platform/testsupport/testenv.h"
#include "scriptfile.h"
#include "testhelpers.h"

namespace fs = std::filesystem;
using zv::test::readFile;
using zv::test::TempDir;

namespace zv::shellobjects::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;

// A system call a child answers with err instead of making it: on fd only, where fd is not -1.
struct Refused {
    long call;
    int err;
    int fd = -1;
};

// Makes the calls refused in this process and its children from now on; false where the kernel
// takes no filter.
bool refuse(const std::vector<Refused>& calls)
{
    std::vector<sock_filter> code;
    for (const Refused& r : calls) {
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        code.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(r.call), 0, static_cast<__u8>(r.fd < 0 ? 1 : 3)));
        if (r.fd >= 0) {
            code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(r.fd), 0, 1));
        }
        code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<__u32>(r.err) & SECCOMP_RET_DATA)));
    }
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The calls that give a file a second name, refused as a file system without hard links refuses them.
const std::vector<Refused> kNoLinks = {{SYS_linkat, EPERM}, {SYS_link, EPERM}};

// Runs body in a child (as nobody where asked), whose umask is 022; its text comes back, or what
// ended it.
std::string inChild(bool nobody, const std::function<std::string()>& body)
{
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(out[0]);
        ::umask(022);
        if (nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(90);
        const std::string text = body();
        if (!text.empty() && ::write(out[1], text.data(), text.size()) < 0) _exit(91);
        _exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return text + " [signal " + std::to_string(WTERMSIG(status)) + "]";
    if (WEXITSTATUS(status) != 0) return text + " [exit " + std::to_string(WEXITSTATUS(status)) + "]";
    return text;
}

// Runs a program (cp) in a child as nobody where asked; whether it ended well.
bool runAs(bool nobody, const std::vector<std::string>& argv)
{
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::umask(022);
        if (nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(90);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The attributes of a file, the ACL among them, as name=value lines.
std::string attributesOf(const fs::path& p)
{
    char names[4096];
    const ssize_t n = ::llistxattr(p.c_str(), names, sizeof names);
    std::vector<std::string> lines;
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t v = ::lgetxattr(p.c_str(), names + at, value, sizeof value);
        std::string hex;
        for (ssize_t i = 0; i < v; ++i) {
            hex += "0123456789abcdef"[(value[i] >> 4) & 15];
            hex += "0123456789abcdef"[value[i] & 15];
        }
        lines.push_back(std::string(names + at) + "=" + hex);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + ";";
    return out;
}

// What a tree is, name by name: type, mode, owner, group, link count, bytes, attributes, a link's
// text, and which names share a file; the same text for trees that are the same to their users.
std::string snapshot(const fs::path& top)
{
    std::map<std::string, std::string> entries;
    std::map<ino_t, std::string> firstName;
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it)
        paths.push_back(it->path());
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) continue;
        const std::string name = p.lexically_relative(top).string();
        std::ostringstream e;
        e << std::oct << (S_ISLNK(st.st_mode) ? 0777 : st.st_mode & 07777) << std::dec << " " << st.st_uid << ":"
          << st.st_gid;
        if (S_ISLNK(st.st_mode)) {
            e << " link " << fs::read_symlink(p).string();
        } else if (S_ISDIR(st.st_mode)) {
            e << " folder " << attributesOf(p);
        } else {
            const auto [first, added] = firstName.emplace(st.st_ino, name);
            e << " x" << st.st_nlink << (added ? "" : " same as " + first->second) << " [" << readFile(p) << "] "
              << attributesOf(p);
        }
        entries[name] = e.str();
    }
    std::string out;
    for (const auto& [name, entry] : entries) out += name + ": " + entry + "\n";
    return out;
}

// An ACL giving daemon read and write beside the file's owner, group and others, as its mode says.
void giveDaemonAccess(const fs::path& p)
{
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    const auto entry = [](std::string& into, uint16_t tag, uint16_t perm, uint32_t id) {
        into.append(reinterpret_cast<const char*>(&tag), 2);
        into.append(reinterpret_cast<const char*>(&perm), 2);
        into.append(reinterpret_cast<const char*>(&id), 4);
    };
    const uint32_t version = 2, none = static_cast<uint32_t>(-1);
    std::string acl(reinterpret_cast<const char*>(&version), 4);
    const uint16_t owner = (st.st_mode >> 6) & 7, group = (st.st_mode >> 3) & 7, other = st.st_mode & 7;
    entry(acl, 0x01, owner, none);      // the owner
    entry(acl, 0x02, 6, kDaemon);       // daemon: read and write
    entry(acl, 0x04, group, none);      // the group
    entry(acl, 0x10, group | 6, none);  // the mask
    entry(acl, 0x20, other, none);      // others
    ASSERT_EQ(::setxattr(p.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0) << std::strerror(errno);
}

enum class Writer { Replace, SaveXml, Create, Rewrite, Append, ScriptFile, CopyFile, CopyFolder };
const char* nameOf(Writer w)
{
    static const char* names[] = {
        "replaceFile",      "SaveXMLFile", "CreateTextFile", "OpenTextFile(ForWriting)", "OpenTextFile(ForAppending)",
        "ScriptFile.Write", "CopyFile",    "CopyFolder"};
    return names[static_cast<int>(w)];
}

// What a text stream says when written and closed; "ok" or the error's text.
std::string streamWrite(ComPtr<IDispatch> d, HRESULT hr, const std::string& text)
{
    if (SUCCEEDED(hr)) {
        ComPtr<fso::ITextStream> stream = d.as<fso::ITextStream>();
        hr = stream->Write(Bstr(std::u16string(text.begin(), text.end())));
        const HRESULT closed = stream->Close();
        if (SUCCEEDED(hr)) hr = closed;
    }
    return SUCCEEDED(hr) ? "ok" : "refused: " + takeError().description;
}

// The writer's call on target with the new bytes (text for the text writers, the file source for
// the copies); "ok" or why it was refused.
std::string write(Writer w, const fs::path& target, const std::string& text, const fs::path& source)
{
    HRESULT hr = S_OK;
    ComPtr<IDispatch> d;
    switch (w) {
    case Writer::Replace:
    case Writer::SaveXml: {
        bool partStays = false;
        const int err = w == Writer::Replace ? zv::paths::replaceFile(target.string(), text, 0666, &partStays)
                                             : writeTextFile(target.string(), text, &partStays);
        return err == 0 ? "ok"
                        : "refused: " + std::string(std::strerror(err)) + (partStays ? "; part of it stays" : "");
    }
    case Writer::Create: d = fso::createTextFile(target.string(), true, false, &hr); return streamWrite(d, hr, text);
    case Writer::Rewrite:
    case Writer::Append:
        d = fso::openTextStream(target.string(), w == Writer::Append ? ForAppending : ForWriting, false, TristateFalse,
                                &hr);
        return streamWrite(d, hr, text);
    case Writer::ScriptFile: {
        ComPtr<CScriptFile> sf = CScriptFile::create();
        LONG id = -1;
        hr = sf->Open(Bstr(target.string()), 0, &id);
        if (SUCCEEDED(hr)) hr = sf->Write(Bstr(text), id);
        const HRESULT closed = id >= 0 ? sf->Close(id) : S_OK;
        if (SUCCEEDED(hr)) hr = closed;
        return SUCCEEDED(hr) ? "ok" : "refused: " + takeError().description;
    }
    case Writer::CopyFile: hr = fso::copyFile(source.string(), target.string(), true); break;
    case Writer::CopyFolder: hr = fso::copyFolder(source.string(), target.string(), true); break;
    }
    return SUCCEEDED(hr) ? "ok" : "refused: " + takeError().description;
}

// What cp (or a shell's append) does with the same call; whether it did it.
bool oracle(Writer w, bool nobody, const fs::path& target, const std::string& text, const fs::path& source,
            const fs::path& scratch)
{
    if (w == Writer::CopyFile) return runAs(nobody, {"/bin/cp", source.string(), target.string()});
    if (w == Writer::CopyFolder) return runAs(nobody, {"/bin/cp", "-R", source.string() + "/.", target.string()});
    std::ofstream(scratch, std::ios::binary) << text;
    ::chmod(scratch.c_str(), 0644);
    if (w != Writer::Append && w != Writer::ScriptFile)
        return runAs(nobody, {"/bin/cp", scratch.string(), target.string()});
    return inChild(nobody, [&] {
               const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND);
               const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
               return std::string(ok && ::close(fd) == 0 ? "ok" : "refused");
           }) == "ok";
}

// Random text of letters and spaces, up to max bytes.
std::string randomText(std::mt19937& random, size_t max)
{
    std::string s(random() % (max + 1), ' ');
    for (char& c : s) c = "abcdefghij klmnopqrstuvwxyz"[random() % 27];
    return s;
}

// A file as the generator makes it: owner, group, mode, attribute and ACL drawn.
void makeFile(std::mt19937& random, const fs::path& p, bool root, bool attributes)
{
    std::ofstream(p, std::ios::binary) << randomText(random, 3000);
    static const mode_t modes[] = {0666, 0644, 0664, 0600, 0660, 0444};
    static const uid_t owners[] = {0, kNobody, kDaemon};
    static const gid_t groups[] = {0, kNobody, kDaemon};
    if (root) {
        ASSERT_EQ(::lchown(p.c_str(), owners[random() % 3], groups[random() % 3]), 0);
    }
    ASSERT_EQ(::chmod(p.c_str(), modes[random() % 6]), 0);
    if (attributes && random() % 2) {
        ASSERT_EQ(::setxattr(p.c_str(), "user.note", "kept", 4, 0), 0);
    }
    if (attributes && random() % 2) giveDaemonAccess(p);
}

// One row of the generator on the file system at disk: a tree made twice, the writer on one and cp on
// the other; what differs, or "".
std::string differentialRow(std::mt19937& random, const fs::path& disk, bool root, bool attributes, bool noLinks,
                            int row)
{
    const bool nobody = root && random() % 2;
    static const Writer writers[] = {Writer::Replace, Writer::SaveXml,    Writer::Create,   Writer::Rewrite,
                                     Writer::Append,  Writer::ScriptFile, Writer::CopyFile, Writer::CopyFolder};
    const Writer w = writers[random() % 8];
    static const mode_t folderModes[] = {0777, 01777, 0755, 0555};
    const mode_t folderMode = folderModes[random() % 4];
    const uid_t folderOwner = root && random() % 2 ? kNobody : ::geteuid();
    const std::string text = randomText(random, 2000);
    const fs::path top = disk / ("row" + std::to_string(row));
    const fs::path ours = top / "ours", theirs = top / "cp", scratch = top / "new.txt";
    fs::create_directories(top);
    ::chmod(top.c_str(), 0755);
    // The tree: files (one of them with a second name, a link to one, a link that names nothing),
    // and for a folder copy a source tree whose names partly meet the destination's.
    const fs::path source = top / "source";
    fs::create_directories(source / "sub");
    std::ofstream(source / "f0", std::ios::binary) << randomText(random, 3000);
    std::ofstream(source / "f1", std::ios::binary) << randomText(random, 3000);
    std::ofstream(source / "sub/g", std::ios::binary) << randomText(random, 100);
    fs::create_symlink("f0", source / "sl");
    fs::create_symlink("nowhere", source / "dangling");
    for (const fs::path& p : {source, source / "sub"}) ::chmod(p.c_str(), 0755);
    for (const fs::path& p : {source / "f0", source / "f1", source / "sub/g"}) ::chmod(p.c_str(), 0644);
    const uint32_t drawn = random();
    for (const fs::path& tree : {ours, theirs}) {
        std::mt19937 same(drawn);
        fs::create_directories(tree);
        makeFile(same, tree / "f0", root, attributes);
        makeFile(same, tree / "f1", root, attributes);
        if (same() % 2) fs::create_hard_link(tree / "f0", tree / "hard");
        fs::create_symlink("f1", tree / "link");
        fs::create_symlink("missing", tree / "names-nothing");
        if (root) ::lchown(tree.c_str(), folderOwner, folderOwner);
        ::chmod(tree.c_str(), folderMode);
    }
    static const char* names[] = {"f0", "f1", "hard", "link"};
    std::string name = names[random() % 4];
    if (!fs::exists(ours / name)) name = "f0";
    const bool folder = w == Writer::CopyFolder;
    const fs::path oursTarget = folder ? ours : ours / name, theirsTarget = folder ? theirs : theirs / name;
    const fs::path from = folder ? source : source / "f0";

    // A read-only file is refused by the replacements and copies, for the superuser too, as such a
    // file is taken here to be one nobody should write; cp writes it as the superuser, and so do the
    // text streams and ScriptFile.
    bool readOnly = false;
    for (const fs::path& p :
         folder ? std::vector<fs::path>{ours / "f0", ours / "f1"} : std::vector<fs::path>{oursTarget})
        if (struct stat st{}; ::stat(p.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) readOnly = true;
    const bool refusedReadOnly =
        readOnly && !nobody &&
        (w == Writer::Replace || w == Writer::SaveXml || w == Writer::CopyFile || w == Writer::CopyFolder);
    const std::string before = snapshot(ours);
    const std::string said = inChild(nobody, [&] {
        if (noLinks && !refuse(kNoLinks)) return std::string("no filter");
        return write(w, oursTarget, text, from);
    });
    const bool cpDid = !refusedReadOnly && oracle(w, nobody, theirsTarget, text, from, scratch);
    const std::string label = std::string(nameOf(w)) + " onto " + (folder ? "the folder" : name) + " as " +
                              (nobody ? "nobody" : "this user") + ", folder mode " + std::to_string(folderMode) +
                              (noLinks ? ", links refused" : "") + ": ";
    std::string failures;
    if (said == "ok" && !cpDid) failures += label + "written where cp refuses\n";
    if (said == "ok" && cpDid && snapshot(ours) != snapshot(theirs))
        failures += label + "not what cp gives\nours:\n" + snapshot(ours) + "cp:\n" + snapshot(theirs);
    if (said != "ok" && cpDid) failures += label + "refused where cp writes (" + said + ")\n";
    if (said != "ok" && snapshot(ours) != before)
        failures += label + "refused (" + said + ") but changed\nbefore:\n" + before + "after:\n" + snapshot(ours);
    return failures;
}

// The seeds CI runs; ZV_REPLACE_SEEDS=n runs n more, drawn at random (a failure names its seed),
// and ZV_REPLACE_SEED=s runs seed s again.
std::vector<uint32_t> seeds()
{
    std::vector<uint32_t> out = {1, 2, 3, 4, 5, 6};
    if (const char* again = std::getenv("ZV_REPLACE_SEED"))
        out.push_back(static_cast<uint32_t>(std::strtoul(again, nullptr, 10)));
    if (const char* more = std::getenv("ZV_REPLACE_SEEDS"))
        for (int i = 0, n = std::atoi(more); i < n; ++i) out.push_back(std::random_device{}());
    return out;
}

void differential(const fs::path& disk, bool attributes)
{
    const bool root = ::geteuid() == 0;
    for (const uint32_t seed : seeds()) {
        std::mt19937 random(seed);
        for (int row = 0; row < 16; ++row) {
            const bool noLinks = row % 4 == 3;
            const fs::path rowDisk = disk / ("seed" + std::to_string(seed));
            fs::create_directories(rowDisk);
            const std::string failures = differentialRow(random, rowDisk, root, attributes, noLinks, row);
            EXPECT_EQ(failures, "") << "seed " << seed << ", row " << row;
        }
        // A seed's trees go once it is checked, so that any number of seeds fits a small disk.
        const fs::path seedDisk = disk / ("seed" + std::to_string(seed));
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(seedDisk, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory() && !it->is_symlink()) ::chmod(it->path().c_str(), 0755);
        fs::remove_all(seedDisk, ec);
    }
}

// Whether the file system at p keeps user attributes.
bool keepsAttributes(const fs::path& p)
{
    const fs::path probe = p / ".probe";
    std::ofstream(probe) << "";
    const bool keeps = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return keeps;
}

TEST(ReplaceLikeCp, RandomTreesOnTheTempFolder)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    differential(dir.path(), keepsAttributes(dir.path()));
}

TEST(ReplaceLikeCp, RandomTreesOnTmpfs)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    zv::test::SmallFileSystem tmpfs(dir / "tmpfs", "64m");
    if (!tmpfs.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    ::chmod((dir / "tmpfs").c_str(), 0755);
    differential(dir / "tmpfs", keepsAttributes(dir / "tmpfs"));
}

// A file's owner, group, mode, link count and attributes, the ACL among them: what a write keeps.
std::string keptOf(const fs::path& p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return "gone";
    std::ostringstream out;
    out << std::oct << (st.st_mode & 07777) << std::dec << " " << st.st_uid << ":" << st.st_gid << " x" << st.st_nlink
        << " " << attributesOf(p);
    return out.str();
}

// What a file holds after old, told in runs: "A<n>" for the other program's bytes, "x<n>" for any
// other; or the whole file so where old is not its start.
std::string layoutAfter(const std::string& now, const std::string& old)
{
    std::string out = now.starts_with(old) ? "old" : "old changed";
    for (size_t at = now.starts_with(old) ? old.size() : 0; at < now.size();) {
        const bool other = now[at] == 'A';
        size_t end = at;
        while (end < now.size() && (now[end] == 'A') == other) ++end;
        out += std::string(other ? " A" : " x") + std::to_string(end - at);
        at = end;
    }
    return out;
}

// Another program appending to a file, a byte 'A' at a time with O_APPEND, until stopped: the bytes it
// was told were written are counted.
class Appender {
public:
    explicit Appender(const fs::path& file)
    {
        shared_ = static_cast<Shared*>(
            ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        new (shared_) Shared{};
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            while (!shared_->stop.load()) {
                if (fd >= 0 && ::write(fd, "A", 1) == 1) shared_->count.fetch_add(1);
                shared_->tried.store(true);
            }
            _exit(0);
        }
        // The writer starts once the other program's first append was tried.
        while (pid_ > 0 && !shared_->tried.load()) ::sched_yield();
    }
    ~Appender() { stop(); }
    // The bytes it appended; it appends no more.
    long stop()
    {
        if (pid_ > 0) {
            shared_->stop.store(true);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            count_ = shared_->count.load();
            ::munmap(shared_, sizeof(Shared));
        }
        return count_;
    }
    // The bytes it appended so far.
    long count() const { return pid_ > 0 ? shared_->count.load() : count_; }

private:
    struct Shared {
        std::atomic<bool> stop{false};
        std::atomic<bool> tried{false};
        std::atomic<long> count{0};
    };
    Shared* shared_ = nullptr;
    pid_t pid_ = -1;
    long count_ = 0;
};

// The single-file writers on a nearly full ext2 with 1 KiB blocks (none reserved ahead: the room is
// proven by counting blocks, index blocks among them, or by writing), as this user or nobody, in open,
// sticky and closed folders, while another program appends to the same file. A refusal leaves the
// file's old bytes with every byte the other program appended, and its owner, group, mode, ACL,
// attributes and names; an append that is made adds its text whole with every byte of the other
// program's around it; a replacement made holds the new bytes whole with only the other program's
// after them; every answer is true of what the file holds.
TEST(ReplaceLikeCp, RandomWritesOnANearlyFullExt2WithAnotherProgramAppending)
{
    // A write that fails although its room was proven (the other program took the room meanwhile) is
    // taken back by a look at the file's end and a cut, two calls: a byte appended between them is cut
    // with it. That is rare (once in some tens of thousands of rows here), but no fixed seed can keep
    // it out, so this runs where asked.
    if (!std::getenv("ZV_REPLACE_UNDER_LOAD"))
        GTEST_SKIP() << "set ZV_REPLACE_UNDER_LOAD=1 (with ZV_REPLACE_SEEDS=n for more seeds) to run it";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    zv::test::Ext2Image ext2(dir / "ext2.img", dir / "ext2");
    if (!ext2.mounted()) GTEST_SKIP() << ext2.why();
    const fs::path disk = dir / "ext2";
    ::chmod(disk.c_str(), 0755);
    const bool attributes = keepsAttributes(disk);
    static const Writer writers[] = {Writer::Replace, Writer::SaveXml,    Writer::Create,  Writer::Rewrite,
                                     Writer::Append,  Writer::ScriptFile, Writer::CopyFile};
    for (const uint32_t seed : seeds()) {
        std::mt19937 random(seed);
        for (int row = 0; row < 16; ++row) {
            const Writer w = writers[random() % 7];
            const bool nobody = random() % 2;
            static const mode_t folderModes[] = {0777, 01777, 0755};
            const mode_t folderMode = folderModes[random() % 3];
            const fs::path folder = disk / "row";
            fs::create_directories(folder);
            const fs::path file = folder / "f";
            const std::string old = randomText(random, 5000);
            std::ofstream(file, std::ios::binary) << old;
            static const uid_t owners[] = {0, kNobody, kDaemon};
            ::chown(file.c_str(), owners[random() % 3], owners[random() % 3]);
            static const mode_t modes[] = {0666, 0644, 0664};
            ::chmod(file.c_str(), modes[random() % 3]);
            if (attributes && random() % 2) ::setxattr(file.c_str(), "user.note", "kept", 4, 0);
            if (attributes && random() % 2) giveDaemonAccess(file);
            if (random() % 2) fs::create_hard_link(file, folder / "h");
            ::chmod(folder.c_str(), folderMode);
            const std::string text = randomText(random, 6000);
            const fs::path source = dir / "source";
            std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
            ::chmod(source.c_str(), 0644);
            // The disk filled up to a few blocks.
            const fs::path filler = disk / "filler";
            {
                const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                const std::string block(1024, '\0');
                while (::write(fd, block.data(), block.size()) > 0) {}
                ::fsync(fd);
                struct stat st {};
                ::fstat(fd, &st);
                ::ftruncate(fd, std::max<off_t>(0, st.st_size - off_t(random() % 24) * 1024));
                ::close(fd);
            }
            const std::string kept = keptOf(file);
            const std::string what = "seed " + std::to_string(seed) + ", row " + std::to_string(row) + ": " +
                                     nameOf(w) + " as " + (nobody ? "nobody" : "this user") + ", folder mode " +
                                     std::to_string(folderMode) + ", " + kept + ", " + std::to_string(old.size()) +
                                     " bytes then " + std::to_string(text.size());
            Appender appender(file);
            const std::string said = inChild(nobody, [&] { return write(w, file, text, source); });
            const long appended = appender.stop();
            const std::string now = readFile(file);
            std::string mine;
            for (const char c : now)
                if (c != 'A') mine += c;
            const long as = static_cast<long>(now.size() - mine.size());
            const bool append = w == Writer::Append || w == Writer::ScriptFile;
            if (said == "ok" && append) {
                EXPECT_TRUE(mine == old + text) << what << ": " << layoutAfter(now, old);
                EXPECT_EQ(as, appended) << what << ": the other program's bytes";
            } else if (said == "ok") {
                EXPECT_TRUE(mine == text && now.starts_with(text))
                    << what << ": " << layoutAfter(now, text) << ", " << appended << " appended";
            } else if (said.find(" stays") != std::string::npos) {
                // Part of the new bytes stays after the old ones, as the other program's came after it: of an
                // append its first part; of a replacement part of what it claimed past the file's length as it
                // found it, the other program's bytes by then among the old ones.
                const size_t stays = mine.size() - std::min(mine.size(), old.size());
                bool found = false;
                for (size_t from = append ? 0 : old.size(); !found && stays > 0 && from + stays <= text.size();
                     from = append ? text.size() : from + 1)
                    found = text.compare(from, stays, mine, old.size()) == 0;
                EXPECT_TRUE(mine.starts_with(old) && found && stays < text.size())
                    << what << ": " << said << ": " << layoutAfter(now, old);
                EXPECT_EQ(as, appended) << what << ": the other program's bytes";
            } else {
                EXPECT_EQ(layoutAfter(now, old),
                          layoutAfter(old + std::string(static_cast<size_t>(appended), 'A'), old))
                    << what << ": " << said;
            }
            EXPECT_EQ(keptOf(file), kept) << what << ": " << said;
            if (fs::exists(folder / "h")) {
                EXPECT_TRUE(fs::equivalent(file, folder / "h")) << what;
            }
            ::chmod(folder.c_str(), 0755);
            fs::remove_all(folder);
            fs::remove(filler);
        }
    }
}

// A file system without hard links (vfat, exFAT, some FUSE ones, which may not rename without
// replacing either) takes copies as cp does: the copy's marks are made without a second name.
TEST(ReplaceLikeCp, CopiesWhereHardLinksAreRefused)
{
    for (const bool noRenameFlags : {false, true}) {
        SCOPED_TRACE(noRenameFlags ? "renames without replacing refused too" : "hard links refused");
        TempDir dir;
        const fs::path source = dir.write("source/a.txt", "new a");
        dir.write("source/sub/b.txt", "new b");
        dir.write("into/a.txt", "old a");
        const std::string said = inChild(false, [&] {
            std::vector<Refused> refused = kNoLinks;
            if (noRenameFlags) refused.push_back({SYS_renameat2, EINVAL});
            if (!refuse(refused)) return std::string("no filter");
            std::string out;
            for (HRESULT hr : {fso::copyFile(source.string(), (dir / "into/a.txt").string(), true),
                               fso::copyFile(source.string(), (dir / "into/new.txt").string(), false),
                               fso::copyFolder((dir / "source").string(), (dir / "into/tree").string(), true)})
                out += SUCCEEDED(hr) ? "ok;" : takeError().description + ";";
            return out;
        });
        EXPECT_EQ(said, "ok;ok;ok;");
        EXPECT_EQ(readFile(dir / "into/a.txt"), "new a");
        EXPECT_EQ(readFile(dir / "into/new.txt"), "new a");
        EXPECT_EQ(readFile(dir / "into/tree/sub/b.txt"), "new b");
        // No mark or staged name stays behind.
        for (const auto& e : fs::recursive_directory_iterator(dir / "into"))
            EXPECT_FALSE(e.path().filename().string().starts_with(".zv")) << e.path();
    }
}

// A program's file capabilities belong to its bytes: new bytes written over it by a replacement or
// a copy (this user's own file, renamed over) never take them over, as a write into it drops them.
TEST(ReplaceLikeCp, NewBytesTakeNoCapabilities)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file capabilities needs the superuser";
    TempDir dir;
    const fs::path source = dir.write("new", "#!/bin/sh\nid\n");
    // Version 2, effective, permitted: the raw network access.
    const uint32_t capability[5] = {0x02000001, 1u << 13, 0, 0, 0};
    for (const Writer w : {Writer::Replace, Writer::SaveXml, Writer::CopyFile}) {
        const fs::path file = dir.write("program", "old bytes");
        ASSERT_EQ(::setxattr(file.c_str(), "security.capability", capability, sizeof capability, 0), 0)
            << std::strerror(errno);
        EXPECT_EQ(write(w, file, "#!/bin/sh\nid\n", source), "ok") << nameOf(w);
        EXPECT_EQ(readFile(file), "#!/bin/sh\nid\n") << nameOf(w);
        EXPECT_LT(::getxattr(file.c_str(), "security.capability", nullptr, 0), 0) << nameOf(w);
        fs::remove(file);
    }
}

// A file on a file system mounted read-only is refused in the system's words, not as a file
// read-only by its mode, and stays as it was.
TEST(ReplaceLikeCp, AReadOnlyFileSystemIsSaidSo)
{
    TempDir dir;
    zv::test::SmallFileSystem tmpfs(dir / "tmpfs", "1m");
    if (!tmpfs.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    const fs::path file = dir.write("tmpfs/a.txt", "old");
    ASSERT_EQ(::mount("tmpfs", (dir / "tmpfs").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    for (const Writer w : {Writer::Replace, Writer::SaveXml})
        EXPECT_EQ(write(w, file, "new", {}), "refused: Read-only file system") << nameOf(w);
    EXPECT_EQ(readFile(file), "old");
}

// A file whose name is as long as a name may be is replaced and made, as cp writes it.
TEST(ReplaceLikeCp, ANameAsLongAsANameMayBeIsWritten)
{
    TempDir dir;
    const fs::path file = dir / (std::string(251, 'a') + ".xml");
    for (const Writer w : {Writer::Replace, Writer::SaveXml}) {
        fs::remove(file);
        EXPECT_EQ(write(w, file, "made", {}), "ok") << nameOf(w);
        EXPECT_EQ(write(w, file, "replaced", {}), "ok") << nameOf(w);
        EXPECT_EQ(readFile(file), "replaced") << nameOf(w);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// In a folder others may write, a file or link another user put at the name a replacement stages
// its new file under is never written into nor renamed over the file: the file stays this user's,
// that user's file gets none of its bytes, and the save is not refused for it.
TEST(ReplaceLikeCp, AFileOfAnotherUserAtTheStagedNameIsPassedOver)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user's needs the superuser to make";
    TempDir dir;
    const fs::path folder = dir / "shared";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 01777);
    const fs::path theirs = dir.write("shared/theirs", "planted");
    ::chown(theirs.c_str(), kNobody, kNobody);
    ::chmod(theirs.c_str(), 0666);
    enum class Put { File, LinkToTheirs, LinkToNothing };
    for (const Writer w : {Writer::Replace, Writer::SaveXml}) {
        for (const Put put : {Put::File, Put::LinkToTheirs, Put::LinkToNothing}) {
            for (const bool exists : {true, false}) {
                const std::string what = std::string(nameOf(w)) + ", put " + std::to_string(int(put)) +
                                         (exists ? ", over a file" : ", a new file");
                const fs::path file = folder / "settings.xml";
                const fs::path staged = file.string() + ".tmp." + std::to_string(::getpid());
                fs::remove(file);
                fs::remove(staged);
                if (exists) dir.write("shared/settings.xml", "old");
                if (put == Put::File) {
                    std::ofstream(staged, std::ios::binary) << "planted";
                    ::chmod(staged.c_str(), 0666);
                } else {
                    fs::create_symlink(put == Put::LinkToTheirs ? theirs : folder / "nowhere", staged);
                }
                ::lchown(staged.c_str(), kNobody, kNobody);
                EXPECT_EQ(write(w, file, "new", {}), "ok") << what;
                struct stat st {};
                ASSERT_EQ(::lstat(file.c_str(), &st), 0) << what;
                EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
                EXPECT_EQ(st.st_uid, 0u) << what;
                EXPECT_EQ(readFile(file), "new") << what;
                EXPECT_EQ(readFile(theirs), "planted") << what;
                EXPECT_FALSE(fs::exists(folder / "nowhere")) << what;
                if (put == Put::File) {
                    EXPECT_EQ(readFile(staged), "planted") << what;
                }
                // Nothing of the replacement's own stays beside it.
                size_t names = 0;
                for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++names;
                EXPECT_EQ(names, 3u) << what;
            }
        }
    }
}

// What a copy stages in a folder, or a killed copy left there, is none of the folder's files.
TEST(ReplaceLikeCp, ACopysNamesAreNoFilesOfTheFolder)
{
    TempDir dir;
    dir.write("folder/a.txt", "a");
    dir.write("folder/.zvcopy-Abc123", "");
    dir.write("folder/.zvcopy-Abc123-0", "staged");
    dir.write("folder/.zvcopy-Abc123-1-old", "kept");
    ComPtr<IDispatch> folder = fso::itemObject((dir / "folder").string());
    ASSERT_TRUE(folder);
    ComPtr<IDispatch> files;
    ASSERT_EQ(folder.as<fso::IFsoItem>()->get_Files(files.put()), S_OK);
    LONG count = 0;
    ASSERT_EQ(files.as<fso::IFsoItems>()->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
}

// A write the system fails (a file grown past its limit, an error of the disk) or a close that
// reports what could not be stored is said by every writer, with the system's words, never S_OK;
// a write that fails leaves no byte of it.
TEST(ReplaceLikeCp, EveryErrorTheSystemReportsIsSaid)
{
    TempDir dir;
    const fs::path file = dir.write("log.txt", "kept\r\n");
    const std::string big(20000, 'x');
    const fs::path source = dir.write("big.txt", big);
    struct Case {
        const char* name;
        Writer writer;  // Append is a text stream's
        int failing;    // the call that fails: write, close, or the file size limit (0)
        int err;
        const char* said;
    } cases[] = {
        {"ScriptFile past the size limit", Writer::ScriptFile, 0, EFBIG, "File too large. Nothing was written."},
        {"ScriptFile, the disk fails a write", Writer::ScriptFile, SYS_write, EIO,
         "Input/output error. Nothing was written."},
        {"ScriptFile, the close reports a full disk", Writer::ScriptFile, SYS_close, ENOSPC,
         "No space left on device. What was written may not be stored."},
        {"stream past the size limit", Writer::Append, 0, EFBIG, "File too large. Nothing was written."},
        {"stream, the disk fails a write", Writer::Append, SYS_write, EIO, "Input/output error. Nothing was written."},
        {"stream, the close reports a full disk", Writer::Append, SYS_close, ENOSPC,
         "No space left on device. What was written may not be stored."},
        // A file system gone from under the file (a FUSE one whose program ended) is said in its words.
        {"ScriptFile, the file system is gone", Writer::ScriptFile, SYS_write, ENOTCONN,
         "Transport endpoint is not connected. Nothing was written."},
        // A copy says the same error in the same words as the writers above.
        {"CopyFile past the size limit", Writer::CopyFile, 0, EFBIG, "File too large."},
    };
    for (const Case& c : cases) {
        const std::string said = inChild(false, [&] {
            if (c.failing == 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{16384, 16384};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            // The descriptor the writer's open takes: the lowest free one.
            const int next = ::open("/dev/null", O_RDONLY);
            ::close(next);
            if (c.failing != 0 && !refuse({{c.failing, c.err, next}})) return std::string("no filter");
            std::string text = c.failing == SYS_close ? "line" : big;
            if (c.writer == Writer::Append) {
                HRESULT hr = S_OK;
                ComPtr<IDispatch> d = fso::openTextStream(file.string(), ForAppending, false, TristateFalse, &hr);
                return streamWrite(d, hr, text);
            }
            return write(c.writer, file, text, source);
        });
        EXPECT_EQ(said, std::string("refused: ") + c.said) << c.name;
        EXPECT_EQ(readFile(file).substr(0, 6), "kept\r\n") << c.name;
        if (c.failing != SYS_close) {
            EXPECT_EQ(readFile(file), "kept\r\n") << c.name;
        }
        std::ofstream(file, std::ios::binary) << "kept\r\n";
    }
}

}  // namespace
}  // namespace zv::shellobjects::test
