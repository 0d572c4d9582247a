#include "pagewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>

#include "pathutil.h"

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
    if (from == to || zv::paths::readWholeFile(from.string(), bytes) != 0) return false;
    PlannedFile& f = add(to, std::nullopt);
    f.bytes = std::move(bytes);
    f.mustBeNew = true;
    f.modeOf = from;
    return true;
}

void FilePlan::move(const fs::path& from, const fs::path& to, std::optional<zv::paths::FileVersion> known)
{
    if (copy(from, to)) remove(from, known);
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

void FilePlan::check(const fs::path& target) { add(target, std::nullopt).checkOnly = true; }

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

// A name beside target for a step of this operation, in target's folder (so that a rename puts it in place).
// A name beside target no other operation of this process uses: two operations may stage the same file at once
// (a folder delete holding the project file while a page closing under it is saved).
fs::path besideName(const fs::path& target, const char* kind)
{
    static std::atomic<unsigned long> next{0};
    return target.parent_path() / ("." + target.filename().string() + "." + kind + "-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(next++));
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

// What a killed operation left in folder: files staged beside their targets (".<name>.zvnew-<pid>-<n>") and
// old files set aside whose new file was put in place (".<name>.zvold-<pid>-<n>" beside "<name>"). Only a
// process that is gone left them, so no live operation owns them. An old file set aside with no file at its
// name stays: it may be the only copy of the user's file.
void dropLeftovers(const fs::path& folder)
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
            const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
            if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
            const fs::path target = it->path().parent_path() / name.substr(1, at - 1);
            if (kind[3] == 'o' && !isThere(target)) continue;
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

// Writes bytes (or the bytes of the file at from) as a new file at path: 0 or an errno value (the file removed
// again on failure).
int writeNew(const fs::path& path, const std::string* bytes, const fs::path& from, mode_t mode)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = bytes ? writeAll(fd, bytes->data(), bytes->size()) : copyInto(fd, from);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ::unlink(path.c_str());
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

}  // namespace

HRESULT stage(Call& c, const FilePlan& plan, StagedPlan& out, bool write)
{
    out.drop();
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
        if (f.checkOnly || f.remove) continue;
        if (f.mustBeNew && isThere(f.target) && !goes.count(f.target))
            return c.fail(E_FAIL, c.text("OM_E_FileExists", "A file \"%s\" already exists. Nothing was moved or saved.",
                                         {f.target.string()}));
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
    std::set<fs::path> asked;
    for (const PlannedFile& f : files) {
        if (!f.known || !asked.insert(f.target).second) continue;
        if (!zv::paths::changedSince(f.target.string(), *f.known)) continue;
        const int answer = MessageBox(
            nullptr,
            c.text("OM_Q_ChangedOutside",
                   "The file \"%s\" was changed by another program since Zorvane Studio read it. Do you want to "
                   "save over it? (No keeps the file as it is on disk; your changes stay unsaved.)",
                   {f.target.string()}),
            "Zorvane Studio", MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES) return S_FALSE;
    }
    if (!write) return S_OK;

    // 3. Every new file beside its target: a full disk stops here, with nothing changed. What a killed operation
    // left beside them goes first.
    std::set<fs::path> planFolders;
    for (const PlannedFile& f : files)
        if (!f.checkOnly) planFolders.insert(f.target.parent_path());
    for (const fs::path& folder : planFolders) dropLeftovers(folder);
    std::vector<fs::path> staged(files.size());
    auto dropStaged = [&] {
        for (const fs::path& s : staged)
            if (!s.empty()) ::unlink(s.c_str());
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const PlannedFile& f = files[i];
        if (!bytes[i] && f.copiedFrom.empty()) continue;
        struct stat st {};
        mode_t mode = 0644;
        if (::stat((f.modeOf.empty() ? f.target : f.modeOf).c_str(), &st) == 0) mode = st.st_mode & 07777;
        // A copy of a read-only file can be replaced by the next copy.
        if (!f.copiedFrom.empty()) mode |= S_IWUSR;
        staged[i] = besideName(f.target, "zvnew");
        if (int err = writeNew(staged[i], bytes[i] ? &*bytes[i] : nullptr, f.copiedFrom, mode); err != 0) {
            staged[i].clear();
            dropStaged();
            return c.fail(E_FAIL,
                          c.text("OM_E_SaveFailedNothing", "The file \"%s\" cannot be written: %s. Nothing was saved.",
                                 {f.target.string(), std::strerror(err)}));
        }
    }

    out.plan_ = plan;
    out.files_ = std::move(files);
    out.bytes_ = std::move(bytes);
    out.before_ = std::move(before);
    out.staged_ = std::move(staged);
    out.ready_ = true;
    return S_OK;
}

void StagedPlan::drop()
{
    for (const fs::path& s : staged_)
        if (!s.empty()) ::unlink(s.c_str());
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
    // 4. Renamed in: each file there goes aside first, so that a failure puts every one back.
    struct Step {
        size_t index;
        fs::path aside;  // the old file, set aside (empty: there was none)
        bool placed;     // the new file is at the target
    };
    std::vector<Step> done;
    auto putBack = [&]() -> std::vector<std::string> {
        std::vector<std::string> notBack;
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const fs::path& target = files[it->index].target;
            const fs::path& from = files[it->index].renamedFrom;
            if (it->placed && !from.empty()) {
                if (::rename(target.c_str(), from.c_str()) != 0) notBack.push_back(from.string());
                continue;
            }
            if (it->placed && ::unlink(target.c_str()) != 0) notBack.push_back(target.string());
            if (!it->aside.empty() && ::rename(it->aside.c_str(), target.c_str()) != 0)
                notBack.push_back(target.string());
        }
        return notBack;
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const PlannedFile& f = files[i];
        if (f.checkOnly || (staged[i].empty() && !f.remove && f.renamedFrom.empty())) continue;
        Step step{i, {}, false};
        int err = 0;
        if (!f.renamedFrom.empty()) {
            if (::rename(f.renamedFrom.c_str(), f.target.c_str()) == 0)
                step.placed = true;
            else
                err = errno;
        } else if (isThere(f.target)) {
            step.aside = besideName(f.target, "zvold");
            if (::rename(f.target.c_str(), step.aside.c_str()) != 0) {
                err = errno;
                step.aside.clear();
            }
        }
        if (err == 0 && !staged[i].empty()) {
            if (::rename(staged[i].c_str(), f.target.c_str()) == 0) {
                step.placed = true;
                staged[i].clear();
            } else {
                err = errno;
            }
        }
        done.push_back(step);
        if (err != 0) {
            std::vector<std::string> notBack = putBack();
            // What a host wrote with this operation stays: the failure names it as saved.
            std::string hostFiles;
            for (const PlannedFile& h : files)
                if (h.checkOnly && hostWrote) hostFiles += (hostFiles.empty() ? "" : ", ") + h.target.string();
            const std::string failed = f.target.string();
            drop();
            if (!notBack.empty()) {
                std::string list;
                for (const std::string& n : notBack) list += (list.empty() ? "" : ", ") + n;
                return c.fail(E_FAIL, c.text("OM_E_PutBackFailed",
                                             "The file \"%s\" cannot be put in place: %s. These files could not "
                                             "be put back as they were: %s.",
                                             {failed, std::strerror(err), list}));
            }
            if (!hostFiles.empty())
                return c.fail(E_FAIL, c.text("OM_E_SavedHostOnly",
                                             "The file \"%s\" cannot be put in place: %s. Only \"%s\" was saved; "
                                             "the page's other files are as they were.",
                                             {failed, std::strerror(err), hostFiles}));
            return c.fail(E_FAIL,
                          c.text("OM_E_SaveFailedNothing", "The file \"%s\" cannot be written: %s. Nothing was saved.",
                                 {failed, std::strerror(err)}));
        }
    }
    std::set<fs::path> folders;
    for (const Step& s : done) {
        // A folder the plan removes was set aside whole, and goes with everything in it. What the user deleted goes
        // to the trash under its own name and place, so that it can be put back there.
        std::error_code ec;
        const PlannedFile& f = files[s.index];
        if (!s.aside.empty() && f.toTrash && !isThere(f.target) && ::rename(s.aside.c_str(), f.target.c_str()) == 0)
            zv::ui::moveToTrashOrDelete(f.target);
        else if (!s.aside.empty() && ::unlink(s.aside.c_str()) != 0 && errno == EISDIR)
            fs::remove_all(s.aside, ec);
        folders.insert(files[s.index].target.parent_path());
    }
    for (const fs::path& folder : folders) syncFolder(folder);
    if (written) written->assign(files.size(), std::string());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!bytes[i]) continue;
        zv::paths::noteOwnWrite(plan_.files[i].target.string(),
                                before[i] ? zv::paths::FileVersion::ofBytes(*before[i]) : zv::paths::FileVersion{},
                                zv::paths::FileVersion::ofBytes(*bytes[i]));
        if (written) (*written)[i] = *bytes[i];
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
