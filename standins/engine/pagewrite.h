#pragma once
// The one routine that writes, moves, creates and deletes a page's files (its page file, its code
// file, the document a host keeps beside it, the project file that lists it, the common file).
//
// Every operation that changes those files (a save, Save All, a close's Yes, Save Page As, a
// publish's or a regeneration's code, a rename or move of a page or folder, a delete, a connection
// rename) hands carryOut a plan of every file it changes, and acts on its answer. The invariant it
// keeps: after any operation the page's files agree with each other and with the project file, or
// every file is as it was. The caller keeps the other half: the user's typed code is in a file, in
// a sheet that counts it as a change (the page's held code), or dropped by the user's own answer.
// What it decides, it decides from the disk: an entry over an existing file carries the version the user last
// saw or answered for, or the file is another program's (asked about, or refused where it must be new: every
// name an operation gives a page's file, whether or not the page has that file); a record takes a version only
// from bytes this program wrote (not bytes a move carried) or from the user's answer (StagedPlan::answered); a
// staged plan belongs to the one save that made it; and a commit keeps each target present, journals its renames
// and looks at each target once more just before its rename.
// A file a rename would not keep as it is (another user's, one with other names) is written in place, and the
// journal covers it as it covers a rename: its old bytes are copied beside it when staged and named by the journal,
// its room is claimed before the first rename and its bytes put after the last, and the journal goes only once every
// one is written. So a kill at any point of a commit leaves each such file whole old (rolled back from the copy by
// the next open) or, with the journal gone, whole new; the copy goes after the journal.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"

namespace zv::engine {

// One file of a plan: what ends at target.
struct PlannedFile {
    fs::path target;
    std::optional<std::string> bytes;    // the new bytes, or
    std::optional<std::u16string> text;  // text, in the encoding of the file encodedLike names (target's if
                                         // empty, UTF-8 for none)
    fs::path encodedLike;
    bool remove = false;   // the file goes
    bool toTrash = false;  // a file that goes, to the desktop's trash (the user deleted it)
    // The file as this program last read or wrote it: another program's change since is asked about once.
    std::optional<zv::paths::FileVersion> known;
    bool mustBeNew = false;  // a file already at target is refused (one the plan removes or moves away is not)
    bool checkOnly = false;  // written by a host with the same operation: checked, not written here
    fs::path modeOf;         // whose mode a new file takes (target's when it exists, else 0644)
    fs::path renamedFrom;    // the file or folder there is renamed to target, bytes and all (none at target)
    fs::path copiedFrom;     // the new bytes are those of this file, read as they are staged
    // The bytes are another file's, moved here (copy, move): they are not this program's, so no record takes
    // them as the version it saw; the version it had of the file they came from stays its version.
    bool carried = false;
};

class FilePlan {
public:
    std::vector<PlannedFile> files;

    void write(const fs::path& target, std::string bytes, std::optional<zv::paths::FileVersion> known);
    void writeText(const fs::path& target, std::u16string text, std::optional<zv::paths::FileVersion> known,
                   const fs::path& encodedLike = {});
    // The bytes of the file at from written as a new file at to (false: none at from, and to is still checked
    // as must-be-new: a file of the user's there is never taken over as the page's).
    bool copy(const fs::path& from, const fs::path& to);
    // The file at from goes to to, with its bytes; none at from: nothing moves, and to must be new all the same.
    bool move(const fs::path& from, const fs::path& to, std::optional<zv::paths::FileVersion> known);
    // A file at target refuses the plan (one the plan removes does not): a name the operation gives the page.
    void mustBeAbsent(const fs::path& target);
    void remove(const fs::path& target, std::optional<zv::paths::FileVersion> known);
    // The file or folder goes as remove() has it, to the desktop's trash once the plan is carried out: what the user
    // deletes can be got back (deleted instead where the file system has no trash).
    void discard(const fs::path& target, std::optional<zv::paths::FileVersion> known);
    // The bytes of the file at from written over to, read when they are staged (a copy of any size).
    void copyOver(const fs::path& from, const fs::path& to);
    // The file or folder at from renamed to to, with everything in it (a folder's files are not written).
    void rename(const fs::path& from, const fs::path& to);
    // A file the operation does not write but depends on: checked as a target is, and with known, asked about
    // as a file the plan writes over (another program's change since known is what the operation would lose).
    void check(const fs::path& target, std::optional<zv::paths::FileVersion> known = std::nullopt);
    // The entry for target, if the plan has one.
    PlannedFile* find(const fs::path& target);
    bool empty() const { return files.empty(); }

private:
    PlannedFile& add(const fs::path& target, std::optional<zv::paths::FileVersion> known);
};

// Checks every file of the plan (its mode and its folder's, an existing file at a new name, the text
// against the file's encoding) and refuses the whole plan on the first that fails, then asks once about
// each file another program changed (No: S_FALSE, nothing written), writes every new file beside its
// target and renames them in only when all are written; a failure at any step puts back what was done.
// A failure's text says which file failed and that nothing was saved (or, should a put-back fail too,
// which files are not as they were). On S_OK *written holds, per plan entry, the bytes now at its target.
// CheckOnly stops after the questions: the caller takes each file answered Yes as the version to save over.
enum class PlanStep { CarryOut, CheckOnly };
HRESULT carryOut(Call& c, const FilePlan& plan, std::vector<std::string>* written = nullptr,
                 PlanStep step = PlanStep::CarryOut);

// A plan checked, asked about and written beside its targets, not yet put in place: what a save stages
// while a host writes the document the plan only checks. put() renames the files in (no room is needed
// then, so a full disk has refused the plan already or refuses the host's write); drop(), or the end of
// the record, removes the staged files and leaves every target as it was.
// One step of a commit as its journal lists it: W a file written (its old one set aside at aside, or none), R a
// file or folder renamed from other, D a file or folder removed (set aside at aside), P a file written in place (a
// copy of its old bytes at aside; device and inode its own). other of W: the staged file.
struct JournalEntry {
    char kind = 'W';
    size_t index = 0;  // the plan entry
    fs::path target, aside, other;
    // What the commit puts at target (the staged file, or the file or folder renamed): a roll-back takes away, or
    // writes over, only that, never a file someone put there since.
    uint64_t device = 0, inode = 0;
};

// Before its first rename a commit writes its list of steps to a journal beside the project file
// (".<project file>.zvjournal-<pid>-<n>") and removes it after its last (the files written in place included), before
// the set-aside old files go. A journal whose process is gone names a commit a kill or a crash interrupted: the next
// open of the project, or its next operation, rolls it back (every old file back at its name, every file written in
// place given its old bytes again, every new one gone) and says so. A set-aside file a journal names is never removed
// as a leftover. Answers the files put back, and in *notBack those that could not be (their journal stays, naming
// them).
std::vector<fs::path> rollBackInterrupted(const fs::path& projectFile, std::vector<fs::path>* notBack = nullptr);
// The same, and the user is told (the engine's messages) what was put back and what could not be.
void rollBackInterrupted(Call& c, const fs::path& projectFile);

}  // namespace zv::engine

