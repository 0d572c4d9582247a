// Every operation that writes, moves or drops a page's files, against every obstacle a file can put in its
// way: it ends with the page's files agreeing with each other and with the project file, or with every file
// as it was; the code the user typed into the Code sheet is in a file, still held as a change, or dropped
// by the user's own answer.

#include "enginefixture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>

#include "common/zvheldcode.h"
#include "platform/com/dispatch.h"
#include "platform/paths/files.h"
#include "platform/testsupport/smallfilesystem.h"
#include "platform/ui/messagebox.h"

namespace zv::engine::test {
namespace {

constexpr const char* kMine = "// MINE_TYPED";
constexpr const char* kEdit = "<p>EDIT_DESIGN</p>";

enum class Obstacle {
    None,
    ReadOnlyPage,     // Products/List.zvp
    ReadOnlyCode,     // Products/List.php
    ReadOnlyProject,  // Demo.zvs
    ReadOnlyFolder,   // Products/
    TargetExists,     // a file of the user's where the operation's new code file goes
    ChangedNo,        // another program changed List.php; the user answers No
    Encoding,         // List.php is Windows-1252 and the typed code holds a character it has not
    // Only where the table of noticed faults names them:
    UnreadableCode,   // no code typed, and Products/List.php cannot be read (a folder of that name)
    LinkedCode,       // Products/List.php is a symbolic link to Shared/List.php
    ReadOnlyArchive,  // Archive/, where a move goes
    Leftovers,        // what killed operations left beside Products' files, and a live one's
};

const char* nameOf(Obstacle o)
{
    switch (o) {
    case Obstacle::None: return "none";
    case Obstacle::ReadOnlyPage: return "read-only page file";
    case Obstacle::ReadOnlyCode: return "read-only code file";
    case Obstacle::ReadOnlyProject: return "read-only project file";
    case Obstacle::ReadOnlyFolder: return "read-only folder";
    case Obstacle::TargetExists: return "a file at the target";
    case Obstacle::ChangedNo: return "another program's change, No";
    case Obstacle::Encoding: return "a text the encoding cannot hold";
    case Obstacle::UnreadableCode: return "an unreadable code file";
    case Obstacle::LinkedCode: return "a code file that is a link";
    case Obstacle::ReadOnlyArchive: return "a read-only target folder";
    case Obstacle::Leftovers: return "a killed operation's leftovers";
    }
    return "";
}

// How an operation must end.
enum class End {
    Whole,     // S_OK, and the operation's own check of the files holds
    AsItWas,   // refused (a failure with the engine's text, or S_FALSE for a No): every file as it was, the code held
    Declined,  // S_OK with every file as it was: the user's No dropped the typed code
};

using Files = std::map<std::string, std::string>;

struct Operation;

class PageWrites : public EngineTest {
public:
    // The table's operations reach the engine through the fixture.
    using EngineTest::app;
    using EngineTest::lastError;
    using EngineTest::page;
    using EngineTest::pages;
    using EngineTest::ui;

    fs::path folder() const { return projectFolder(); }
    fs::path at(const std::string& rel) const { return projectFolder() / rel; }

