// Every operation that writes, moves or drops a page's files, against every obstacle a file can put in its
// way: it ends with the page's files agreeing with each other and with the project file, or with every file
// as it was; the code the user typed into the Code sheet is in a file, still held as a change, or dropped
// by the user's own answer.

#include "enginefixture.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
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
        Bstr html, code;
        ASSERT_EQ(list->get_Content(0, &html), S_OK);
        std::string h = str(html);
        h.insert(h.find("</body>"), kEdit);
        ASSERT_EQ(list->put_Content(0, Bstr(h)), S_OK);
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
            break;
        }
        }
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
        if (FAILED(hr)) EXPECT_TRUE(has(lastError(), "Nothing was")) << lastError();
        EXPECT_EQ(differing(before, after), "");
        if (obstacle != Obstacle::UnreadableCode) EXPECT_TRUE(holdsTyped());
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
             ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
             EXPECT_TRUE(left[0].rfind(".Gone.php.zvold-", 0) == 0) << left[0];
             EXPECT_EQ(left[1], ".List.php.zvnew-" + live + "-0");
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
            if (room == 0) EXPECT_TRUE(FAILED(hr));
            if (hr == S_OK) {
                // Room enough: every file is written.
                EXPECT_TRUE(has(read(demo / "Products/List.php"), kMine));
                if (way == "Save All") EXPECT_TRUE(has(read(demo / "Products/Edit.php"), kMine));
                if (way == hostWay)
                    for (const char* f : {"Products/List.zvp", "Products/List.html"})
                        EXPECT_TRUE(has(read(demo / f), "HOST_TYPED")) << f;
                for (const char* f : {"Demo.zvs", "Products/List.zvp", "Customers/List.zvp"})
                    if (way != "Save All" && way != hostWay) EXPECT_FALSE(has(read(demo / f), "DemoDB")) << f;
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
        if (room == 0) EXPECT_TRUE(FAILED(hr));
        if (hr == S_OK) {
            EXPECT_TRUE(has(read(demo / "publish/Products/List.php"), "NEW_SITE"));
            EXPECT_EQ(read(demo / "publish/Extra.png").size(), 40000u);
            continue;
        }
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(differing(before, snapshot(demo / "publish")), "");
    }
}

}  // namespace
}  // namespace zv::engine::test
