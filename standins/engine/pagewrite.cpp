#include "pagewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "panes.h"
#include "pathutil.h"
#include "project.h"

#include "platform/paths/errors.h"
#include "platform/paths/paths.h"
#include "platform/paths/replace.h"
#include "platform/text/utf.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/trash.h"

namespace zv::engine {

PlannedFile& FilePlan::add(const fs::path& target, std::optional<zv::paths::FileVersion> known)
{
    PlannedFile f;
    f.target = target;
    f.known = known;
    files.push_back(std::move(f));
    return files.back();
}

void FilePlan::write(const fs::path& target, std::string bytes, std::optional<zv::paths::FileVersion> known)
{
    add(target, known).bytes = std::move(bytes);
}

void FilePlan::writeText(const fs::path& target, std::u16string text, std::optional<zv::paths::FileVersion> known,
                         const fs::path& encodedLike)
{
    PlannedFile& f = add(target, known);
    f.text = std::move(text);
    f.encodedLike = encodedLike;
}

bool FilePlan::copy(const fs::path& from, const fs::path& to)
{
    std::string bytes;
    if (from == to) return false;
    if (zv::paths::readWholeFile(from.string(), bytes) != 0) {
        mustBeAbsent(to);
        return false;
    }
    PlannedFile& f = add(to, std::nullopt);
    f.bytes = std::move(bytes);
    f.mustBeNew = true;
    f.modeOf = from;
    f.carried = true;
    return true;
}

bool FilePlan::move(const fs::path& from, const fs::path& to, std::optional<zv::paths::FileVersion> known)
{
    if (!copy(from, to)) return false;
    remove(from, known);
    return true;
}

void FilePlan::mustBeAbsent(const fs::path& target)
{
    PlannedFile& f = add(target, std::nullopt);
    f.checkOnly = true;
    f.mustBeNew = true;
}

void FilePlan::remove(const fs::path& target, std::optional<zv::paths::FileVersion> known)
{
    add(target, known).remove = true;
}

void FilePlan::discard(const fs::path& target, std::optional<zv::paths::FileVersion> known)
{
    PlannedFile& f = add(target, known);
    f.remove = true;
    f.toTrash = true;
}

void FilePlan::copyOver(const fs::path& from, const fs::path& to)
{
    PlannedFile& f = add(to, std::nullopt);
    f.copiedFrom = from;
    f.modeOf = from;
}

void FilePlan::rename(const fs::path& from, const fs::path& to)
{
    PlannedFile& f = add(to, std::nullopt);
    f.renamedFrom = from;
    f.mustBeNew = true;
}

void FilePlan::check(const fs::path& target, std::optional<zv::paths::FileVersion> known)
{
    add(target, known).checkOnly = true;
}

PlannedFile* FilePlan::find(const fs::path& target)
{
    for (auto& f : files)
        if (f.target == target && !f.remove && !f.checkOnly) return &f;
    return nullptr;
}

namespace {

bool isThere(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// The ending of a name beside a target for a step of this operation (".<name>.<kind>-<pid>-<n>", the name cut short
// as every staged name is), one no other operation of this process uses: two operations may stage the same file at
// once (a folder delete holding the project file while a page closing under it is saved).
std::string besideEnd(const char* kind)
{
    static std::atomic<unsigned long> next{0};
    return "." + std::string(kind) + "-" + std::to_string(::getpid()) + "-" + std::to_string(next++);
}

// A name beside target for a step of this operation, in target's folder (so that a rename puts it in place).
fs::path besideName(const fs::path& target, const char* kind)
{
    return target.parent_path() / (zv::paths::stagedStem(target.filename().string(), ".") + besideEnd(kind));
}

// Whether the file name name is one a step of kind staged beside the file named target.
bool stagedBeside(const std::string& name, const fs::path& target, const char* kind)
{
    return name.rfind(zv::paths::stagedStem(target.filename().string(), ".") + "." + kind + "-", 0) == 0;
}

// Where path leads through its symbolic links (path itself when it is none, or a loop of them).
fs::path throughLinks(const fs::path& path)
{
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::error_code ec;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return at;
        at = (to.is_absolute() ? to : at.parent_path() / to).lexically_normal();
    }
    return path;
}

void syncFolder(const fs::path& folder);
int writeNew(fs::path* path, const fs::path& beside, const char* kind, const std::string* bytes, const fs::path& from,
             mode_t mode, const fs::path& old = {}, bool* carried = nullptr);

// When the process pid started (seconds since the epoch), from the system's own record of it.
std::optional<time_t> processStart(long pid)
{
    std::string stat, system;
    if (zv::paths::readWholeFile("/proc/" + std::to_string(pid) + "/stat", stat, nullptr, 4096) != 0 ||
        zv::paths::readWholeFile("/proc/stat", system, nullptr, size_t(1) << 20) != 0)
        return std::nullopt;
    // Its start is the 22nd field, the 20th after the name in parentheses (which may hold anything).
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    size_t at = close + 1;
    std::string field;
    for (int n = 0; n < 20; ++n) {
        at = stat.find_first_not_of(' ', at);
        if (at == std::string::npos) return std::nullopt;
        const size_t end = stat.find(' ', at);
        field = stat.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end;
    }
    const size_t boot = system.find("\nbtime ");
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (boot == std::string::npos || ticks <= 0 || field.empty() ||
        field.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return time_t(std::strtoll(system.c_str() + boot + 7, nullptr, 10) +
                  std::strtoll(field.c_str(), nullptr, 10) / ticks);
}

// Whether the process named by digits, which wrote the file madeBy, is gone: no process has that pid, or (written
// is the file's own content time: a journal or a staged file, written once) the one that has it started after the
// file was written, the pid used again, as after a restart of the machine, when an interrupted save most needs
// putting back. An old file set aside is a link, whose content time is the old file's: only a pid no process has
// counts for it. Another user's process, or one whose start cannot be read, lives.
bool goneSince(const std::string& digits, const fs::path& madeBy, bool written = true)
{
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) return false;
    if (::kill(pid_t(pid), 0) != 0) return errno == ESRCH;
    if (!written) return false;
    struct stat st {};
    if (::lstat(madeBy.c_str(), &st) != 0) return false;
    const std::optional<time_t> started = processStart(pid);
    return started && *started > st.st_mtime + 2;  // a margin for the rounding of both clocks
}

// The journal's text: a header, then a line per step, each path as "<length>:<bytes>" (a name may hold anything).
std::string journalText(const std::vector<JournalEntry>& steps)
{
    std::string out = "zvjournal 2\n";
    auto field = [&out](const std::string& p) { out += std::to_string(p.size()) + ":" + p; };
    for (const JournalEntry& e : steps) {
        out += e.kind;
        field(e.target.string());
        field(e.aside.string());
        field(e.other.string());
        field(std::to_string(e.device) + "." + std::to_string(e.inode));
        out += '\n';
    }
    return out;
}

// A journal read back, or none when it is not one. Only names a commit of this project could have made count: every
// path inside the project's folder, an old file set aside and a staged file beside their target under our names.
std::optional<std::vector<JournalEntry>> readJournal(const fs::path& path, const fs::path& projectFolder)
{
    // Only a journal of this user's own, not a link: one another user could write must not move this user's files.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
    std::string text;
    if (zv::paths::readWholeFile(path.string(), text, nullptr, size_t(4) << 20) != 0) return std::nullopt;
    const std::string head = "zvjournal 2\n";
    if (text.compare(0, head.size(), head) != 0) return std::nullopt;
    size_t at = head.size();
    auto field = [&](fs::path& p) {
        const size_t colon = text.find(':', at);
        if (colon == std::string::npos || colon == at || colon - at > 6 ||
            text.find_first_not_of("0123456789", at) != colon)
            return false;
        const size_t n = std::strtoul(text.substr(at, colon - at).c_str(), nullptr, 10);
        if (n > text.size() - colon - 1) return false;
        p = text.substr(colon + 1, n);
        at = colon + 1 + n;
        return true;
    };
    // Inside where its folder's links lead: a rename through a link in the project is no way out.
    std::error_code ec;
    const fs::path realProject = fs::weakly_canonical(projectFolder, ec);
    auto within = [](const fs::path& p, const fs::path& folder) {
        const fs::path rel = p.lexically_relative(folder);
        return !rel.empty() && *rel.begin() != "..";
    };
    auto inside = [&](const fs::path& p) {
        // By where it leads, not its spelling: the project opened through a link to its folder writes journals
        // whose paths the next open, through its real folder, must still take for its own.
        if (p.empty() || !p.is_absolute() || p.lexically_normal() != p) return false;
        std::error_code e;
        const fs::path realFolder = fs::weakly_canonical(p.parent_path(), e);
        return !e && (realFolder == realProject || within(realFolder, realProject));
    };
    auto besideAs = [](const fs::path& p, const fs::path& target, const char* kind) {
        return p.empty() ||
               (p.parent_path() == target.parent_path() && stagedBeside(p.filename().string(), target, kind));
    };
    std::vector<JournalEntry> out;
    while (at < text.size()) {
        JournalEntry e;
        e.kind = text[at++];
        fs::path identity;
        if ((e.kind != 'W' && e.kind != 'R' && e.kind != 'D' && e.kind != 'P') || !field(e.target) || !field(e.aside) ||
            !field(e.other) || !field(identity) || at >= text.size() || text[at++] != '\n')
            return std::nullopt;
        const std::string id = identity.string();
        const size_t dot = id.find('.');
        if (dot == 0 || dot == std::string::npos || dot + 1 == id.size() || dot > 20 || id.size() - dot > 21 ||
            id.find_first_not_of("0123456789.") != std::string::npos || id.find('.', dot + 1) != std::string::npos)
            return std::nullopt;
        e.device = std::strtoull(id.substr(0, dot).c_str(), nullptr, 10);
        e.inode = std::strtoull(id.substr(dot + 1).c_str(), nullptr, 10);
        if (!inside(e.target) || (!e.aside.empty() && !inside(e.aside)) || !besideAs(e.aside, e.target, "zvold"))
            return std::nullopt;
        if (e.kind == 'R' ? !inside(e.other) : (e.kind == 'W' && !besideAs(e.other, e.target, "zvnew")))
            return std::nullopt;
        if (e.kind == 'P' && (e.aside.empty() || !e.other.empty())) return std::nullopt;
        out.push_back(std::move(e));
    }
    return out;
}

// Where a commit's journal goes when the project's folder is read-only (a page in a writable subfolder is still
// saved): the program's state folder, under a name made from the project file's whole real path, so that every open
// of that project file, and no other, finds it.
fs::path journalStead(const fs::path& projectFile)
{
    // By where the path leads: the project opened through a link to its folder finds its journal by its real one.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(projectFile, ec);
    if (ec) real = projectFile.lexically_normal();
    uint64_t h = 14695981039346656037ull;  // FNV-1a: the same name in every run of the program
    for (unsigned char ch : real.string()) h = (h ^ ch) * 1099511628211ull;
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(h));
    return zv::paths::stateDir() / "journals" / (std::string(key) + "-" + projectFile.filename().string());
}

// The journals of projectFile, beside it and in its stead in the state folder, with the pid each names.
std::vector<std::pair<fs::path, std::string>> journalsBeside(const fs::path& projectFile)
{
    std::vector<std::pair<fs::path, std::string>> out;
    for (const fs::path& like : {projectFile, journalStead(projectFile)}) {
        const std::string prefix = zv::paths::stagedStem(like.filename().string(), ".") + ".zvjournal-";
        std::error_code ec;
        fs::directory_iterator it(like.parent_path(), ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string rest = name.substr(prefix.size());
            out.emplace_back(it->path(), rest.substr(0, rest.find('-')));
        }
    }
    return out;
}

// Every file a journal beside projectFile names: none of them is a leftover to remove.
std::set<fs::path> journalNamed(const fs::path& projectFile)
{
    std::set<fs::path> out;
    for (const auto& [path, pid] : journalsBeside(projectFile))
        if (auto steps = readJournal(path, projectFile.parent_path()))
            for (const JournalEntry& e : *steps)
                for (const fs::path& p : {e.aside, e.other})
                    if (!p.empty()) out.insert(p);
    return out;
}

fs::path projectFileOf(Call& c)
{
    Engine* engine = c.engine();
    return engine && engine->project && engine->project->isOpen() ? engine->project->file() : fs::path();
}

// Writes the commit's journal beside the project file (none without a project or steps): 0 or an errno value.
int writeJournal(Call& c, const std::vector<JournalEntry>& steps, fs::path* journal);

void removeJournal(const fs::path& journal)
{
    if (journal.empty()) return;
    ::unlink(journal.c_str());
    syncFolder(journal.parent_path());
}

// Whether the file something was staged beside is in folder, from the staged name's stem (".<name>", the name cut
// short where it was long): a stem that may have been cut stands for every file whose staged names start with it.
bool stagedForIsThere(const fs::path& folder, const std::string& stem)
{
    if (isThere(folder / stem.substr(1))) return true;
    if (stem.size() < NAME_MAX - zv::paths::kStagedEndRoom - 3) return false;  // not cut
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (zv::paths::stagedStem(it->path().filename().string(), ".") == stem) return true;
    return false;
}

// What a killed operation left in folder: files staged beside their targets (".<name>.zvnew-<pid>-<n>") and
// old files set aside whose new file was put in place (".<name>.zvold-<pid>-<n>" beside "<name>"). Only a
// process that is gone left them, so no live operation owns them. An old file set aside with no file at its
// name stays: it may be the only copy of the user's file.
void dropLeftovers(const fs::path& folder, const std::set<fs::path>& keep)
{
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 2 || name[0] != '.') continue;
        for (const char* kind : {".zvnew-", ".zvold-"}) {
            const size_t at = name.rfind(kind);
            if (at == std::string::npos || at < 2) continue;
            const std::string rest = name.substr(at + 7);
            const size_t dash = rest.find('-');
            if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() ||
                rest.find_first_not_of("0123456789-") != std::string::npos ||
                rest.find('-', dash + 1) != std::string::npos)
                continue;
            if (!goneSince(rest.substr(0, dash), it->path(), kind[3] == 'n')) continue;
            if ((kind[3] == 'o' && !stagedForIsThere(it->path().parent_path(), name.substr(0, at))) ||
                keep.count(it->path()))
                continue;
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
        }
    }
}

