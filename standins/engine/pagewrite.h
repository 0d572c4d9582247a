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

#include <sys/types.h>

#include <filesystem>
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
};

class FilePlan {
public:
    std::vector<PlannedFile> files;

    void write(const fs::path& target, std::string bytes, std::optional<zv::paths::FileVersion> known);
    void writeText(const fs::path& target, std::u16string text, std::optional<zv::paths::FileVersion> known,
                   const fs::path& encodedLike = {});
    // The bytes of the file at from written as a new file at to (false: none at from, nothing planned).
    bool copy(const fs::path& from, const fs::path& to);
    // The file at from goes to to, with its bytes; none at from: nothing moves.
    void move(const fs::path& from, const fs::path& to, std::optional<zv::paths::FileVersion> known);
    void remove(const fs::path& target, std::optional<zv::paths::FileVersion> known);
    // The file or folder goes as remove() has it, to the desktop's trash once the plan is carried out: what the user
    // deletes can be got back (deleted instead where the file system has no trash).
    void discard(const fs::path& target, std::optional<zv::paths::FileVersion> known);
    // The bytes of the file at from written over to, read when they are staged (a copy of any size).
    void copyOver(const fs::path& from, const fs::path& to);
    // The file or folder at from renamed to to, with everything in it (a folder's files are not written).
    void rename(const fs::path& from, const fs::path& to);
    void check(const fs::path& target);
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
class StagedPlan {
public:
    StagedPlan() = default;
    StagedPlan(const StagedPlan&) = delete;
    StagedPlan& operator=(const StagedPlan&) = delete;
    ~StagedPlan() { drop(); }
    const FilePlan& plan() const { return plan_; }
    bool ready() const { return ready_; }  // staged and neither put nor dropped
    // On S_OK *written holds, per plan entry, the bytes now at its target (carryOut's), and plan() is still the
    // plan carried out. hostWrote: a host has
    // written the plan's checked files with the same operation, and a failure says they were saved.
    HRESULT put(Call& c, std::vector<std::string>* written, bool hostWrote = false);
    void drop();

private:
    friend HRESULT stage(Call& c, const FilePlan& plan, StagedPlan& out, bool write);
    FilePlan plan_;
    std::vector<PlannedFile> files_;  // plan_'s entries with symbolic links followed: where put() writes
    std::vector<std::optional<std::string>> bytes_, before_;
    std::vector<fs::path> staged_;
    bool ready_ = false;
};

// carryOut's checks, questions and writes beside the targets (write false: the checks and questions only):
// S_OK with out staged, S_FALSE for a No, or the failure, with nothing written.
HRESULT stage(Call& c, const FilePlan& plan, StagedPlan& out, bool write = true);

// Generated code written over file (a plan of that file alone) in the encoding the file is in.
HRESULT writeCodeText(Call& c, const fs::path& file, std::u16string_view text);

}  // namespace zv::engine