    // The Demo with every code file generated, Products/List open with a design edit and code typed into its
    // Code sheet (held, not written).
    void prepare(Obstacle obstacle)
    {
        if (LONG state = 0; project && SUCCEEDED(project->get_State(&state)) && state != zvStateClosed) {
            ui.pushButton(IDNO);
            project->Close();
        }
        ui.clear();
        host.reset();
        app->SetHostMode(zvHostIDE);
        openDemo();
        ASSERT_EQ(app->GenerateProject(), S_OK) << lastError();
        fs::create_directories(at("Archive"));
        list = page("Products/List.zvp");
        ASSERT_TRUE(list);
        ComPtr<IZVPage> shown;
        ASSERT_EQ(pages->Open(Bstr(at("Products/List.zvp").string()), shown.put()), S_OK);
        if (obstacle == Obstacle::Encoding) {
            std::string code = read(at("Products/List.php")) + "// caf\xE9\n";  // Windows-1252
            ASSERT_EQ(zv::paths::writeFileAtomically(at("Products/List.php").string(), code, 0644), 0);
        }
        ASSERT_NO_FATAL_FAILURE(editDesign(list.get()));
        Bstr code;
        ASSERT_EQ(list->get_Content(1, &code), S_OK);
        typed = str(code) + kMine + (obstacle == Obstacle::Encoding ? " \xC5\x82\xC3\xB3" : "") + "\n";
        ASSERT_EQ(list->put_Content(zvContentHeldCode, Bstr(typed)), S_OK);
        switch (obstacle) {
        case Obstacle::None:
        case Obstacle::Encoding: break;
        case Obstacle::ReadOnlyPage: readOnly(at("Products/List.zvp")); break;
        case Obstacle::ReadOnlyCode: readOnly(at("Products/List.php")); break;
        case Obstacle::ReadOnlyProject: readOnly(at("Demo.zvs")); break;
        case Obstacle::ReadOnlyFolder: readOnly(at("Products")); break;
        case Obstacle::TargetExists:
            for (const char* f : {"Products/List2.php", "Products/List3.php", "Archive/List.php"})
                ASSERT_EQ(zv::paths::writeFileAtomically(at(f).string(), "<?php // the user's own\n", 0644), 0);
            break;
        case Obstacle::ChangedNo: {
            std::string theirs = read(at("Products/List.php")) + "// theirs\n";
            ASSERT_EQ(zv::paths::writeFileAtomically(at("Products/List.php").string(), theirs, 0644), 0);
            break;
        }
        case Obstacle::UnreadableCode:
            ASSERT_EQ(list->Update(zvUpdateDropCode), S_OK);
            fs::remove(at("Products/List.php"));
            fs::create_directory(at("Products/List.php"));
            break;
        case Obstacle::LinkedCode:
            fs::create_directories(at("Shared"));
            fs::rename(at("Products/List.php"), at("Shared/List.php"));
            fs::create_symlink("../Shared/List.php", at("Products/List.php"));
            break;
        case Obstacle::ReadOnlyArchive: readOnly(at("Archive")); break;
        case Obstacle::Leftovers: {
            // A process that is gone, and one that lives (this test's parent).
            const pid_t gone = ::fork();
            if (gone == 0) ::_exit(0);
            ::waitpid(gone, nullptr, 0);
            const std::string dead = std::to_string(gone), live = std::to_string(::getppid());
            for (const std::string& f : {".List.php.zvnew-" + dead + "-0", ".List.zvp.zvold-" + dead + "-1",
                                         ".Gone.php.zvold-" + dead + "-2", ".List.php.zvnew-" + live + "-0"})
                ASSERT_EQ(zv::paths::writeFileAtomically(at("Products/" + f).string(), "left\n", 0644), 0);
            // The live one's old file set aside: a link to a file written long before that process started.
            const fs::path aside = at("Products/.List.zvp.zvold-" + live + "-1");
            ASSERT_EQ(zv::paths::writeFileAtomically(aside.string(), "old\n", 0644), 0);
            const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
            ASSERT_EQ(::utimensat(AT_FDCWD, aside.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
            break;
        }
        }
    }

    // A design edit in page (kEdit before its body's end), held, not written.
    static void editDesign(IZVPage* page)
    {
        Bstr html;
        ASSERT_EQ(page->get_Content(0, &html), S_OK);
        std::string h = str(html);
        h.insert(h.find("</body>"), kEdit);
        ASSERT_EQ(page->put_Content(0, Bstr(h)), S_OK);
    }

    // Runs one operation against one obstacle and checks how it ends.
    void runCase(const Operation& op, Obstacle obstacle, End end);
    // Every operation of the table.
    static std::vector<Operation> operations();

    static void readOnly(const fs::path& p)
    {
        struct stat st {};
        ::stat(p.c_str(), &st);
        ::chmod(p.c_str(), st.st_mode & ~mode_t(0222));
    }

    bool holdsTyped()
    {
        Bstr held;
        return list->get_Content(zvContentHeldCode, &held) == S_OK && str(held).find(kMine) != std::string::npos;
    }

    bool listed(const std::string& rel)
    {
        return read(at("Demo.zvs")).find("path=\"" + rel + "\"") != std::string::npos;
    }

    // The page open in a web host, as the add-in binds it: the host shows its document (List.html, written
    // when it opened) and answers for it.
    void openInHost(IZVPage* page, const fs::path& document)
    {
        ASSERT_EQ(app->SetHostMode(zvHostFrontPage), S_OK);
        Bstr html;
        ASSERT_EQ(page->get_Content(0, &html), S_OK);
        hostText = str(html);
        if (!fs::exists(document)) {
            ASSERT_EQ(zv::paths::writeFileAtomically(document.string(), hostText, 0644), 0);
        }
        host = std::make_unique<EventRecorder>();
        host->onPageEvent = [this](DISPID id, std::vector<Variant>& a) {
            if (id == zv::om::dispid::GetPageDocument && a.size() >= 3)
                zv::disp_detail::writeBack(a[2], Variant(VARIANT_TRUE));
            if (id == zv::om::dispid::GetPageContent && a.size() >= 2)
                zv::disp_detail::writeBack(a[1], Variant(Bstr(hostText)));
            // Asked for the document's text: the host puts it into the page.
            if (id == zv::om::dispid::UpdatePageContent && !a.empty() && a[0].vt() == VT_DISPATCH)
                if (ComPtr<IZVPage> p = ComPtr<IDispatch>(a[0].pdispVal()).as<IZVPage>())
                    p->put_Content(0, Bstr(hostText));
        };
        host->watch(page, uuidof<_IPageEvents>());
    }

    // The host's File > Save of the page as the add-in has it: the page takes the document's text and has its
    // other files staged, the host writes the document (whole or not at all), then the page's files go in place.
    HRESULT hostSave(IZVPage* page, const fs::path& document)
    {
        page->Update(3);
        if (HRESULT hr = page->Update(zvUpdateCheckSave); hr != S_OK) return hr;
        if (zv::paths::isReadOnlyFile(document.string()) ||
            zv::paths::writeFileAtomically(document.string(), hostText, 0644) != 0) {
            page->Update(zvUpdateCancelSave);
            hostRefused = true;
            return E_FAIL;
        }
        return page->Update(0);
    }

    // Runs op (after setUp, each time) with each step of its commit failed in turn, then killed at each: a failure
    // says nothing was saved and leaves every file as it was; a kill leaves a journal by which the next open puts
    // every file back, and no journal stays. check is called after each run with how it ended. Answers the steps of
    // the commit that went through.
    enum class Ended { Saved, Failed, Killed };
    size_t stopAtEveryStep(const std::function<void()>& setUp, const std::function<HRESULT()>& op,
                           const std::function<void(Ended)>& check);

    ComPtr<IZVPage> list;
    std::string typed;
    std::unique_ptr<EventRecorder> host;
    std::string hostText;
    bool hostRefused = false;  // the host's own write of the document failed (it says so itself)
};

struct Operation {
    const char* name;
    std::function<HRESULT(PageWrites&)> run;
    // The user's answers to the operation's own questions, before any about another program's change.
    std::function<void(PageWrites&)> answers;
    // The files after a Whole end (before: the files before the operation).
    std::function<void(PageWrites&, const Files& before)> whole;
};

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The test's home as a new account's: no data folder yet, where the trash is to be made.
bool desktopHome()
{
    std::error_code ec;
    const char* home = std::getenv("HOME");
    if (home) fs::remove_all(fs::path(home) / ".local", ec);
    return home && !ec;
}

// Whether the desktop's trash in the test's home holds what was deleted from path, with the record a file manager
// puts it back there by.
bool inTrash(const fs::path& path)
{
    const char* home = std::getenv("HOME");
    if (!home) return false;
    const fs::path trash = fs::path(home) / ".local/share/Trash";
    std::error_code ec;
    for (fs::directory_iterator it(trash / "info", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream in(it->path());
        for (std::string line; std::getline(in, line);)
            if (line == "Path=" + path.string()) return fs::exists(trash / "files" / it->path().stem());
    }
    return false;
}

void PageWrites::runCase(const Operation& op, Obstacle obstacle, End end)
{
    SCOPED_TRACE(std::string(op.name) + " / " + nameOf(obstacle));
    prepare(obstacle);
    if (HasFatalFailure()) return;
    op.answers(*this);
    // A No to another program's change is asked only where the operation writes the code file.
    if (obstacle == Obstacle::ChangedNo && end != End::Whole) ui.pushButton(IDNO);
    const Files before = snapshot(folder());
    const HRESULT hr = op.run(*this);
    const Files after = snapshot(folder());
    if (end == End::Whole) {
        EXPECT_EQ(hr, S_OK) << lastError();
        if (hr == S_OK) op.whole(*this, before);
    } else {
        EXPECT_NE(hr, S_OK);
        if (FAILED(hr)) {
            EXPECT_TRUE(has(lastError(), "Nothing was")) << lastError();
        }
        EXPECT_EQ(differing(before, after), "");
        if (obstacle != Obstacle::UnreadableCode) {
            EXPECT_TRUE(holdsTyped());
        }
    }
    EXPECT_EQ(ui.pending(), 0u);
    for (const char* f : {"Products/List.zvp", "Products/List.php", "Demo.zvs", "Products", "Archive"}) {
        struct stat st {};
        if (::stat(at(f).c_str(), &st) == 0) ::chmod(at(f).c_str(), st.st_mode | 0200);
    }
}

std::vector<Operation> PageWrites::operations()
{
    auto saved = [](PageWrites& t, const Files&) {
        EXPECT_TRUE(has(read(t.at("Products/List.zvp")), "EDIT_DESIGN"));
        EXPECT_TRUE(has(read(t.at("Products/List.php")), kMine));
        EXPECT_FALSE(t.holdsTyped());
    };
    const auto none = [](PageWrites&) {};
    auto movedTo = [](const std::string& base) {
        return [base](PageWrites& t, const Files& before) {
            EXPECT_TRUE(fs::exists(t.at(base + ".zvp")));
            EXPECT_EQ(read(t.at(base + ".php")), before.at("Products/List.php"));
            EXPECT_FALSE(fs::exists(t.at("Products/List.zvp")));
            EXPECT_FALSE(fs::exists(t.at("Products/List.php")));
            EXPECT_TRUE(t.listed(base + ".zvp")) << read(t.at("Demo.zvs"));
            EXPECT_FALSE(t.listed("Products/List.zvp"));
            // The typed code stays the page's, in its new place.
            EXPECT_TRUE(t.holdsTyped());
        };
    };
    auto renameFolderTo = [](const std::string& to) {
        return [to](PageWrites& t) {
            return t.app->RenameFolder(Bstr(t.at("Products").string()), Bstr(t.at(to).string()));
        };
    };
    auto folderAt = [](const std::string& to) {
        return [to](PageWrites& t, const Files& before) {
            for (const char* f : {"List.zvp", "List.php", "Edit.zvp"}) {
                EXPECT_EQ(read(t.at(to + "/" + f)), before.at(std::string("Products/") + f)) << f;
                EXPECT_FALSE(fs::exists(t.at(std::string("Products/") + f))) << f;
            }
            EXPECT_TRUE(t.listed(to + "/List.zvp"));
            EXPECT_TRUE(t.listed(to + "/Edit.zvp"));
            EXPECT_FALSE(t.listed("Products/List.zvp"));
            EXPECT_TRUE(t.holdsTyped());
        };
    };
    return {
        {"Ctrl+S", [](PageWrites& t) { return t.list->Save(); }, none, saved},
        {"Save All", [](PageWrites& t) { return t.app->SaveAll(-1); }, none, saved},
        {"close, Yes", [](PageWrites& t) { return t.app->QueryClosePage(t.list.get(), zvQueryCloseAsk); },
         [](PageWrites& t) { t.ui.pushButton(IDYES); }, saved},
        {"Save Page As", [](PageWrites& t) { return t.app->SavePageAs(); },
         [](PageWrites& t) { t.ui.pushPath(t.at("Products/List2.zvp").string()); },
         [](PageWrites& t, const Files& before) {
             EXPECT_TRUE(has(read(t.at("Products/List2.zvp")), "EDIT_DESIGN"));
             EXPECT_TRUE(has(read(t.at("Products/List2.php")), kMine));
             EXPECT_TRUE(t.listed("Products/List2.zvp"));
             EXPECT_EQ(read(t.at("Products/List.zvp")), before.at("Products/List.zvp"));
             EXPECT_EQ(read(t.at("Products/List.php")), before.at("Products/List.php"));
         }},
        {"publish the page (F9)",
         [](PageWrites& t) {
             Bstr address;
             return t.app->PublishPage(t.list.get(), 0, &address);
         },
         none,
         [](PageWrites& t, const Files&) {
             EXPECT_TRUE(has(read(t.at("Products/List.php")), kMine));
             EXPECT_TRUE(has(read(t.at("publish/Products/List.php")), kMine));
             EXPECT_FALSE(t.holdsTyped());
         }},
        {"publish the project (F8)",
         [](PageWrites& t) {
             // Another page's Code sheet holds code too: the project publishes what every sheet shows.
             ComPtr<IZVPage> edit = t.page("Products/Edit.zvp");
             Bstr code, address;
             edit->get_Content(1, &code);
             edit->put_Content(zvContentHeldCode, Bstr(str(code) + "// EDIT_TYPED\n"));
             return t.app->PublishProject(&address);
         },
         none,
         [](PageWrites& t, const Files&) {
             EXPECT_TRUE(has(read(t.at("publish/Products/List.php")), kMine));
             EXPECT_TRUE(has(read(t.at("publish/Products/Edit.php")), "EDIT_TYPED"));
             EXPECT_FALSE(t.holdsTyped());
         }},
        {"rename", [](PageWrites& t) { return t.list->Rename(Bstr(t.at("Products/List3.zvp").string())); }, none,
         movedTo("Products/List3")},
        {"move", [](PageWrites& t) { return t.list->Move(Bstr(t.at("Archive").string())); }, none,
         movedTo("Archive/List")},
        {"folder rename", renameFolderTo("Goods"), none, folderAt("Goods")},
        {"folder move", renameFolderTo("Archive/Products"), none, folderAt("Archive/Products")},
        {"close without a question", [](PageWrites& t) { return t.pages->Close(t.list.get()); }, none,
         [](PageWrites& t, const Files& before) {
             // Nobody answered for the typed code: it stays the page's change, and its Code sheet shows it again.
             EXPECT_EQ(differing(before, snapshot(t.folder())), "");
             EXPECT_TRUE(t.holdsTyped());
             VARIANT_BOOL modified = VARIANT_FALSE;
             t.list->get_Modified(&modified);
             EXPECT_NE(modified, VARIANT_FALSE);
         }},
        {"Add Custom Code, then Ctrl+S",
         [](PageWrites& t) {
             ComPtr<IZVEvents> events;
             t.list->get_ServerEvents(events.put());
             ComPtr<IZVEvent> event;
             if (events->get_Item(Variant("BeforeShow"), event.put()) != S_OK || !event)
                 events->Add(Bstr("BeforeShow"), Bstr("Server"), event.put());
             ComPtr<IZVActions> actions;
             event->get_Actions(actions.put());
             ComPtr<IZVAction> action;
             if (HRESULT hr = actions->Add(Bstr("Custom Code"), Bstr("General"), action.put()); FAILED(hr)) return hr;
             // Code mode: the regeneration merges the block into what the sheet holds, which keeps the typed code.
             if (HRESULT hr = t.list->generate(); FAILED(hr)) return hr;
             Bstr held;
             EXPECT_EQ(t.list->get_Content(zvContentHeldCode, &held), S_OK);
             EXPECT_TRUE(has(str(held), kMine));
             EXPECT_NE(str(held), t.typed);  // the new block is in it
             t.typed = str(held);
             return t.list->Save();
         },
         none,
         [](PageWrites& t, const Files&) {
             EXPECT_EQ(read(t.at("Products/List.php")), t.typed);
             EXPECT_TRUE(has(read(t.at("Products/List.zvp")), "Custom Code"));
         }},
        // The page open in the web host: the host's save writes its document, the engine every other file.
        {"the host's save of the page open in it",
         [](PageWrites& t) { return t.hostSave(t.list.get(), t.at("Products/List.html")); },
         [](PageWrites& t) {
             t.openInHost(t.list.get(), t.at("Products/List.html"));
             t.hostText += "<!-- HOST_TYPED -->";
         },
         [](PageWrites& t, const Files&) {
             EXPECT_TRUE(has(read(t.at("Products/List.zvp")), "HOST_TYPED"));
             EXPECT_TRUE(has(read(t.at("Products/List.html")), "HOST_TYPED"));
             EXPECT_TRUE(has(read(t.at("Products/List.php")), kMine));
             EXPECT_FALSE(t.holdsTyped());
         }},
        {"delete",
         [](PageWrites& t) {
             desktopHome();
             return ComPtr<IZVObject>(t.list.as<IZVObject>())->Delete();
         },
         none,
         [](PageWrites& t, const Files&) {
             EXPECT_FALSE(fs::exists(t.at("Products/List.zvp")));
             EXPECT_FALSE(fs::exists(t.at("Products/List.php")));
             EXPECT_FALSE(t.listed("Products/List.zvp"));
             // The user's delete can be taken back: the page's files are in the trash.
             EXPECT_TRUE(inTrash(t.at("Products/List.zvp")));
             EXPECT_TRUE(inTrash(t.at("Products/List.php")));
         }},
        {"folder delete",
         [](PageWrites& t) {
             desktopHome();
             return t.app->DeleteFolder(Bstr(t.at("Products").string()));
         },
         none,
         [](PageWrites& t, const Files&) {
             EXPECT_FALSE(fs::exists(t.at("Products")));
             EXPECT_TRUE(inTrash(t.at("Products")));
             EXPECT_FALSE(t.listed("Products/List.zvp"));
             EXPECT_FALSE(t.listed("Products/Edit.zvp"));
             EXPECT_TRUE(t.listed("Customers/List.zvp"));
             EXPECT_TRUE(fs::exists(t.at("Customers/List.zvp")));
         }},
    };
}

// How each operation ends against each obstacle of the first eight; any pair not named ends Whole.
End expected(const std::string& op, Obstacle o)
{
    const bool saves = op == "Ctrl+S" || op == "Save All" || op == "close, Yes" || op.rfind("Add Custom", 0) == 0 ||
                       op.rfind("the host's save", 0) == 0;
    const bool publishes = op.rfind("publish", 0) == 0;
    const bool folders = op == "folder rename" || op == "folder move";
    const bool moves = op == "rename" || op == "move" || folders || op == "delete" || op == "folder delete";
    switch (o) {
    case Obstacle::None: return End::Whole;
    case Obstacle::ReadOnlyPage: return (saves || moves) && !folders ? End::AsItWas : End::Whole;
    case Obstacle::ReadOnlyCode:
        return op == "Save Page As" || folders || op.rfind("close without", 0) == 0 ? End::Whole : End::AsItWas;
    case Obstacle::ReadOnlyProject:
        return saves                                            ? (op == "Save All" ? End::AsItWas : End::Whole)
               : publishes || op.rfind("close without", 0) == 0 ? End::Whole
                                                                : End::AsItWas;
    case Obstacle::ReadOnlyFolder: return op.rfind("close without", 0) == 0 ? End::Whole : End::AsItWas;
    case Obstacle::TargetExists:
        return op == "Save Page As" || op == "rename" || op == "move" ? End::AsItWas : End::Whole;
    case Obstacle::ChangedNo: return saves || publishes ? End::AsItWas : End::Whole;  // a move loses nothing
    case Obstacle::Encoding: return saves || publishes || op == "Save Page As" ? End::AsItWas : End::Whole;
    default: return End::Whole;
    }
}

const Operation& named(const std::vector<Operation>& ops, const std::string& name)
{
    for (const Operation& op : ops)
        if (op.name == name) return op;
    throw std::invalid_argument(name);
}

TEST_F(PageWrites, EveryOperationEndsWholeOrLeavesEveryFileAsItWas)
{
    for (const Operation& op : operations()) {
        for (Obstacle obstacle :
             {Obstacle::None, Obstacle::ReadOnlyPage, Obstacle::ReadOnlyCode, Obstacle::ReadOnlyProject,
              Obstacle::ReadOnlyFolder, Obstacle::TargetExists, Obstacle::ChangedNo, Obstacle::Encoding}) {
            runCase(op, obstacle, expected(op.name, obstacle));
            if (HasFatalFailure()) return;
        }
    }
}

// Faults noticed along the way, each against the operation it showed in: a Save As whose code file cannot be
// read refuses (it wrote a copy without the user's code); a save writes through a link to the code file and keeps
// the link; a move refuses a read-only target folder, the superuser's too; a save drops what killed operations
// left beside its files and keeps what a live one or the user's only copy may need.
TEST_F(PageWrites, NoticedFaultsEndWholeOrLeaveEveryFileAsItWas)
{
    const std::vector<Operation> ops = operations();
    const struct {
        const char* op;
        Obstacle obstacle;
        End end;
        std::function<void(PageWrites&)> also;
    } cases[] = {
        {"Save Page As", Obstacle::UnreadableCode, End::AsItWas, {}},
        {"Ctrl+S", Obstacle::LinkedCode, End::Whole,
         [](PageWrites& t) {
             EXPECT_TRUE(fs::is_symlink(t.at("Products/List.php")));
             EXPECT_TRUE(has(read(t.at("Shared/List.php")), kMine));
         }},
        {"move", Obstacle::ReadOnlyArchive, End::AsItWas, {}},
        {"folder move", Obstacle::ReadOnlyArchive, End::AsItWas, {}},
        {"Ctrl+S", Obstacle::Leftovers, End::Whole,
         [](PageWrites& t) {
             std::vector<std::string> left;
             for (const auto& e : fs::directory_iterator(t.at("Products")))
                 if (has(e.path().filename().string(), ".zvnew-") || has(e.path().filename().string(), ".zvold-"))
                     left.push_back(e.path().filename().string());
             std::sort(left.begin(), left.end());
             const std::string live = std::to_string(::getppid());
             ASSERT_EQ(left.size(), 3u) << ::testing::PrintToString(left);
             EXPECT_TRUE(left[0].rfind(".Gone.php.zvold-", 0) == 0) << left[0];
             EXPECT_EQ(left[1], ".List.php.zvnew-" + live + "-0");
             EXPECT_EQ(left[2], ".List.zvp.zvold-" + live + "-1");
         }},
    };
    for (const auto& k : cases) {
        runCase(named(ops, k.op), k.obstacle, k.end);
        if (HasFatalFailure()) return;
        if (k.also) k.also(*this);
    }
}

// Closing with No, Cancel, and the program's close after the page's No then the project's Cancel: the files
// stay, and the typed code is dropped only by the No that decides it.
TEST_F(PageWrites, NoAndCancelKeepEveryFileAndTheTypedCodeUntilTheCloseIsDecided)
{
    prepare(Obstacle::None);
    const Files before = snapshot(folder());
    ui.pushButton(IDCANCEL);
    EXPECT_EQ(app->QueryClosePage(list.get(), zvQueryCloseAsk), S_FALSE);
    EXPECT_TRUE(holdsTyped());

    // Exit from the Code sheet: its No lets the code go only if the close goes on; Cancel at the project keeps it.
    ASSERT_EQ(list->Update(zvUpdateDeclineCode), S_OK);
    ui.pushButton(IDCANCEL);
    EXPECT_EQ(project->Close(), S_FALSE);
    EXPECT_TRUE(holdsTyped());
    VARIANT_BOOL modified = VARIANT_FALSE;
    list->get_Modified(&modified);
    EXPECT_NE(modified, VARIANT_FALSE);
    EXPECT_EQ(differing(before, snapshot(folder())), "");

    // The page's No then the project's Yes: the design edit is saved, the declined code is not.
    ASSERT_EQ(list->Update(zvUpdateDeclineCode), S_OK);
    ui.pushButton(IDYES);
    EXPECT_EQ(project->Close(), S_OK) << lastError();
    EXPECT_TRUE(has(read(at("Products/List.zvp")), "EDIT_DESIGN"));
    EXPECT_EQ(read(at("Products/List.php")), before.at("Products/List.php"));

    prepare(Obstacle::None);
    const Files again = snapshot(folder());
    ui.pushButton(IDNO);
    EXPECT_EQ(app->QueryClosePage(list.get(), zvQueryCloseAsk), S_OK);
    EXPECT_FALSE(holdsTyped());
    EXPECT_EQ(differing(again, snapshot(folder())), "");
}

// The host's Save As of the page open in it, onto a name whose code file or page file is the user's own, with
// code typed: the engine writes none of the page's files over them (the host has written its new document).
TEST_F(PageWrites, TheHostsSaveAsOntoTheUsersFilesWritesNoneOfThePagesFiles)
{
    for (const char* users : {"Products/List2.php", "Products/List2.zvp"}) {
        SCOPED_TRACE(users);
        prepare(Obstacle::None);
        ASSERT_NO_FATAL_FAILURE(openInHost(list.get(), at("Products/List.html")));
        ASSERT_EQ(zv::paths::writeFileAtomically(at(users).string(), "the user's own\n", 0644), 0);
        const Files before = snapshot(folder());
        ASSERT_EQ(zv::paths::writeFileAtomically(at("Products/List2.html").string(), hostText, 0644), 0);
        ASSERT_EQ(list->put_Path(Bstr(at("Products/List2.zvp").string())), S_OK);
        list->Update(3);
        EXPECT_TRUE(FAILED(list->Update(0)));
        Files after = snapshot(folder());
        after.erase("Products/List2.html");
        EXPECT_EQ(differing(before, after), "");
        EXPECT_TRUE(holdsTyped());
        fs::remove(at("Products/List2.html"));
    }
}

// A page's save writes into the files that are there: another user's code and page files keep their owner,
// group and attributes, and a second name of theirs shows the saved text too, as cp writes them.
TEST_F(PageWrites, ASaveKeepsEachFileTheFileItWas)
{
    prepare(Obstacle::None);
    const bool root = ::geteuid() == 0;
    bool attributes = true;
    for (const char* f : {"Products/List.php", "Products/List.zvp"}) {
        fs::create_hard_link(at(f), at(std::string(f) + ".second"));
        ::chmod(at(f).c_str(), 0666);
        if (root) {
            ASSERT_EQ(::chown(at(f).c_str(), 1, 1), 0);
        }
        attributes = ::setxattr(at(f).c_str(), "user.note", "kept", 4, 0) == 0 && attributes;
    }
    ASSERT_EQ(list->Save(), S_OK) << lastError();
    EXPECT_TRUE(has(read(at("Products/List.php.second")), kMine));
    EXPECT_TRUE(has(read(at("Products/List.zvp.second")), "EDIT_DESIGN"));
    for (const char* f : {"Products/List.php", "Products/List.zvp"}) {
        struct stat st {};
        ASSERT_EQ(::stat(at(f).c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u) << f;
        EXPECT_EQ(st.st_mode & 07777, 0666u) << f;
        if (root) {
            EXPECT_EQ(st.st_uid, 1u) << f;
            EXPECT_EQ(st.st_gid, 1u) << f;
        }
        char note[8] = {};
        if (attributes) {
            EXPECT_EQ(::getxattr(at(f).c_str(), "user.note", note, 4), 4) << f;
        }
    }
}

// A full disk refuses a save into a file written in place (one with a second name) before a byte of it
// changes: both names keep the old text, and the typed code stays held.
TEST_F(PageWrites, AFullDiskRefusesASaveInPlaceWithEveryFileAsItWas)
{
    zv::test::SmallFileSystem small(temp.path() / "small", "2m");
    if (!small.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    const fs::path source = demoCopy();
    const fs::path demo = temp.path() / "small" / "Demo";
    fs::copy(source.parent_path(), demo, fs::copy_options::recursive);
    open(demo / "Demo.zvs");
    ASSERT_EQ(app->GenerateProject(), S_OK) << lastError();
    list = page("Products/List.zvp");
    Bstr code;
    ASSERT_EQ(list->get_Content(1, &code), S_OK);
    // More code than the file has, so that the save needs room.
    ASSERT_EQ(list->put_Content(zvContentHeldCode, Bstr(str(code) + kMine + std::string(20000, '/') + "\n")), S_OK);
    fs::create_hard_link(demo / "Products/List.php", demo / "Products/List.php.second");
    const Files before = snapshot(demo);
    struct statvfs sv {};
    ::statvfs(demo.c_str(), &sv);
    std::ofstream(temp.path() / "small" / "filler") << std::string(size_t(sv.f_bavail) * sv.f_bsize, 'x');
    EXPECT_TRUE(FAILED(list->Save()));
    EXPECT_TRUE(has(lastError(), "Nothing was saved")) << lastError();
    fs::remove(temp.path() / "small" / "filler");
    EXPECT_EQ(differing(before, snapshot(demo)), "");
    EXPECT_TRUE(holdsTyped());
}

// A connection rename is one change of the project, whatever the user does meanwhile: a code file it cannot
// rewrite refuses it before anything changes; a copy saved under another name and the common file the user
// wrote meanwhile name the saved project's connection again when the change is dropped at Close Project.
TEST_F(PageWrites, AConnectionRenameGoesIntoEveryFileOrNone)
{
    auto rename = [&] {
        ComPtr<IZVCollection> conns;
        project->get_Collection(Bstr("Connections"), conns.put());
        Variant conn;
        conns->get_Item(Variant("DemoDB"), &conn);
        return ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData"));
    };
    prepare(Obstacle::ReadOnlyCode);
    Files before = snapshot(folder());
    EXPECT_TRUE(FAILED(rename()));
    EXPECT_TRUE(has(lastError(), "read-only")) << lastError();
    EXPECT_EQ(differing(before, snapshot(folder())), "");
    EXPECT_TRUE(has(read(at("Products/List.php")), "'DemoDB'"));
    ::chmod(at("Products/List.php").c_str(), 0644);

    prepare(Obstacle::None);
    ASSERT_EQ(rename(), S_OK) << lastError();
    ui.pushPath(at("Products/List2.zvp").string());
    ASSERT_EQ(app->SavePageAs(), S_OK) << lastError();
    EXPECT_TRUE(has(read(at("Products/List2.php")), kMine));
    EXPECT_TRUE(has(read(at("Products/List2.php")), "'ShopData'"));
    // The user's own line in the common file, written as its view writes it, after the rename.
    const std::string common = read(at("Common.php")) + "// the user's\n";
    ASSERT_EQ(zv::paths::writeFileAtomically(at("Common.php").string(), common, 0644), 0);
    ui.pushButton(IDNO);
    ASSERT_EQ(project->Close(), S_OK);
    for (const char* f : {"Products/List2.php", "Common.php", "Products/List.php"}) {
        EXPECT_FALSE(has(read(at(f)), "ShopData")) << f << ":\n" << read(at(f));
        EXPECT_TRUE(has(read(at(f)), "DemoDB")) << f;
    }
    EXPECT_TRUE(has(read(at("Common.php")), "// the user's"));
    EXPECT_TRUE(has(read(at("Products/List2.php")), kMine));
}

// A full disk at each file of Save All (two pages with typed code, the project file) and of a page's save
// that carries a connection rename: nothing is written, the box names the file, and every byte stays. A publish
// on a full disk leaves the publish folder as the last publish left it.
TEST_F(PageWrites, AFullDiskAtAnyFileLeavesEveryFileAsItWas)
{
    zv::test::SmallFileSystem small(temp.path() / "small", "2m");
    if (!small.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    const fs::path source = demoCopy();
    const fs::path demo = temp.path() / "small" / "Demo";
    const fs::path filler = temp.path() / "small" / "filler";
    auto fillLeaving = [&](size_t pages) {
        fs::remove(filler);
        struct statvfs sv {};
        ::statvfs(demo.c_str(), &sv);
        const size_t free = size_t(sv.f_bavail) * sv.f_bsize;
        const size_t leave = pages * sv.f_bsize;
        zv::paths::writeFileAtomically(filler.string(), std::string(free > leave ? free - leave : 0, 'x'), 0644);
    };
    // The Demo as it was copied, with room on the disk: an operation with room enough changed it.
    auto openFresh = [&] {
        fs::remove(filler);
        if (LONG state = 0; SUCCEEDED(project->get_State(&state)) && state != zvStateClosed) {
            ui.pushButton(IDNO);
            project->Close();
        }
        ui.clear();
        host.reset();
        app->SetHostMode(zvHostIDE);
        fs::remove_all(demo);
        fs::copy(source.parent_path(), demo, fs::copy_options::recursive);
        open(demo / "Demo.zvs");
    };
    const std::string hostWay = "the host's save of the page open in it";
    int engineRefusals = 0, hostRefusals = 0;
    for (const std::string& way :
         {std::string("Save All"), std::string("a page's save with a connection rename"), hostWay}) {
        for (size_t room = 0; room < 8; ++room) {
            SCOPED_TRACE(way + ", room for " + std::to_string(room) + " blocks");
            openFresh();
            ASSERT_EQ(app->GenerateProject(), S_OK) << lastError();
            ComPtr<IZVPage> list = page("Products/List.zvp"), edit = page("Products/Edit.zvp");
            for (IZVPage* p : {list.get(), edit.get()}) {
                Bstr code;
                ASSERT_EQ(p->get_Content(1, &code), S_OK);
                ASSERT_EQ(p->put_Content(zvContentHeldCode, Bstr(str(code) + kMine + "\n")), S_OK);
            }
            if (way == hostWay) {
                ASSERT_NO_FATAL_FAILURE(openInHost(list.get(), demo / "Products/List.html"));
                hostText += "<!-- HOST_TYPED -->";
            } else if (way != "Save All") {
                ComPtr<IZVCollection> conns;
                project->get_Collection(Bstr("Connections"), conns.put());
                Variant conn;
                conns->get_Item(Variant("DemoDB"), &conn);
                ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData")), S_OK);
            }
            const Files before = snapshot(demo);
            fillLeaving(room);
            const HRESULT hr = way == "Save All" ? app->SaveAll(-1)
                               : way == hostWay  ? hostSave(list.get(), demo / "Products/List.html")
                                                 : list->Save();
            fs::remove(filler);
            const Files after = snapshot(demo);
            if (room == 0) {
                EXPECT_TRUE(FAILED(hr));
            }
            if (hr == S_OK) {
                // Room enough: every file is written.
                EXPECT_TRUE(has(read(demo / "Products/List.php"), kMine));
                if (way == "Save All") {
                    EXPECT_TRUE(has(read(demo / "Products/Edit.php"), kMine));
                }
                if (way == hostWay)
                    for (const char* f : {"Products/List.zvp", "Products/List.html"}) {
                        EXPECT_TRUE(has(read(demo / f), "HOST_TYPED")) << f;
                    }
                for (const char* f : {"Demo.zvs", "Products/List.zvp", "Customers/List.zvp"})
                    if (way != "Save All" && way != hostWay) {
                        EXPECT_FALSE(has(read(demo / f), "DemoDB")) << f;
                    }
                continue;
            }
            EXPECT_TRUE(FAILED(hr));
            if (!hostRefused) {
                EXPECT_TRUE(has(lastError(), "Nothing was saved")) << lastError();
            }
            (hostRefused ? hostRefusals : engineRefusals) += way == hostWay;
            hostRefused = false;
            EXPECT_EQ(differing(before, after), "");
        }
    }
    // In the host the room ran out at the engine's files (the page file, the code file) and at the document.
    EXPECT_GE(engineRefusals, 2);
    EXPECT_GE(hostRefusals, 1);

    // Publishing the project over an earlier publish: the publish folder holds the whole new site or the old one.
    for (size_t room = 0; room < 32; room += 2) {
        SCOPED_TRACE("publish the project, room for " + std::to_string(room) + " blocks");
        openFresh();
        Bstr address;
        ASSERT_EQ(app->PublishProject(&address), S_OK) << lastError();
        // The page's code changes, and it shows a new picture of ten blocks or so.
        const std::string code = read(demo / "Products/List.php") + "// NEW_SITE <img src=\"../Extra.png\">\n";
        ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Products/List.php").string(), code, 0644), 0);
        ASSERT_EQ(zv::paths::writeFileAtomically((demo / "Extra.png").string(), std::string(40000, 'p'), 0644), 0);
        const Files before = snapshot(demo / "publish");
        fillLeaving(room);
        const HRESULT hr = app->PublishProject(&address);
        fs::remove(filler);
        if (room == 0) {
            EXPECT_TRUE(FAILED(hr));
        }
        if (hr == S_OK) {
            EXPECT_TRUE(has(read(demo / "publish/Products/List.php"), "NEW_SITE"));
            EXPECT_EQ(read(demo / "publish/Extra.png").size(), 40000u);
            continue;
        }
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(differing(before, snapshot(demo / "publish")), "");
    }
}

// The engine module's fault at a step of a commit (zvSetCommitFault): set for one test, cleared at its end.
class CommitFault {
public:
    using Fault = std::function<int(size_t step, const fs::path& to)>;
    explicit CommitFault(Fault fault) : fault_(std::move(fault))
    {
        if (auto set = setter()) set(&CommitFault::call, this);
    }
    ~CommitFault()
    {
        if (auto set = setter()) set(nullptr, nullptr);
    }
    CommitFault(const CommitFault&) = delete;
    CommitFault& operator=(const CommitFault&) = delete;
    static bool available() { return setter() != nullptr; }

private:
    using Setter = void (*)(int (*)(size_t, const char*, void*), void*);
    static int call(size_t step, const char* to, void* self)
    {
        return static_cast<CommitFault*>(self)->fault_(step, fs::path(to));
    }
    // The engine as the registry loaded it (its own copy of the routine).
    static Setter setter()
    {
        std::string path;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                const std::string name = info->dlpi_name ? info->dlpi_name : "";
                if (fs::path(name).filename() == "libzvproject.so") *static_cast<std::string*>(out) = name;
                return 0;
            },
            &path);
        if (path.empty()) return nullptr;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!module) return nullptr;
        auto set = reinterpret_cast<Setter>(::dlsym(module, "zvSetCommitFault"));
        ::dlclose(module);
        return set;
    }
    Fault fault_;
};

// Runs op in a child process whose commit is killed at step killAt: 1 when the kill came, 0 when the operation ended
// first, -1 when the child was not waited for or did not end by itself.
template <typename Op> int killedAtStep(size_t killAt, const Op& op)
{
    const pid_t child = ::fork();
    if (child == 0) {
        CommitFault kill([killAt](size_t step, const fs::path&) {
            if (step == killAt) ::_exit(0);
            return 0;
        });
        op();
        ::_exit(1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 0 ? 1 : 0;
}

size_t PageWrites::stopAtEveryStep(const std::function<void()>& setUp, const std::function<HRESULT()>& op,
                                   const std::function<void(Ended)>& check)
{
    size_t steps = 0;
    for (size_t failAt = 0;; ++failAt) {
        SCOPED_TRACE("a failed step " + std::to_string(failAt));
        setUp();
        const Files before = snapshot(folder());
        HRESULT hr;
        size_t seen = 0;
        {
            CommitFault fault([&](size_t step, const fs::path&) {
                seen = step + 1;
                return step == failAt ? EIO : 0;
            });
            hr = op();
        }
        if (hr == S_OK) {
            check(Ended::Saved);
            steps = seen;
            break;
        }
        EXPECT_TRUE(has(lastError(), "Nothing was saved")) << lastError();
        EXPECT_EQ(differing(before, snapshot(folder())), "");
        check(Ended::Failed);
        if (failAt >= 64) {
            ADD_FAILURE() << "the commit never went through";
            return steps;
        }
    }
    for (size_t killAt = 0; killAt < steps; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        setUp();
        const Files before = snapshot(folder());
        EXPECT_EQ(killedAtStep(killAt, op), 1);
        // The next open puts back every file the killed commit changed, and says so.
        ui.pushButton(IDNO);
        project->Close();
        ui.clear();
        open(at("Demo.zvs"));
        Files after = snapshot(folder());
        EXPECT_EQ(differing(before, after), "");
        for (const auto& [name, bytes] : after) EXPECT_FALSE(has(name, ".zvjournal-")) << name;
        check(Ended::Killed);
    }
    return steps;
}

// What the page routine decides, it decides from the files on disk and the user's answers, not from its caller's
// records: a name whose code file is the user's is refused whether or not the page has a code file; a move carries
// the versions the page had; a host's staged save goes in only with the host's own write; a page's blocks are found
// under the name the generator gives them.
TEST_F(PageWrites, TheRoutineDecidesFromTheDiskNotFromItsCallersRecords)
{
    const std::string users = "<?php function mine() { return 1; }\n";
    auto writeAs = [](const fs::path& p, const std::string& bytes) {
        ASSERT_EQ(zv::paths::writeFileAtomically(p.string(), bytes, 0644), 0);
    };
    // The page with no code file (its sheet's code dropped, the file gone).
    auto withoutCode = [this] {
        ASSERT_EQ(list->Update(zvUpdateDropCode), S_OK);
        fs::remove(at("Products/List.php"));
    };
    // The page without a code file, the user's own file where the operation would put the page's: refused, and
    // every file as it was.
    auto refusedOverUsers = [&](PageWrites& t, const char* file, const std::function<HRESULT()>& op) {
        withoutCode();
        writeAs(t.at(file), users);
        const Files before = snapshot(t.folder());
        EXPECT_TRUE(FAILED(op()));
        EXPECT_EQ(differing(before, snapshot(t.folder())), "");
    };
    // Another program changed the code file, then the page moved (to moved): its next save asks, and a No keeps
    // their change and the typed code.
    auto movedAsks = [&](PageWrites& t, const char* moved, const std::function<HRESULT()>& move) {
        writeAs(t.at("Products/List.php"), read(t.at("Products/List.php")) + "// THEIRS\n");
        ASSERT_EQ(move(), S_OK) << t.lastError();
        t.ui.pushButton(IDNO);
        EXPECT_EQ(t.list->Save(), S_FALSE);
        EXPECT_EQ(t.ui.pending(), 0u);
        EXPECT_TRUE(has(read(t.at(moved)), "// THEIRS"));
        EXPECT_TRUE(t.holdsTyped());
    };
    const struct {
        const char* name;
        std::function<void(PageWrites&)> run;
    } rows[] = {
        {"rename onto the user's Helper.php, the page having no code file",
         [&](PageWrites& t) {
             refusedOverUsers(t, "Products/Helper.php",
                              [&] { return t.list->Rename(Bstr(t.at("Products/Helper.zvp").string())); });
         }},
        {"move into a folder holding the user's List.php, the page having no code file",
         [&](PageWrites& t) {
             refusedOverUsers(t, "Archive/List.php", [&] { return t.list->Move(Bstr(t.at("Archive").string())); });
         }},
        {"Save Page As onto the user's List2.php, the page having no code file",
         [&](PageWrites& t) {
             refusedOverUsers(t, "Products/List2.php", [&] {
                 t.ui.pushPath(t.at("Products/List2.zvp").string());
                 return t.app->SavePageAs();
             });
         }},
        {"New Page's own name passes over the user's NewPage1.php",
         [&](PageWrites& t) {
             writeAs(t.at("NewPage1.php"), users);
             ComPtr<IZVPage> created;
             ASSERT_EQ(t.app->NewPage(Bstr(""), created.put()), S_OK) << t.lastError();
             Bstr path;
             created->get_Path(&path);
             EXPECT_NE(fs::path(str(path)).filename(), "NewPage1.zvp");
             ASSERT_EQ(created->Save(), S_OK) << t.lastError();
             EXPECT_EQ(read(t.at("NewPage1.php")), users);
         }},
        {"rename of a page whose file another program removed",
         [&](PageWrites& t) {
             fs::remove(t.at("Products/List.zvp"));
             const Files before = snapshot(t.folder());
             EXPECT_TRUE(FAILED(t.list->Rename(Bstr(t.at("Products/List9.zvp").string()))));
             EXPECT_EQ(differing(before, snapshot(t.folder())), "");
             EXPECT_TRUE(t.listed("Products/List.zvp"));
         }},
        {"a rename after another program's change to the code: the next save asks",
         [&](PageWrites& t) {
             movedAsks(t, "Products/List9.php",
                       [&] { return t.list->Rename(Bstr(t.at("Products/List9.zvp").string())); });
         }},
        {"a folder rename after another program's change to the code: the next save asks",
         [&](PageWrites& t) {
             movedAsks(t, "Goods/List.php", [&] {
                 return t.app->RenameFolder(Bstr(t.at("Products").string()), Bstr(t.at("Goods").string()));
             });
         }},
        {"a publish after another program's change to the code asks",
         [&](PageWrites& t) {
             writeAs(t.at("Products/List.php"), read(t.at("Products/List.php")) + "// THEIRS\n");
             t.ui.pushButton(IDNO);
             Bstr address;
             t.app->PublishPage(t.list.get(), 0, &address);
             EXPECT_EQ(t.ui.pending(), 0u);
             EXPECT_TRUE(has(read(t.at("Products/List.php")), "// THEIRS"));
         }},
        {"the host's rename of a page another program changed: asked once, No keeps it",
         [&](PageWrites& t) {
             ASSERT_NO_FATAL_FAILURE(t.openInHost(t.list.get(), t.at("Products/List.html")));
             writeAs(t.at("Products/List.zvp"), read(t.at("Products/List.zvp")) + "<!-- THEIRS -->\n");
             const Files before = snapshot(t.folder());
             fs::rename(t.at("Products/List.html"), t.at("Products/List2.html"));
             ASSERT_EQ(t.list->put_Path(Bstr(t.at("Products/List2.zvp").string())), S_OK);
             t.ui.pushButton(IDNO);
             EXPECT_EQ(t.list->Update(1), S_FALSE);
             EXPECT_EQ(t.ui.pending(), 0u);
             // The add-in moves the document and the path back.
             fs::rename(t.at("Products/List2.html"), t.at("Products/List.html"));
             t.list->put_Path(Bstr(t.at("Products/List.zvp").string()));
             EXPECT_EQ(differing(before, snapshot(t.folder())), "");
         }},
        {"a host's staged save is not put in place by a later save",
         [&](PageWrites& t) {
             ASSERT_NO_FATAL_FAILURE(t.openInHost(t.list.get(), t.at("Products/List.html")));
             t.list->Update(3);
             ASSERT_EQ(t.list->Update(zvUpdateCheckSave), S_OK) << t.lastError();
             // Another add-in cancelled the host's write; the user types on and saves.
             ASSERT_EQ(t.list->put_Content(zvContentHeldCode, Bstr(t.typed + "// LATER\n")), S_OK);
             ASSERT_EQ(t.list->Save(), S_OK) << t.lastError();
             EXPECT_TRUE(has(read(t.at("Products/List.php")), "// LATER"));
         }},
        {"a folder delete whose page its host saves on the way keeps the project file it wrote",
         [&](PageWrites& t) {
             ComPtr<IZVCollection> conns;
             project->get_Collection(Bstr("Connections"), conns.put());
             Variant conn;
             ASSERT_EQ(conns->get_Item(Variant("DemoDB"), &conn), S_OK);
             ASSERT_EQ(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData")), S_OK);
             // The host's window of the closing page asks, and the user says Yes: the page is saved with the rename.
             EventRecorder host;
             host.onPagesEvent = [&](DISPID id, std::vector<Variant>& a) {
                 if (id != zv::om::dispid::OnPageClose || a.empty() || a[0].vt() != VT_DISPATCH) return;
                 ComPtr<IZVPage> closing = ComPtr<IDispatch>(a[0].pdispVal()).as<IZVPage>();
                 t.ui.pushButton(IDYES);
                 if (closing) t.app->QueryClosePage(closing.get(), zvQueryCloseHostSettled);
             };
             host.watch(t.pages.get(), uuidof<_IPagesEvents>());
             ASSERT_EQ(t.app->DeleteFolder(Bstr(t.at("Products").string())), S_OK) << lastError();
             const std::string zvs = read(t.at("Demo.zvs"));
             EXPECT_TRUE(has(zvs, "\"ShopData\"")) << zvs;
             EXPECT_FALSE(t.listed("Products/List.zvp"));
         }},
        {"the page's own event's block is found under the page's name",
         [&](PageWrites& t) {
             ComPtr<IZVEvents> events;
             t.list->get_ServerEvents(events.put());
             ComPtr<IZVEvent> event;
             if (events->get_Item(Variant("BeforeShow"), event.put()) != S_OK || !event)
                 events->Add(Bstr("BeforeShow"), Bstr("Server"), event.put());
             ASSERT_TRUE(event);
             ComPtr<IZVActions> actions;
             event->get_Actions(actions.put());
             ComPtr<IZVAction> action;
             ASSERT_EQ(actions->Add(Bstr("Custom Code"), Bstr("General"), action.put()), S_OK) << t.lastError();
             Bstr id;
             ASSERT_EQ(ComPtr<IZVObject>(action.as<IZVObject>())->get_Attribute(Bstr("id"), &id), S_OK);
             ComPtr<IZVDocument> document;
             ASSERT_EQ(t.list->get_Document(document.put()), S_OK);
             EventRecorder recorder;
             recorder.watch(document.get(), uuidof<_IDocumentEvents>());
             ASSERT_EQ(t.list->ShowClientAction(id), S_OK) << t.lastError();
             const auto fired = recorder.of(uuidof<_IDocumentEvents>());
             ASSERT_EQ(fired.size(), 1u);
             ASSERT_GE(fired[0].args.size(), 2u);
             EXPECT_EQ(fired[0].args[1].toUtf8(), "List_BeforeShow");
             ASSERT_EQ(t.list->generate(), S_OK);
             Bstr held;
             t.list->get_Content(zvContentHeldCode, &held);
             EXPECT_TRUE(has(str(held), "List_BeforeShow")) << str(held);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prepare(Obstacle::None);
        if (HasFatalFailure()) return;
        row.run(*this);
        if (HasFatalFailure()) return;
        ui.clear();
    }
}

// A commit that fails, or is killed, at any of its renames: a failure puts every file back at once; a kill leaves a
// journal by which the next open puts every file back; a file another program writes after the question and before
// its rename stays as that program wrote it.
TEST_F(PageWrites, ACommitStoppedAtAnyRenameLeavesEveryFileAsItWas)
{
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    // Save All: two pages with typed code and the project file.
    auto change = [&] {
        ComPtr<IZVPage> edit = page("Products/Edit.zvp");
        Bstr code;
        edit->get_Content(1, &code);
        edit->put_Content(zvContentHeldCode, Bstr(str(code) + "// EDIT_TYPED\n"));
    };
    const size_t steps = stopAtEveryStep(
        [&] {
            prepare(Obstacle::None);
            change();
        },
        [&] { return app->SaveAll(-1); },
        [&](Ended ended) {
            if (ended == Ended::Saved) {
                EXPECT_TRUE(has(read(at("Products/List.php")), kMine));
            }
        });
    EXPECT_GE(steps, 6u);  // set aside and put in: the project file and four files of two pages

    // Another program writes the code file after the question, before its rename: the save stops, and its bytes stay.
    prepare(Obstacle::None);
    const Files before = snapshot(folder());
    const std::string theirs = read(at("Products/List.php")) + "// THEIRS_LATE\n";
    {
        CommitFault fault([&](size_t step, const fs::path&) {
            if (step == 0) zv::paths::writeFileAtomically(at("Products/List.php").string(), theirs, 0644);
            return 0;
        });
        EXPECT_TRUE(FAILED(list->Save()));
    }
    Files expected = before;
    expected["Products/List.php"] = theirs;
    EXPECT_EQ(differing(expected, snapshot(folder())), "");
    EXPECT_TRUE(holdsTyped());
}

// A page whose file name is a few bytes short of the longest a name may be is saved, its files staged under names cut
// short; a commit stopped or killed at any step of that save leaves, or puts back, every file as it was.
TEST_F(PageWrites, APageWithANameNearTheLimitIsSavedWholeOrNotAtAll)
{
    const std::string base = "Products/" + std::string(246, 'L');  // a 250-byte page file name
    ComPtr<IZVPage> longPage;
    auto setUp = [&] {
        prepare(Obstacle::None);
        for (const char* ext : {".zvp", ".php"}) {
            fs::remove(at(base + ext));
            fs::copy_file(at(std::string("Products/List") + ext), at(base + ext));
        }
        longPage = nullptr;
        ASSERT_EQ(pages->Open(Bstr(at(base + ".zvp").string()), longPage.put()), S_OK) << lastError();
        ASSERT_NO_FATAL_FAILURE(editDesign(longPage.get()));
        Bstr code;
        ASSERT_EQ(longPage->get_Content(1, &code), S_OK);
        ASSERT_EQ(longPage->put_Content(zvContentHeldCode, Bstr(str(code) + kMine + "\n")), S_OK);
    };
    auto saved = [&] {
        EXPECT_TRUE(has(read(at(base + ".php")), kMine));
        EXPECT_TRUE(has(read(at(base + ".zvp")), "EDIT_DESIGN"));
        for (const auto& [name, bytes] : snapshot(folder()))
            EXPECT_FALSE(has(name, ".zvnew-") || has(name, ".zvold-") || has(name, ".zvjournal-")) << name;
    };
    setUp();
    ASSERT_EQ(longPage->Save(), S_OK) << lastError();
    saved();
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    stopAtEveryStep(
        setUp, [&] { return longPage->Save(); },
        [&](Ended ended) {
            if (ended == Ended::Saved) saved();
        });
}

// A full disk at the common file, after the page's code file took the connection's new name: the rename is refused
// with the file named, and no file names the new connection (the page's code file is written back).
TEST_F(PageWrites, AConnectionRenameStoppedByAFullDiskIsTakenBack)
{
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    prepare(Obstacle::None);
    ComPtr<IZVCollection> conns;
    project->get_Collection(Bstr("Connections"), conns.put());
    Variant conn;
    ASSERT_EQ(conns->get_Item(Variant("DemoDB"), &conn), S_OK);
    const std::string common = read(at("Common.php"));
    {
        CommitFault full([](size_t, const fs::path& to) { return to.filename() == "Common.php" ? ENOSPC : 0; });
        EXPECT_TRUE(FAILED(ComPtr<IDispatch>(conn.pdispVal()).as<IZVObject>()->put_Name(Bstr("ShopData"))));
    }
    EXPECT_TRUE(has(lastError(), "Common.php")) << lastError();
    EXPECT_EQ(read(at("Common.php")), common);
    EXPECT_TRUE(has(read(at("Products/List.php")), "'DemoDB'"));
    Variant again;
    EXPECT_EQ(conns->get_Item(Variant("DemoDB"), &again), S_OK);
    ui.pushButton(IDNO);
    project->Close();
    for (const char* f : {"Products/List.php", "Common.php", "Demo.zvs"})
        EXPECT_FALSE(has(read(at(f)), "ShopData")) << f;
}

// The warnings in the engine's messages, all in one text.
std::string warnings(IZVApplication* app)
{
    ComPtr<IZVMessagesWindow> window;
    app->get_MessagesWindow(window.put());
    std::string out;
    LONG count = 0;
    if (window) window->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        LONG kind = 0;
        Bstr text;
        window->get_MessageKind(i, &kind);
        window->get_Message(i, &text);
        if (kind == zvMessageWarning) out += str(text) + "\n";
    }
    return out;
}

// A project whose own folder is read-only still saves a page in a writable folder of it; a kill in the middle of
// that save is put back by the next open all the same, and the user is told.
TEST_F(PageWrites, AReadOnlyProjectFolderSavesItsPagesAndPutsBackAKilledSave)
{
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    prepare(Obstacle::None);
    readOnly(folder());
    EXPECT_EQ(list->Save(), S_OK) << lastError();
    EXPECT_TRUE(has(read(at("Products/List.php")), kMine));

    list->put_Content(zvContentHeldCode, Bstr(typed + "// KILLED_TYPED\n"));
    const Files before = snapshot(folder());
    for (size_t killAt : {size_t(2), size_t(3)}) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        ASSERT_EQ(killedAtStep(killAt, [&] { list->Save(); }), 1);
        // The kill left the page split, and its journal is not in the read-only folder (a user's write there fails).
        for (const auto& [name, bytes] : snapshot(folder()))
            EXPECT_FALSE(name.find('/') == std::string::npos && has(name, ".zvjournal-")) << name;
        EXPECT_NE(differing(before, snapshot(folder())), "");
        ui.pushButton(IDNO);
        project->Close();
        ui.clear();
        EventRecorder shown;
        ComPtr<IZVMessagesWindow> window;
        app->get_MessagesWindow(window.put());
        shown.watch(window.get(), uuidof<_IMessagesWindowEvents>());
        open(at("Demo.zvs"));
        EXPECT_EQ(differing(before, snapshot(folder())), "");
        EXPECT_TRUE(has(warnings(app.get()), "put back")) << warnings(app.get());
        bool showed = false;  // the hidden messages show themselves
        for (const FiredEvent& e : shown.of(uuidof<_IMessagesWindowEvents>()))
            showed = showed || e.id == zv::om::dispid::MessagesShow;
        EXPECT_TRUE(showed);
        list = page("Products/List.zvp");
        ASSERT_TRUE(list);
        list->put_Content(zvContentHeldCode, Bstr(typed + "// KILLED_TYPED\n"));
    }
    ::chmod(folder().c_str(), 0755);
}

// A save into files written in place (each with a second name), failed or killed at any step of its commit: a
// failure puts both files back at once, a kill (after a claim's bytes went on at a file's end, or after one file was
// written) is put back by the next open from the old bytes the journal names; either way each file keeps its
// inode and both names, and nothing is left beside them.
TEST_F(PageWrites, ACommitStoppedAtAnyStepPutsBackTheFilesWrittenInPlace)
{
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    const char* names[] = {"Products/List.php", "Products/List.zvp"};
    auto prepareLinked = [&] {
        prepare(Obstacle::None);
        for (const char* f : names) fs::create_hard_link(at(f), at(std::string(f) + ".second"));
    };
    auto sameFiles = [&] {
        for (const char* f : names) {
            struct stat one {};
            struct stat two {};
            ASSERT_EQ(::stat(at(f).c_str(), &one), 0);
            ASSERT_EQ(::stat(at(std::string(f) + ".second").c_str(), &two), 0);
            EXPECT_EQ(one.st_ino, two.st_ino) << f;
            EXPECT_EQ(one.st_nlink, 2u) << f;
        }
    };
    const size_t steps = stopAtEveryStep(
        prepareLinked, [&] { return list->Save(); },
        [&](Ended ended) {
            sameFiles();
            if (ended == Ended::Saved) {
                EXPECT_TRUE(has(read(at("Products/List.php.second")), kMine));
                EXPECT_TRUE(has(read(at("Products/List.zvp.second")), "EDIT_DESIGN"));
            }
            if (ended == Ended::Failed) {
                EXPECT_TRUE(holdsTyped());
            }
        });
    EXPECT_GE(steps, 4u);  // a claim and a write for each of the two files
}

// The project opened through a link to its folder, a save killed in the middle, and the project opened again by its
// real folder: the journal is still the project's, and every file is put back.
TEST_F(PageWrites, AKilledSaveIsPutBackWhicheverPathOpensTheProject)
{
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    // The journal beside the project file, and (its folder read-only) in the state folder.
    for (bool readOnlyFolder : {false, true}) {
        SCOPED_TRACE(readOnlyFolder ? "a read-only project folder" : "a writable project folder");
        prepare(Obstacle::None);
        const fs::path real = folder();
        ui.pushButton(IDNO);
        project->Close();
        const fs::path link = real.parent_path() / (real.filename().string() + "-link");
        fs::create_directory_symlink(real, link);
        if (readOnlyFolder) readOnly(real);
        open(link / "Demo.zvs");
        list = page("Products/List.zvp");
        ASSERT_TRUE(list);
        Bstr html;
        ASSERT_EQ(list->get_Content(0, &html), S_OK);
        std::string h = str(html);
        h.insert(h.find("</body>"), kEdit);
        ASSERT_EQ(list->put_Content(0, Bstr(h)), S_OK);
        Bstr code;
        ASSERT_EQ(list->get_Content(1, &code), S_OK);
        list->put_Content(zvContentHeldCode, Bstr(str(code) + kMine + "\n"));
        const Files before = snapshot(real);
        ASSERT_EQ(killedAtStep(3, [&] { list->Save(); }), 1);
        EXPECT_NE(differing(before, snapshot(real)), "");
        ui.pushButton(IDNO);
        project->Close();
        open(real / "Demo.zvs");
        EXPECT_EQ(differing(before, snapshot(real)), "");
        ::chmod(real.c_str(), 0755);
        fs::remove(link);
    }
}

// A journal the next open finds but this program did not write as it writes one (paths outside the project, through
// a link out of it, a journal that is a link or another user's, a huge one), or one whose names hold files put there
// since, moves and removes nothing.
TEST_F(PageWrites, AJournalNotOfThisProgramsMakingMovesNothing)
{
    prepare(Obstacle::None);
    ui.pushButton(IDNO);
    project->Close();
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const fs::path outside = folder().parent_path() / ("outside-" + dead);
    fs::create_directories(outside);
    ASSERT_EQ(zv::paths::writeFileAtomically((outside / "keep.txt").string(), "keep\n", 0644), 0);
    ASSERT_EQ(zv::paths::writeFileAtomically((outside / (".gone.txt.zvold-" + dead + "-0")).string(), "old\n", 0644),
              0);
    fs::create_directory_symlink(outside, at("Out"));
    auto field = [](const fs::path& p) { return std::to_string(p.string().size()) + ":" + p.string(); };
    auto identity = [](const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return fs::path(std::to_string(st.st_dev) + "." + std::to_string(st.st_ino));
    };
    // A file the commit put where none was (it goes on a roll-back), and one set aside (it comes back).
    auto wrote = [&](const fs::path& target) {
        return "W" + field(target) +
               "0:" + field(target.parent_path() / ("." + target.filename().string() + ".zvnew-" + dead + "-9")) +
               field(identity(target)) + "\n";
    };
    auto setAside = [&](const fs::path& target) {
        return "D" + field(target) +
               field(target.parent_path() / ("." + target.filename().string() + ".zvold-" + dead + "-0")) +
               "0:" + field("0.0") + "\n";
    };
    const std::string head = "zvjournal 2\n";
    const fs::path journal = at(".Demo.zvs.zvjournal-" + dead + "-0");
    struct Row {
        const char* name;
        std::string text;
        std::function<void()> make;  // the journal's own shape, when it is not a plain file of this user's
    };
    const std::vector<Row> rows = {
        {"a path outside the project", head + wrote(outside / "keep.txt"), {}},
        {"a path with ..", head + wrote(folder() / ".." / outside.filename() / "keep.txt"), {}},
        {"a rename through a link out of the project", head + setAside(at("Out/gone.txt")), {}},
        {"a removal through a link out of the project", head + wrote(at("Out/keep.txt")), {}},
        {"another user's journal", head + wrote(at("Products/List.php")),
         [&] { ASSERT_EQ(::chown(journal.c_str(), 12345, 12345), 0); }},
        {"a journal that is a link", head + wrote(at("Products/List.php")),
         [&] {
             const fs::path real = outside / "journal";
             fs::rename(journal, real);
             fs::create_symlink(real, journal);
         }},
        {"a huge journal", head + wrote(at("Products/List.php")) + std::string(size_t(5) << 20, 'W'), {}},
        // A journal of this program, but the files at its names were put there since (a new project where the
        // interrupted one was): they are not what the commit put there.
        {"a file put at a written name since",
         head + "W" + field(at("Products/List.php")) + "0:" + field(at("Products/.List.php.zvnew-" + dead + "-9")) +
             field("0.0") + "\n",
         {}},
        {"a folder put at a renamed name since",
         head + "R" + field(at("Products")) + "0:" + field(at("Goods")) + field("0.0") + "\n",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(zv::paths::writeFileAtomically(journal.string(), row.text, 0600), 0);
        if (row.make) row.make();
        if (HasFatalFailure()) return;
        // The journal itself may go (one of this program's that has nothing left to put back); nothing else does.
        const std::string journalName = journal.filename().string();
        Files expected = snapshot(folder()), out = snapshot(outside);
        expected.erase(journalName);
        open(at("Demo.zvs"));
        Files after = snapshot(folder());
        after.erase(journalName);
        EXPECT_EQ(differing(expected, after), "");
        EXPECT_EQ(differing(out, snapshot(outside)), "");
        EXPECT_TRUE(fs::is_symlink(at("Out")));
        ui.pushButton(IDNO);
        project->Close();
        fs::remove(journal);
    }
    fs::remove(at("Out"));
    fs::remove_all(outside);
}

// Two programs on one project: a journal of another that lives (its save is still going on) is left alone, with what
// it names; a journal written before the process that has its pid now started (the pid used again, as after a restart
// of the machine) is put back.
TEST_F(PageWrites, AJournalIsPutBackOnlyWhenItsProcessIsGone)
{
    prepare(Obstacle::None);
    ui.pushButton(IDNO);
    project->Close();
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t live = ::fork();
    if (live == 0) {
        char c;
        ::close(hold[1]);
        while (::read(hold[0], &c, 1) < 0) {}
        ::_exit(0);
    }
    ::close(hold[0]);
    const std::string pid = std::to_string(live);
    // The other program set the user's Products/Notes.txt aside to remove it, and is still at it.
    const fs::path target = at("Products/Notes.txt"), aside = at("Products/.Notes.txt.zvold-" + pid + "-0");
    ASSERT_EQ(zv::paths::writeFileAtomically(aside.string(), "notes\n", 0644), 0);
    auto field = [](const fs::path& p) { return std::to_string(p.string().size()) + ":" + p.string(); };
    const fs::path journal = at(".Demo.zvs.zvjournal-" + pid + "-1");
    ASSERT_EQ(zv::paths::writeFileAtomically(journal.string(),
                                             "zvjournal 2\nD" + field(target) + field(aside) + "0:3:0.0\n", 0600),
              0);
    open(at("Demo.zvs"));
    list = page("Products/List.zvp");
    ASSERT_TRUE(list);
    list->put_Content(zvContentHeldCode, Bstr(typed));
    ASSERT_EQ(list->Save(), S_OK) << lastError();  // an operation of this program looks at journals too
    ASSERT_TRUE(has(read(at("Products/List.php")), kMine));
    Files after = snapshot(folder());
    EXPECT_TRUE(after.count(journal.lexically_relative(folder()).string()));
    EXPECT_TRUE(after.count(aside.lexically_relative(folder()).string()));
    EXPECT_FALSE(fs::exists(target));
    ui.pushButton(IDNO);
    project->Close();

    // The same journal, written long before that process started.
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, journal.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    open(at("Demo.zvs"));
    EXPECT_EQ(read(target), "notes\n");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(aside));
    ::close(hold[1]);
    ::waitpid(live, nullptr, 0);
}

// A commit whose put-back fails too (the page file's name was taken by a folder meanwhile): the old page file, set
// aside, is its only copy; once that program has gone, another operation keeps it, and the next open puts it back.
TEST_F(PageWrites, AnOldFileAFailedPutBackLeftIsKeptUntilItIsBack)
{
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    prepare(Obstacle::None);
    const std::string old = read(at("Products/List.zvp"));
    const pid_t child = ::fork();
    if (child == 0) {
        CommitFault fault([this](size_t, const fs::path& to) {
            if (to.filename() != "List.php") return 0;
            std::error_code ec;
            fs::remove(at("Products/List.zvp"), ec);
            fs::create_directories(at("Products/List.zvp/in"), ec);
            return EIO;
        });
        list->Save();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(fs::is_directory(at("Products/List.zvp")));
    auto asides = [&] {
        std::vector<std::string> out;
        for (const auto& [name, bytes] : snapshot(folder()))
            if (has(name, "Products/.List.zvp.zvold-") && bytes == old) out.push_back(name);
        return out;
    };
    ASSERT_EQ(asides().size(), 1u);
    // Another page of the same folder saved: the set-aside file is not a leftover.
    ComPtr<IZVPage> edit = page("Products/Edit.zvp");
    Bstr code;
    edit->get_Content(1, &code);
    edit->put_Content(zvContentHeldCode, Bstr(str(code) + "// EDIT_TYPED\n"));
    EXPECT_EQ(edit->Save(), S_OK) << lastError();
    EXPECT_EQ(asides().size(), 1u);
    EXPECT_TRUE(has(warnings(app.get()), "could not be put back")) << warnings(app.get());
    // The folder gone, the next open puts the page file back.
    fs::remove_all(at("Products/List.zvp"));
    ui.pushButton(IDNO);
    project->Close();
    open(at("Demo.zvs"));
    EXPECT_EQ(read(at("Products/List.zvp")), old);
    EXPECT_TRUE(asides().empty());
}

// Random sequences of page operations over the Demo, whose folders hold files the project does not own, with
// another program appending to the project's files between steps and a fault at a random rename of a commit (a
// failed rename, a full disk, a kill). After each step: the files the project does not own are as they were; a
// refused operation left every file as it was; every page the project file lists is there; no staged file or
// journal is left; what the other program wrote is still in some file (the user never answered Yes to losing it);
// after a kill the next open puts every file back and the project opens. ZV_PAGEWRITE_SEEDS=n runs n more seeds,
// ZV_PAGEWRITE_SEED=s the one seed s, and ZV_PAGEWRITE_TRACE=1 names each step.
TEST_F(PageWrites, RandomSequencesEndWholeOrLeaveEveryFileAsItWas)
{
    if (!CommitFault::available()) GTEST_SKIP() << "the engine module cannot be reached";
    std::vector<unsigned> seeds{1, 2, 3, 4, 5, 6};
    if (const char* more = std::getenv("ZV_PAGEWRITE_SEEDS"))
        for (unsigned n = std::strtoul(more, nullptr, 10), i = 0; i < n && i < 100000; ++i)
            seeds.push_back(std::random_device{}());
    // One seed again, as a failure names it.
    if (const char* one = std::getenv("ZV_PAGEWRITE_SEED")) seeds = {unsigned(std::strtoul(one, nullptr, 10))};
    const char* notOurs[] = {"Products/Helper.php", "Products/List9.php", "Archive/List.php", "NewPage1.php",
                             "Products/notes.txt"};
    auto outsidePublish = [this] {
        Files all = snapshot(folder());
        for (auto it = all.begin(); it != all.end();)
            it = it->first.rfind("publish/", 0) == 0 ? all.erase(it) : std::next(it);
        return all;
    };
    auto relOf = [this](IZVPage* p) -> std::string {
        Bstr path;
        if (!p || FAILED(p->get_Path(&path))) return {};
        return fs::path(str(path)).lexically_relative(folder()).generic_string();
    };
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&rng](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
        prepare(Obstacle::None);
        if (HasFatalFailure()) return;
        std::set<std::string> theirs;  // contents of the files the project does not own
        for (size_t i = 0; i < std::size(notOurs); ++i) {
            const std::string bytes = "NOT_OURS_" + std::to_string(i) + "\n";
            ASSERT_EQ(zv::paths::writeFileAtomically(at(notOurs[i]).string(), bytes, 0644), 0);
            theirs.insert(bytes);
        }
        std::vector<std::string> markers;  // what the other program wrote
        bool renamed = false;              // the connection's name
        // Whether closing unsaved writes files itself (a connection rename's code files go back, a new page goes),
        // so that after a kill only what the killed commit did is compared.
        bool closeWrites = false;
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            ui.clear();
            // Another program appends to one of the page's files or the project file.
            const std::string listRel = relOf(list.get());
            if (pick(3) == 0 && !listRel.empty()) {
                const fs::path base = at(listRel).replace_extension();
                const fs::path files[] = {base.string() + ".php", base.string() + ".zvp", at("Demo.zvs")};
                const fs::path& file = files[pick(3)];
                const std::string marker = "OTHER_" + std::to_string(step);
                const bool xml = file.extension() != ".php";
                if (fs::exists(file)) {
                    // Inside the XML files' root element, where a model read from them keeps it.
                    std::string bytes = read(file);
                    if (xml && bytes.rfind("</") != std::string::npos)
                        bytes.insert(bytes.rfind("</"), "<!-- " + marker + " -->\n");
                    else
                        bytes += "// " + marker + "\n";
                    ASSERT_EQ(zv::paths::writeFileAtomically(file.string(), bytes, 0644), 0);
                    markers.push_back(marker);
                    if (std::getenv("ZV_PAGEWRITE_TRACE")) std::cerr << "  " << marker << " into " << file << "\n";
                }
            }
            // The user makes the folder a delete took again, so that moves into it go on.
            fs::create_directories(at("Archive"));
            const Files before = outsidePublish();
            // The operation, and whether a refusal must leave every file as it was (one plan), or may keep what an
            // earlier plan of it wrote (a publish writes the held code, then copies).
            std::string name;
            bool onePlan = true;
            std::function<HRESULT()> op;
            const fs::path listFolder = listRel.empty() ? at("Products") : at(listRel).parent_path();
            const std::string products = fs::exists(at("Products")) ? "Products" : "Goods";
            const size_t choice = pick(13);
            switch (choice) {
            case 0:
                name = "Ctrl+S";
                op = [&] { return list ? list->Save() : S_FALSE; };
                break;
            case 1:
                name = "Save All";
                op = [&] { return app->SaveAll(-1); };
                break;
            case 2:
            case 3: {
                const int answer = choice == 2 ? IDYES : IDNO;
                name = answer == IDYES ? "close, Yes" : "close, No";
                op = [this, answer] {
                    ui.pushButton(answer);
                    return list ? app->QueryClosePage(list.get(), zvQueryCloseAsk) : S_FALSE;
                };
                break;
            }
            case 4: {
                const char* names[] = {"List2", "Helper", "List9"};
                const fs::path target = listFolder / (std::string(names[pick(3)]) + ".zvp");
                name = "Save Page As " + target.filename().string();
                op = [this, target] {
                    ui.pushPath(target.string());
                    const HRESULT hr = app->SavePageAs();
                    if (hr == S_OK) list = page(target.lexically_relative(folder()).generic_string());
                    return hr;
                };
                break;
            }
            case 5:
                name = "publish the page";
                onePlan = false;
                op = [&] {
                    Bstr address;
                    return list ? app->PublishPage(list.get(), 0, &address) : S_FALSE;
                };
                break;
            case 6: {
                const char* names[] = {"List3", "Helper", "List9", "List"};
                const fs::path target = listFolder / (std::string(names[pick(4)]) + ".zvp");
                name = "rename to " + target.filename().string();
                op = [this, target] { return list ? list->Rename(Bstr(target.string())) : S_FALSE; };
                break;
            }
            case 7: {
                const fs::path to = listFolder == at("Archive") ? at(products) : at("Archive");
                name = "move to " + to.filename().string();
                op = [this, to] { return list ? list->Move(Bstr(to.string())) : S_FALSE; };
                break;
            }
            case 8: {
                const std::string to = products == "Products" ? "Goods" : "Products";
                name = "folder rename to " + to;
                op = [this, products, to] {
                    return app->RenameFolder(Bstr(at(products).string()), Bstr(at(to).string()));
                };
                break;
            }
            case 9:
                name = "New Page";
                closeWrites = true;
                op = [&] {
                    ComPtr<IZVPage> created;
                    return app->NewPage(Bstr(""), created.put());
                };
                break;
            case 10:
                name = "connection rename";
                onePlan = false;
                closeWrites = true;
                op = [&] {
                    ComPtr<IZVCollection> conns;
                    project->get_Collection(Bstr("Connections"), conns.put());
                    Variant conn;
                    if (FAILED(conns->get_Item(Variant(renamed ? "ShopData" : "DemoDB"), &conn))) return E_FAIL;
                    const HRESULT hr = ComPtr<IDispatch>(conn.pdispVal())
                                           .as<IZVObject>()
                                           ->put_Name(Bstr(renamed ? "DemoDB" : "ShopData"));
                    if (hr == S_OK) renamed = !renamed;
                    return hr;
                };
                break;
            case 11:
                // A file of the user's in it goes to the trash with it: the user deleted it.
                name = "folder delete of Archive";
                op = [&] {
                    const HRESULT hr = app->DeleteFolder(Bstr(at("Archive").string()));
                    if (hr == S_OK && listRel.rfind("Archive/", 0) == 0) list = nullptr;
                    return hr;
                };
                break;
            default:
                name = "type into the Code sheet and the page";
                op = [&] {
                    if (!list) return S_FALSE;
                    Bstr code, html;
                    list->get_Content(zvContentHeldCode, &code);
                    if (code.isEmpty()) list->get_Content(1, &code);
                    list->put_Content(zvContentHeldCode, Bstr(str(code) + "// TYPED\n"));
                    list->get_Content(0, &html);
                    std::string h = str(html);
                    if (h.find("</body>") != std::string::npos) h.insert(h.find("</body>"), "<p>T</p>");
                    return list->put_Content(0, Bstr(h));
                };
                break;
            }
            SCOPED_TRACE(name);
            if (std::getenv("ZV_PAGEWRITE_TRACE"))
                std::cerr << "seed " << seed << " step " << step << ": " << name << "\n";
            // A fault at a random rename of the operation's commits: none, a failed rename, a full disk, a kill.
            const int fault = int(pick(4));
            const size_t faultAt = pick(8);
            HRESULT hr = S_OK;
            if (fault == 3) {
                const int ended = killedAtStep(faultAt, op);
                ASSERT_GE(ended, 0);
                const bool killed = ended == 1;
                // The next open: an interrupted commit is put back, and the project opens.
                const std::string listWas = relOf(list.get());
                ui.pushButton(IDNO);
                project->Close();
                ui.clear();
                open(at("Demo.zvs"));
                if (HasFatalFailure()) return;
                if (killed && !closeWrites) {
                    EXPECT_EQ(differing(before, outsidePublish()), "");
                }
                renamed = false;
                {
                    // The saved project's connection name, whatever the child did.
                    const std::string zvs = read(at("Demo.zvs"));
                    renamed = zvs.find("\"ShopData\"") != std::string::npos;
                }
                list = nullptr;
                if (!listWas.empty() && fs::exists(at(listWas))) {
                    list = page(listWas);
                    ComPtr<IZVPage> shown;
                    if (list) pages->Open(Bstr(at(listWas).string()), shown.put());
                }
                // What the other program wrote and the child's save kept is on disk; what it wrote over is the child's
                // question's, which an empty queue answered No.
            } else {
                CommitFault failing([&](size_t at, const fs::path&) {
                    return fault != 0 && at == faultAt ? (fault == 1 ? EIO : ENOSPC) : 0;
                });
                hr = op();
                if (std::getenv("ZV_PAGEWRITE_TRACE"))
                    std::cerr << "  fault " << fault << " at " << faultAt << ": " << std::hex << hr << std::dec << " "
                              << lastError() << "\n";
                if (hr != S_OK && onePlan) {
                    EXPECT_EQ(differing(before, outsidePublish()), "") << lastError();
                }
            }
            // The invariants every step keeps.
            const Files after = outsidePublish();
            // What the user deleted with the folder (a file of theirs, another program's lines in the page's files)
            // is in the trash, not in the project.
            if (hr == S_OK && choice == 11 && !fs::exists(at("Archive"))) {
                for (size_t i = 0; i < std::size(notOurs); ++i)
                    if (std::string(notOurs[i]).rfind("Archive/", 0) == 0)
                        theirs.erase("NOT_OURS_" + std::to_string(i) + "\n");
                for (const auto& [file, bytes] : before)
                    if (file.rfind("Archive/", 0) == 0)
                        std::erase_if(markers, [&](const std::string& m) { return has(bytes, m); });
            }
            std::set<std::string> contents;
            for (const auto& [file, bytes] : after) {
                contents.insert(bytes);
                EXPECT_FALSE(has(file, ".zvnew-") || has(file, ".zvjournal-") || has(file, ".zvold-")) << file;
            }
            for (const std::string& bytes : theirs) EXPECT_TRUE(contents.count(bytes)) << bytes;
            const std::string zvs = read(at("Demo.zvs"));
            for (size_t p = zvs.find("path=\""); p != std::string::npos; p = zvs.find("path=\"", p + 1)) {
                const std::string rel = zvs.substr(p + 6, zvs.find('"', p + 6) - p - 6);
                if (fs::path(rel).extension() == ".zvp") {
                    EXPECT_TRUE(fs::exists(at(rel))) << rel;
                }
            }
            for (const std::string& marker : markers) {
                bool kept = false;
                for (const auto& [file, bytes] : after) kept = kept || has(bytes, marker);
                EXPECT_TRUE(kept) << marker;
            }
            if (HasFailure()) return;
        }
        ui.pushButton(IDNO);
        project->Close();
    }
}

}  // namespace
}  // namespace zv::engine::test