void syncFolder(const fs::path& folder)
{
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int writeAll(int fd, const char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno != EINTR) return errno;
        if (n > 0) done += size_t(n);
    }
    return 0;
}

// The bytes of the file at from written to fd: 0 or an errno value.
int copyInto(int fd, const fs::path& from)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    int err = 0;
    char buffer[1 << 16];
    while (err == 0) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        err = writeAll(fd, buffer, size_t(n));
    }
    ::close(in);
    return err;
}

// Writes bytes (or the bytes of the file at from) as a new file of this call's own beside the file beside, named for
// kind, its path in *path: 0 or an errno value (the file removed again on failure). Where old is given (the file it
// replaces), the new file takes its group, ACL and attributes; *carried false where it cannot, and nothing is written.
int writeNew(fs::path* path, const fs::path& beside, const char* kind, const std::string* bytes, const fs::path& from,
             mode_t mode, const fs::path& old, bool* carried)
{
    std::string made;
    int fd = zv::paths::createStaged(
        beside.string(), ".", [kind](int) { return besideEnd(kind); }, 0600, &made);
    if (fd < 0) {
        const int err = errno;
        *path = besideName(beside, kind);  // for the message
        return err;
    }
    *path = made;
    int err = bytes ? writeAll(fd, bytes->data(), bytes->size()) : copyInto(fd, from);
    if (struct stat st{};
        err == 0 && !old.empty() && ::stat(old.c_str(), &st) == 0 &&
        (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 || zv::paths::copyAttributes(old.string(), fd) != 0)) {
        *carried = false;
        err = EPERM;
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ::unlink(path->c_str());
    return err;
}

HRESULT refuse(Call& c, const PlannedFile& f)
{
    const fs::path folder = f.target.parent_path();
    // A copy (a publish's) replaces what an earlier copy left, whatever its mode.
    if (f.copiedFrom.empty() && zv::paths::isReadOnlyFile(f.target.string()))
        return c.fail(E_ACCESSDENIED, c.text("OM_E_ReadOnlyFile", "The file \"%s\" is read-only. Nothing was saved.",
                                             {f.target.string()}));
    // Every file is written beside itself and renamed in, and a file that goes is renamed aside first.
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return c.fail(E_FAIL, c.text("OM_E_NoFolder", "The folder \"%s\" does not exist.", {folder.string()}));
    if (!folder.empty() && zv::paths::isReadOnlyFile(folder.string()))
        return c.fail(E_ACCESSDENIED, c.text("OM_E_ReadOnlyFolder",
                                             "The folder \"%s\" is read-only, so \"%s\" cannot be written. Nothing "
                                             "was saved.",
                                             {folder.string(), f.target.filename().string()}));
    return S_OK;
}

int writeJournal(Call& c, const std::vector<JournalEntry>& steps, fs::path* journal)
{
    journal->clear();
    const fs::path project = projectFileOf(c);
    if (project.empty() || steps.empty()) return 0;
    const std::string text = journalText(steps);
    // Beside the project file; where its folder is read-only (or the journal cannot be written there), in the
    // state folder instead, which the next open looks in too.
    fs::path path;
    int err = EROFS;
    if (!zv::paths::isReadOnlyFile(project.parent_path().string()))
        err = writeNew(&path, project, "zvjournal", &text, {}, 0600);
    if (err != 0) {
        const fs::path stead = journalStead(project);
        std::error_code ec;
        fs::create_directories(stead.parent_path(), ec);
        err = writeNew(&path, stead, "zvjournal", &text, {}, 0600);
    }
    if (err != 0) {
        *journal = path;
        return err;
    }
    syncFolder(path.parent_path());
    *journal = path;
    return 0;
}

// Tells the user what an interrupted commit's roll-back put back, and what it could not.
void sayRolledBack(Call& c, const std::vector<fs::path>& back, const std::vector<fs::path>& notBack)
{
    auto list = [](const std::vector<fs::path>& files) {
        std::string out;
        for (const fs::path& f : files) out += (out.empty() ? "" : ", ") + f.string();
        return out;
    };
    Engine* engine = c.engine();
    if (!engine) return;
    if (!back.empty())
        engine->message(zvMessageWarning,
                        c.text("OM_M_RolledBack",
                               "An earlier save was interrupted before it ended; these files were put back as they "
                               "were before it: %s.",
                               {list(back)}));
    if (!notBack.empty())
        engine->message(zvMessageWarning, c.text("OM_M_NotRolledBack",
                                                 "An earlier save was interrupted, and these files could not be put "
                                                 "back as they were before it: %s.",
                                                 {list(notBack)}));
    // The messages are hidden until asked for: what happened to the user's files shows itself.
    if ((!back.empty() || !notBack.empty()) && engine->messages) engine->messages->Show(1);
}

}  // namespace