// For tests, which reach it in the loaded engine module by name: fault is called before each rename of a commit,
// and before each claim and each write of a file written in place, with its step number (from 0), the path it
// renames to or writes and context; an errno value fails that step (0: it goes on). Null: no fault.
extern "C" __attribute__((visibility("default"))) void zvSetCommitFault(int (*fault)(size_t step, const char* to,
                                                                                     void* context),
                                                                        void* context);

namespace zv::engine {

class StagedPlan {
public:
    StagedPlan() = default;
    StagedPlan(const StagedPlan&) = delete;
    StagedPlan& operator=(const StagedPlan&) = delete;
    ~StagedPlan() { drop(); }
    const FilePlan& plan() const { return plan_; }
    // Per plan entry (after stage, whether or not it wrote): the version of its file the user answered Yes for,
    // the one version a record may take from disk. None: not asked.
    const std::vector<std::optional<zv::paths::FileVersion>>& answered() const { return answered_; }
    bool ready() const { return ready_; }  // staged and neither put nor dropped
    // On S_OK *written holds, per plan entry, the bytes now at its target (carryOut's), and plan() is still the
    // plan carried out. hostWrote: a host has
    // written the plan's checked files with the same operation, and a failure says they were saved.
    HRESULT put(Call& c, std::vector<std::string>* written, bool hostWrote = false);
    void drop();

private:
    friend HRESULT stage(Call& c, const FilePlan& plan, StagedPlan& out, bool write);
    FilePlan plan_;
    std::vector<std::optional<zv::paths::FileVersion>> answered_;
    std::vector<std::optional<zv::paths::FileVersion>>
        seen_;                         // each target as staged, looked at again before its rename
    std::vector<JournalEntry> steps_;  // the commit's renames, in order, as its journal lists them
    fs::path journal_;                 // that journal, beside the project file (empty: none)
    std::vector<PlannedFile> files_;   // plan_'s entries with symbolic links followed: where put() writes
    std::vector<std::optional<std::string>> bytes_, before_;
    std::vector<fs::path> staged_;
    // A file a rename would not keep as it is (another user's, one with other names, one whose group or
    // attributes a new file cannot have) is written in place: its room claimed when staged, its bytes put last.
    struct InPlace;
    std::vector<std::shared_ptr<InPlace>> inPlace_;  // per entry of files_, or null
    bool ready_ = false;
};

// carryOut's checks, questions and writes beside the targets (write false: the checks and questions only):
// S_OK with out staged, S_FALSE for a No, or the failure, with nothing written.
HRESULT stage(Call& c, const FilePlan& plan, StagedPlan& out, bool write = true);

// Generated code written over file (a plan of that file alone) in the encoding the file is in.
HRESULT writeCodeText(Call& c, const fs::path& file, std::u16string_view text);

}  // namespace zv::engine