namespace {
int (*commitFault)(size_t, const char*, void*) = nullptr;
void* commitFaultContext = nullptr;
}  // namespace

std::vector<fs::path> rollBackInterrupted(const fs::path& projectFile, std::vector<fs::path>* notBack)
{
    std::vector<fs::path> back;
    for (const auto& [journal, pid] : journalsBeside(projectFile)) {
        if (!goneSince(pid, journal)) continue;
        std::optional<std::vector<JournalEntry>> steps = readJournal(journal, projectFile.parent_path());
        if (!steps) continue;  // not a journal of ours: left alone, and it names nothing
        bool whole = true;
        auto failed = [&](const fs::path& p) {
            whole = false;
            if (notBack) notBack->push_back(p);
        };
        // Only what the commit put at a name is taken away or written over: a file someone put there since (a new
        // project where the old one was) stays, and the journal with it.
        auto ours = [](const fs::path& p, const JournalEntry& e) {
            struct stat st {};
            return ::lstat(p.c_str(), &st) == 0 && uint64_t(st.st_dev) == e.device && uint64_t(st.st_ino) == e.inode;
        };
        for (auto it = steps->rbegin(); it != steps->rend(); ++it) {
            const JournalEntry& e = *it;
            if (e.kind == 'P') {
                // Written in place: its old bytes back from their copy, unless it holds them still. A claim's bytes
                // at its end, or a write cut short, are gone with them.
                std::string old, now;
                if (!ours(e.target, e) || zv::paths::readWholeFile(e.aside.string(), old) != 0) {
                    failed(e.target);
                    continue;
                }
                if (zv::paths::readWholeFile(e.target.string(), now) != 0 || now != old) {
                    if (zv::paths::replaceFile(e.target.string(), old, 0644) != 0) {
                        failed(e.target);
                        continue;
                    }
                    back.push_back(e.target);
                }
                ::unlink(e.aside.c_str());
                continue;
            }
            if (e.kind == 'R') {
                // Renamed: back to where it was, unless it never went.
                if (isThere(e.target) && !isThere(e.other) && ours(e.target, e)) {
                    if (::rename(e.target.c_str(), e.other.c_str()) == 0)
                        back.push_back(e.other);
                    else
                        failed(e.other);
                }
                continue;
            }
            if (!e.aside.empty() && isThere(e.aside)) {
                struct stat a {
                }, t{};
                if (::lstat(e.aside.c_str(), &a) == 0 && ::lstat(e.target.c_str(), &t) == 0 && a.st_dev == t.st_dev &&
                    a.st_ino == t.st_ino) {
                    ::unlink(e.aside.c_str());  // linked aside, the old file still at its name
                } else if ((isThere(e.target) && !(e.kind == 'W' && ours(e.target, e))) ||
                           ::rename(e.aside.c_str(), e.target.c_str()) != 0) {
                    failed(e.target);
                } else {
                    back.push_back(e.target);
                }
            } else if (e.kind == 'W' && e.aside.empty() && !isThere(e.other) && ours(e.target, e)) {
                // A new file the commit put in place, where there was none.
                if (::unlink(e.target.c_str()) == 0)
                    back.push_back(e.target);
                else
                    failed(e.target);
            }
            if (e.kind == 'W' && isThere(e.other)) ::unlink(e.other.c_str());
        }
        if (!whole) continue;  // the journal stays, and so does every file it names
        for (const JournalEntry& e : *steps) syncFolder(e.target.parent_path());
        ::unlink(journal.c_str());
        syncFolder(journal.parent_path());
    }
    return back;
}

void rollBackInterrupted(Call& c, const fs::path& projectFile)
{
    std::vector<fs::path> notBack;
    const std::vector<fs::path> back = rollBackInterrupted(projectFile, &notBack);
    sayRolledBack(c, back, notBack);
}

// A file written over in place: open from the staging on, its room claimed when the plan is put, and given
// back (every byte as it was) unless put.
struct StagedPlan::InPlace {
    int fd = -1;
    std::unique_ptr<zv::paths::InPlaceReplacement> replacement;
    ~InPlace()
    {
        replacement.reset();
        if (fd >= 0) ::close(fd);
    }
};

HRESULT stage(Call& c, const FilePlan& plan, StagedPlan& out, bool write)
{
    out.drop();
    out.answered_.clear();
    // A file the plan writes over that is a symbolic link is written where the link leads, and the link stays.
    std::vector<PlannedFile> files = plan.files;
    for (PlannedFile& f : files)
        if (!f.remove && !f.mustBeNew) f.target = throughLinks(f.target);
    std::set<fs::path> goes;  // files the plan removes: a new file may take their name
    for (const auto& f : files)
        if (f.remove) goes.insert(f.target);

    // 1. Everything that refuses the plan, before any question and any write.
    std::vector<std::optional<std::string>> bytes(files.size());
    std::vector<std::optional<std::string>> before(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const PlannedFile& f = files[i];
        if (f.remove && !isThere(f.target)) continue;
        if (HRESULT hr = refuse(c, f); FAILED(hr)) return hr;
        if (f.remove) continue;
        if (f.mustBeNew && isThere(f.target) && !goes.count(f.target))
            return c.fail(E_FAIL, c.text("OM_E_FileExists", "A file \"%s\" already exists. Nothing was moved or saved.",
                                         {f.target.string()}));
        if (f.checkOnly) continue;
        if (!f.renamedFrom.empty()) {
            // What is renamed leaves its folder, which is checked as a target's.
            PlannedFile source;
            source.target = f.renamedFrom;
            if (HRESULT hr = refuse(c, source); FAILED(hr)) return hr;
            if (!isThere(f.renamedFrom))
                return c.fail(E_FAIL, c.text("OM_E_NoFile", "The file \"%s\" does not exist. Nothing was moved.",
                                             {f.renamedFrom.string()}));
            continue;
        }
        if (!f.copiedFrom.empty()) continue;
        std::string old;
        if (zv::paths::readWholeFile(f.target.string(), old) == 0) before[i] = old;
        if (f.bytes) {
            bytes[i] = f.bytes;
            continue;
        }
        std::string like;
        if (!f.encodedLike.empty())
            zv::paths::readWholeFile(f.encodedLike.string(), like);
        else
            like = old;
        bytes[i] = zv::text::encodeText(*f.text, zv::text::encodingOf(like));
        if (!bytes[i])
            return c.fail(E_FAIL, c.text("OM_E_NotInCodePage",
                                         "The file \"%s\" is in the Windows-1252 code page, which cannot hold every "
                                         "character of the text. Nothing was saved.",
                                         {f.target.string()}));
    }

    // 2. One question per file another program changed; a No keeps every file as it is.
    // The version each question was about is the one the user answered for: the only version taken from disk.
    std::set<fs::path> asked;
    std::map<fs::path, zv::paths::FileVersion> answered;
    for (const PlannedFile& f : files) {
        if (!f.known || !asked.insert(f.target).second) continue;
        const zv::paths::FileVersion shown = zv::paths::fileVersion(f.target.string());
        if (!zv::paths::changedSince(f.target.string(), *f.known)) continue;
        const int answer = MessageBox(
            nullptr,
            c.text("OM_Q_ChangedOutside",
                   "The file \"%s\" was changed by another program since Zorvane Studio read it. Do you want to "
                   "save over it? (No keeps the file as it is on disk; your changes stay unsaved.)",
                   {f.target.string()}),
            "Zorvane Studio", MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES) return S_FALSE;
        answered[f.target] = shown;
    }
    out.answered_.assign(plan.files.size(), std::nullopt);
    for (size_t i = 0; i < files.size(); ++i)
        if (auto a = answered.find(files[i].target); a != answered.end()) out.answered_[i] = a->second;
    if (!write) return S_OK;

    // 3. Every new file beside its target: a full disk stops here, with nothing changed. What a killed operation
    // left beside them goes first.
    std::set<fs::path> planFolders;
    for (const PlannedFile& f : files)
        if (!f.checkOnly) planFolders.insert(f.target.parent_path());
    if (const fs::path project = projectFileOf(c); !project.empty()) {
        rollBackInterrupted(c, project);
        const std::set<fs::path> keep = journalNamed(project);
        for (const fs::path& folder : planFolders) dropLeftovers(folder, keep);
    } else {
        for (const fs::path& folder : planFolders) dropLeftovers(folder, {});
    }
    std::vector<fs::path> staged(files.size());
    std::vector<bool> inPlace(files.size(), false);
    auto dropStaged = [&] {
        for (const fs::path& s : staged)
            if (!s.empty()) ::unlink(s.c_str());
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const PlannedFile& f = files[i];
        if (!bytes[i] && f.copiedFrom.empty()) continue;
        struct stat st {};
        // A file there that a rename would not keep as it is stays the same file, written over in place.
        struct stat there {};
        const bool replaces = ::stat(f.target.c_str(), &there) == 0 && S_ISREG(there.st_mode) && !f.mustBeNew;
        if (replaces && bytes[i] && !zv::paths::renameKeepsFile(f.target.string(), there)) {
            inPlace[i] = true;
            continue;
        }
        mode_t mode = 0644;
        if (::stat((f.modeOf.empty() ? f.target : f.modeOf).c_str(), &st) == 0) mode = st.st_mode & 07777;
        // A copy of a read-only file can be replaced by the next copy.
        if (!f.copiedFrom.empty()) mode |= S_IWUSR;
        bool carried = true;
        if (int err = writeNew(&staged[i], f.target, "zvnew", bytes[i] ? &*bytes[i] : nullptr, f.copiedFrom, mode,
                               replaces && bytes[i] ? f.target : fs::path(), &carried);
            err != 0) {
            staged[i].clear();
            if (!carried && bytes[i]) {
                inPlace[i] = true;
                continue;
            }
            dropStaged();
            return c.fail(E_FAIL,
                          c.text("OM_E_SaveFailedNothing", "The file \"%s\" cannot be written: %s. Nothing was saved.",
                                 {f.target.string(), zv::paths::systemErrorWords(err)}));
        }
    }

    // What each target is now, for the second look just before its rename, and the commit's renames in a journal
    // beside the project file (it needs room, so a full disk stops here too).
    std::vector<std::optional<zv::paths::FileVersion>> seen(files.size());
    std::vector<JournalEntry> steps;
    for (size_t i = 0; i < files.size(); ++i) {
        const PlannedFile& f = files[i];
        if (f.checkOnly || (staged[i].empty() && !f.remove && f.renamedFrom.empty())) continue;
        JournalEntry e;
        e.index = i;
        e.target = f.target;
        struct stat id {};
        if (!f.renamedFrom.empty()) {
            e.kind = 'R';
            e.other = f.renamedFrom;
            ::lstat(f.renamedFrom.c_str(), &id);
        } else {
            e.kind = f.remove ? 'D' : 'W';
            e.other = staged[i];
            if (!staged[i].empty()) ::lstat(staged[i].c_str(), &id);
            if (isThere(f.target)) e.aside = besideName(f.target, "zvold");
            struct stat st {};
            const bool file = ::lstat(f.target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
            if (file && f.copiedFrom.empty())
                seen[i] = out.answered_[i] ? *out.answered_[i] : zv::paths::fileVersion(f.target.string());
        }
        e.device = uint64_t(id.st_dev);
        e.inode = uint64_t(id.st_ino);
        steps.push_back(std::move(e));
    }
    // The files written in place come last, as the commit writes them: each one's old bytes copied beside it,
    // whence a roll-back writes them back, since no rename sets the old file aside.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!inPlace[i]) continue;
        const PlannedFile& f = files[i];
        JournalEntry e;
        e.kind = 'P';
        e.index = i;
        e.target = f.target;
        std::string old;
        struct stat id {};
        int err = zv::paths::readWholeFile(f.target.string(), old);
        if (err == 0 && ::stat(f.target.c_str(), &id) != 0) err = errno;
        if (err == 0) err = writeNew(&e.aside, f.target, "zvold", &old, {}, 0600);
        if (err != 0) {
            dropStaged();
            for (const JournalEntry& p : steps)
                if (p.kind == 'P') ::unlink(p.aside.c_str());
            return c.fail(E_FAIL,
                          c.text("OM_E_SaveFailedNothing", "The file \"%s\" cannot be written: %s. Nothing was saved.",
                                 {f.target.string(), zv::paths::systemErrorWords(err)}));
        }
        seen[i] = out.answered_[i] ? *out.answered_[i] : zv::paths::FileVersion::ofBytes(old);
        before[i] = std::move(old);
        e.device = uint64_t(id.st_dev);
        e.inode = uint64_t(id.st_ino);
        steps.push_back(std::move(e));
    }
    fs::path journal;
    if (int err = writeJournal(c, steps, &journal); err != 0) {
        dropStaged();
        for (const JournalEntry& p : steps)
            if (p.kind == 'P') ::unlink(p.aside.c_str());
        return c.fail(E_FAIL,
                      c.text("OM_E_SaveFailedNothing", "The file \"%s\" cannot be written: %s. Nothing was saved.",
                             {journal.string(), zv::paths::systemErrorWords(err)}));
    }

    out.plan_ = plan;
    out.seen_ = std::move(seen);
    out.steps_ = std::move(steps);
    out.journal_ = std::move(journal);
    out.files_ = std::move(files);
    out.bytes_ = std::move(bytes);
    out.before_ = std::move(before);
    out.staged_ = std::move(staged);
    out.inPlace_.assign(out.files_.size(), nullptr);
    // The files written in place have their room proven now: a full disk refuses the plan here. It is
    // claimed only when the plan is put, so that what waits between (a host's write) finds them as they were.
    for (size_t i = 0; i < out.files_.size(); ++i) {
        if (!inPlace[i]) continue;
        auto target = std::make_shared<StagedPlan::InPlace>();
        target->fd = ::open(out.files_[i].target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        int err = target->fd < 0 ? errno : 0;
        struct stat st {};
        if (err == 0 && ::fstat(target->fd, &st) != 0) err = errno;
        const size_t size = out.bytes_[i]->size();
        if (err == 0 && size > static_cast<size_t>(st.st_size))
            err = zv::paths::takeRoomProof(target->fd, size - static_cast<size_t>(st.st_size));
        out.inPlace_[i] = std::move(target);
        if (err != 0) {
            const std::string failed = out.files_[i].target.string();
            out.drop();
            return c.fail(E_FAIL,
                          c.text("OM_E_SaveFailedNothing", "The file \"%s\" cannot be written: %s. Nothing was saved.",
                                 {failed, zv::paths::systemErrorWords(err)}));
        }
    }
    out.ready_ = true;
    return S_OK;
}

void StagedPlan::drop()
{
    for (const fs::path& s : staged_)
        if (!s.empty()) ::unlink(s.c_str());
    // A claim not put gives its room back (every byte as it was) before the journal that names the file goes.
    inPlace_.clear();
    // Nothing of a plan dropped before its commit was renamed: its journal names nothing to put back, and the old
    // bytes of its files written in place go after it.
    removeJournal(journal_);
    journal_.clear();
    for (const JournalEntry& e : steps_)
        if (e.kind == 'P') ::unlink(e.aside.c_str());
    steps_.clear();
    seen_.clear();
    staged_.clear();
    ready_ = false;
    plan_.files.clear();
    files_.clear();
    bytes_.clear();
    before_.clear();
}

HRESULT StagedPlan::put(Call& c, std::vector<std::string>* written, bool hostWrote)
{
    if (!ready_) return E_UNEXPECTED;
    const auto& files = files_;
    auto& bytes = bytes_;
    auto& staged = staged_;
    auto& before = before_;
    // 4. Renamed in. A file written over stays at its name throughout: the old one is linked aside, and the new
    // one renamed over it; a file that goes is renamed aside. Every step is in the journal before the first, so
    // that a kill between two renames is rolled back by the next open; a failure here puts every one back.
    // A file written in place has its room claimed before the first rename and its bytes put after the last, its
    // old bytes copied beside it for the journal's roll-back.
    struct Step {
        size_t index;
        fs::path aside;       // where the old file is set aside (empty: there was none)
        bool set = false;     // the old file is at aside
        bool placed = false;  // the new file is at the target (or the renamed one)
    };
    std::vector<Step> steps;
    for (const JournalEntry& e : steps_)
        if (e.kind != 'P') steps.push_back(Step{e.index, e.aside});
    const fs::path journal = journal_;
    std::vector<Step*> done;
    std::vector<size_t> putInPlace;  // the files written in place so far
    auto putBack = [&]() -> std::vector<std::string> {
        std::vector<std::string> notBack;
        // The files written in place last, so first back: a claim not put gives back its room, every byte as it
        // was; a file put takes its old bytes again.
        for (const auto& target : inPlace_)
            if (target) target->replacement.reset();
        for (auto it = putInPlace.rbegin(); it != putInPlace.rend(); ++it) {
            const PlannedFile& f = files[*it];
            if (!before[*it] || zv::paths::replaceFile(f.target.string(), *before[*it], 0644) != 0)
                notBack.push_back(f.target.string());
        }
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const Step& s = **it;
            const fs::path& target = files[s.index].target;
            const fs::path& from = files[s.index].renamedFrom;
            if (!from.empty()) {
                if (s.placed && ::rename(target.c_str(), from.c_str()) != 0) notBack.push_back(from.string());
                continue;
            }
            if (s.set) {
                // Linked aside with the old file still at its name: only the link goes.
                if (!s.placed && isThere(target)) {
                    ::unlink(s.aside.c_str());
                } else if (::rename(s.aside.c_str(), target.c_str()) != 0) {
                    notBack.push_back(target.string());
                }
            } else if (s.placed && ::unlink(target.c_str()) != 0) {
                notBack.push_back(target.string());
            }
        }
        return notBack;
    };
    auto fail = [&](const fs::path& failedPath, const std::string& why) -> HRESULT {
        const fs::path failed = failedPath;  // its entry goes with drop()
        std::vector<std::string> notBack = putBack();
        // What could not be put back stays named by the journal: its old files (and the old bytes of the files
        // written in place) are kept from removal as leftovers, and the next open, once this process has gone,
        // tries again.
        if (notBack.empty()) {
            removeJournal(journal);
        } else {
            steps_.clear();
        }
        journal_.clear();
        // What a host wrote with this operation stays: the failure names it as saved.
        std::string hostFiles;
        for (const PlannedFile& h : files)
            if (h.checkOnly && !h.known && !h.mustBeNew && hostWrote)
                hostFiles += (hostFiles.empty() ? "" : ", ") + h.target.string();
        drop();
        if (!notBack.empty()) {
            std::string list;
            for (const std::string& n : notBack) list += (list.empty() ? "" : ", ") + n;
            return c.fail(E_FAIL, c.text("OM_E_PutBackFailed",
                                         "The file \"%s\" cannot be put in place: %s. These files could not "
                                         "be put back as they were: %s.",
                                         {failed.string(), why, list}));
        }
        if (!hostFiles.empty())
            return c.fail(E_FAIL, c.text("OM_E_SavedHostOnly",
                                         "The file \"%s\" cannot be put in place: %s. Only \"%s\" was saved; "
                                         "the page's other files are as they were.",
                                         {failed.string(), why, hostFiles}));
        return c.fail(E_FAIL,
                      c.text("OM_E_SaveFailedNothing", "The file \"%s\" cannot be written: %s. Nothing was saved.",
                             {failed.string(), why}));
    };
    size_t stepNumber = 0;
    // A test's fault at this step of the commit, or 0.
    auto fault = [&](const fs::path& target) {
        return commitFault ? commitFault(stepNumber++, target.c_str(), commitFaultContext) : 0;
    };
    auto changedMeanwhile = [&](size_t i) {
        return seen_[i] && zv::paths::fileVersion(files[i].target.string()) != *seen_[i];
    };
    const std::string changedText = c.text("OM_E_ChangedMeanwhile", "another program changed it while it was saved");
    // The room of the files written in place claimed first, each looked at once more: one refused leaves every
    // file as it was.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!inPlace_[i]) continue;
        if (changedMeanwhile(i)) return fail(files[i].target, changedText);
        InPlace& target = *inPlace_[i];
        target.replacement =
            std::make_unique<zv::paths::InPlaceReplacement>(target.fd, bytes[i]->size(), zv::paths::bytesOf(*bytes[i]));
        int err = fault(files[i].target);
        if (err == 0) err = target.replacement->claim();
        if (err != 0) return fail(files[i].target, zv::paths::systemErrorWords(err));
    }
    for (Step& step : steps) {
        const size_t i = step.index;
        const PlannedFile& f = files[i];
        done.push_back(&step);
        // A second look just before the rename: a file another program wrote since the question is not lost.
        if (changedMeanwhile(i)) return fail(f.target, changedText);
        int err = 0;
        if (!f.renamedFrom.empty()) {
            if ((err = fault(f.target)) == 0 && ::rename(f.renamedFrom.c_str(), f.target.c_str()) != 0) err = errno;
            step.placed = err == 0;
        } else if (!step.aside.empty()) {
            if ((err = fault(step.aside)) == 0) {
                // A file that goes leaves its name; one written over keeps it until the new one takes it.
                if (f.remove || ::link(f.target.c_str(), step.aside.c_str()) != 0)
                    err = ::rename(f.target.c_str(), step.aside.c_str()) == 0 ? 0 : errno;
            }
            step.set = err == 0;
        }
        if (err == 0 && !staged[i].empty()) {
            if ((err = fault(f.target)) == 0 && ::rename(staged[i].c_str(), f.target.c_str()) != 0) err = errno;
            if (err == 0) {
                step.placed = true;
                staged[i].clear();
            }
        }
        if (err != 0) return fail(f.target, zv::paths::systemErrorWords(err));
    }
    // The files written in place last, over the room they claimed: one that fails puts every other back. The
    // journal stays until they are written, so a kill in the middle of one is rolled back too.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!inPlace_[i]) continue;
        InPlace& target = *inPlace_[i];
        int err = fault(files[i].target);
        if (err == 0) err = target.replacement->put();
        if (err == 0 && ::fsync(target.fd) != 0) err = errno;
        target.replacement.reset();  // a put not finished gives back its claim while the file is open
        const int fd = target.fd;
        target.fd = -1;
        if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
        putInPlace.push_back(i);
        if (err != 0) return fail(files[i].target, zv::paths::systemErrorWords(err));
    }
    std::set<fs::path> folders;
    for (const Step& s : steps) folders.insert(files[s.index].target.parent_path());
    for (const fs::path& folder : folders) syncFolder(folder);
    // Every file is in place: the journal goes before what it names, so no set-aside file it names is lost.
    removeJournal(journal);
    journal_.clear();
    for (const Step& s : steps) {
        if (!s.set) continue;
        // A folder the plan removes was set aside whole, and goes with everything in it. What the user deleted goes
        // to the trash under its own name and place, so that it can be put back there.
        std::error_code ec;
        const PlannedFile& f = files[s.index];
        if (f.toTrash && !isThere(f.target) && ::rename(s.aside.c_str(), f.target.c_str()) == 0)
            zv::ui::moveToTrashOrDelete(f.target);
        else if (::unlink(s.aside.c_str()) != 0 && errno == EISDIR)
            fs::remove_all(s.aside, ec);
    }
    for (const JournalEntry& e : steps_)
        if (e.kind == 'P') ::unlink(e.aside.c_str());
    steps_.clear();
    inPlace_.clear();
    if (written) written->assign(files.size(), std::string());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!bytes[i]) continue;
        if (written) (*written)[i] = *bytes[i];
        // Moved bytes are another program's as much as they were at the old name: no chain of ours leads to them.
        if (plan_.files[i].carried) continue;
        zv::paths::noteOwnWrite(plan_.files[i].target.string(),
                                before[i] ? zv::paths::FileVersion::ofBytes(*before[i]) : zv::paths::FileVersion{},
                                zv::paths::FileVersion::ofBytes(*bytes[i]));
    }
    // Every staged file is in place: nothing is left to drop, and the plan stays readable for the caller's notes.
    staged_.clear();
    ready_ = false;
    return S_OK;
}

HRESULT carryOut(Call& c, const FilePlan& plan, std::vector<std::string>* written, PlanStep step)
{
    StagedPlan staged;
    if (HRESULT hr = stage(c, plan, staged, step == PlanStep::CarryOut); hr != S_OK || step == PlanStep::CheckOnly)
        return hr;
    return staged.put(c, written);
}

HRESULT writeCodeText(Call& c, const fs::path& file, std::u16string_view text)
{
    FilePlan plan;
    plan.writeText(file, std::u16string(text), std::nullopt);
    return carryOut(c, plan);
}

}  // namespace zv::engine

void zvSetCommitFault(int (*fault)(size_t step, const char* to, void* context), void* context)
{
    zv::engine::commitFault = fault;
    zv::engine::commitFaultContext = context;
}
