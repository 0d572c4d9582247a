// The file manager, the file-system object, script files, fonts and the
// collection rules, on real files in a private temporary folder.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <climits>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <atomic>

#include "collection.h"
#include "platform/testsupport/smallfilesystem.h"
#include "common/browserscriptrunner.h"
#include "filemanager.h"
#include "filemanagerrules.h"
#include "filesysscript.h"
#include "fonts.h"
#include "fsoobjects.h"
#include "fsopaths.h"
#include "platform/com/classregistry.h"
#include "platform/oledb/odbcinstaller.h"
#include "platform/paths/replace.h"
#include "platform/testsupport/process.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/messagebox.h"
#include "platform/text/utf.h"
#include "platform/ui/scriptedui.h"
#include "scriptfile.h"
#include "testhelpers.h"
#include "textfiles.h"

namespace fs = std::filesystem;
using zv::test::readFile;
using zv::test::TempDir;

namespace zv::shellobjects::test {
namespace {

// Failures are traced through the logger, which keeps its settings in the machine
// hive: the program's own hives keep them out of the build's.
const bool kPrivateHives = zv::test::beforeTests([] { static zv::test::PrivateHives hives; });

// ---------------------------------------------------------------- collections

// A collection with keys, filled by the test.
class CKeyed : public ComObject<CKeyed, CollectionImpl<CKeyed, ICollection, CKeyed>> {
public:
    explicit CKeyed(std::u16string key = u"") : key_(std::move(key)) {}
    void add(std::u16string key) { append(CKeyed::create(std::move(key))); }
    std::optional<std::u16string> keyOf(const CKeyed& e) const { return e.key_; }
    void onRemoved(size_t pos) { removed.push_back(pos); }
    void onCleared(size_t count) { cleared.push_back(count); }
    std::u16string key_;
    std::vector<size_t> removed, cleared;
};

std::u16string keyAt(CKeyed* c, const Variant& index, HRESULT* hr)
{
    ComPtr<IDispatch> d;
    *hr = c->get_Item(index, d.put());
    if (FAILED(*hr)) return u"";
    ComPtr<ICollection> e = d.as<ICollection>();
    return static_cast<CKeyed*>(e.get())->key_;
}

TEST(Collection, IndexRules)
{
    ComPtr<CKeyed> c = CKeyed::create();
    c->add(u"a");
    c->add(u"B");
    c->add(u"a");
    struct Case {
        Variant index;
        HRESULT hr;
        std::u16string key;
    };
    const Case cases[] = {
        {Variant(1), S_OK, u"a"},
        {Variant(3.0), S_OK, u"a"},
        {Variant::fromI2(2), S_OK, u"B"},
        {Variant::fromUI1(2), S_OK, u"B"},
        {Variant(u"B"), S_OK, u"B"},
        {Variant(u"b"), E_NOINTERFACE, u""},  // keys compare with case
        {Variant(u"zz"), E_NOINTERFACE, u""},
        {Variant(0), E_INVALIDARG, u""},
        {Variant(4), E_INVALIDARG, u""},
        {Variant(1.5), E_INVALIDARG, u""},
        {Variant(true), E_NOINTERFACE, u""},
        {Variant(static_cast<IDispatch*>(c.get())), E_NOINTERFACE, u""},
        {Variant(), E_NOINTERFACE, u""},
    };
    for (const Case& k : cases) {
        HRESULT hr = S_OK;
        EXPECT_EQ(keyAt(c.get(), k.index, &hr), k.key) << k.index.toUtf8();
        EXPECT_EQ(hr, k.hr) << k.index.toUtf8();
    }
}

TEST(Collection, RemoveClosesTheGapAndTellsTheOwner)
{
    ComPtr<CKeyed> c = CKeyed::create();
    for (auto k : {u"one", u"two", u"three"}) c->add(k);
    ASSERT_EQ(c->Remove(Variant(1)), S_OK);
    HRESULT hr = S_OK;
    EXPECT_EQ(keyAt(c.get(), Variant(1), &hr), u"two");
    EXPECT_EQ(c->removed, std::vector<size_t>{0});
    EXPECT_EQ(c->Remove(Variant(u"nope")), E_NOINTERFACE);
    ASSERT_EQ(c->Clear(), S_OK);
    EXPECT_EQ(c->cleared, std::vector<size_t>{2});
    LONG n = -1;
    c->get_Count(&n);
    EXPECT_EQ(n, 0);
}

TEST(Collection, ThePlainCollectionStaysEmptyAndHasNoKeys)
{
    ComPtr<CCollection> c = CCollection::create();
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    EXPECT_EQ(n, 0);
    ComPtr<IDispatch> d;
    EXPECT_EQ(c->get_Item(Variant(u"x"), d.put()), E_NOINTERFACE);
    EXPECT_EQ(c->get_Item(Variant(1), d.put()), E_INVALIDARG);
}

// ---------------------------------------------------------------- fonts

TEST(Fonts, ListIsEmptyUntilFetchedThenSortedAndZeroBased)
{
    ComPtr<CFonts> f = CFonts::create();
    LONG n = -1;
    f->get_CountFont(&n);
    EXPECT_EQ(n, 0);
    Bstr name;
    EXPECT_EQ(f->get_Item(0, &name), E_INVALIDARG);
    ASSERT_EQ(f->FetchFonts(), S_OK);
    f->get_CountFont(&n);
    if (n == 0) GTEST_SKIP() << "no fonts installed";
    EXPECT_EQ(f->get_Item(0, &name), S_OK);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(f->get_Item(-1, &name), E_INVALIDARG);
    EXPECT_EQ(f->get_Item(n, &name), E_INVALIDARG);
}

// ---------------------------------------------------------------- script files

TEST(ScriptFile, AppendsInTextModeAndRefusesForeignHandles)
{
    TempDir dir;
    const fs::path file = dir.write("log.txt", "kept\r\n");
    ComPtr<CScriptFile> sf = CScriptFile::create();
    LONG id = -1;
    ASSERT_EQ(sf->Open(Bstr(file.string()), 0, &id), S_OK);
    ASSERT_GE(id, 0);
    EXPECT_EQ(sf->Write(Bstr(u"a\nb"), id), S_OK);
    EXPECT_EQ(sf->Write(Bstr(), id), S_OK);
    // A second object writes through the same handle; handles are the process's.
    ComPtr<CScriptFile> other = CScriptFile::create();
    EXPECT_EQ(other->Write(Bstr(u"\n"), id), S_OK);
    EXPECT_EQ(other->Close(id), S_OK);
    EXPECT_EQ(readFile(file), "kept\r\na\r\nb\r\n");
    // Once closed, and for descriptors it never opened (standard error), nothing is written or closed.
    EXPECT_EQ(sf->Write(Bstr(u"late"), id), S_OK);
    EXPECT_EQ(readFile(file), "kept\r\na\r\nb\r\n");
    EXPECT_EQ(sf->Close(2), S_OK);
    EXPECT_NE(::fcntl(2, F_GETFD), -1);
}

TEST(ScriptFile, OpenInAMissingFolderFails)
{
    TempDir dir;
    ComPtr<CScriptFile> sf = CScriptFile::create();
    LONG id = 7;
    EXPECT_EQ(sf->Open(Bstr((dir / "none/x.txt").string()), 0, &id), E_FAIL);
    EXPECT_EQ(id, -1);
    const auto e = takeError();
    EXPECT_EQ(e.source, "ZVShell.ScriptFile.1");
    EXPECT_EQ(e.description, "Open file failed.");
}

TEST(TextMode, CrLfBothWays)
{
    EXPECT_EQ(toTextMode("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(fromTextMode("a\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(fromTextMode("a\rb"), "a\rb");
    EXPECT_EQ(fromTextMode("end\032after"), "end");
}

// ---------------------------------------------------------------- file manager rules

TEST(FileManagerRules, Texts)
{
    EXPECT_EQ(runErrorText(2), "The specified file was not found.");
    EXPECT_EQ(runErrorText(5), "The operating system denied access to the specified file. ");
    EXPECT_EQ(runErrorText(4), "");
    EXPECT_EQ(openErrorText(ENOENT), "File or path not found.");
    EXPECT_EQ(openErrorText(EMFILE), "No more file handles available (too many open files).");
    EXPECT_EQ(helpPath("/help/My%20Docs/a%20b.html"), "/help/My Docs/a b.html");
    EXPECT_EQ(helpPath("%2"), "%2");
}

TEST(FileManagerRules, ParametersAndAttributes)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitParameters(""), V{});
    EXPECT_EQ(splitParameters("a  b"), (V{"a", "b"}));
    EXPECT_EQ(splitParameters("\"a b\" ; rm -rf $HOME"), (V{"a b", ";", "rm", "-rf", "$HOME"}));
    EXPECT_EQ(splitParameters("\"\""), V{""});
    static const char raw[] = "DSN=x\0Database=/tmp/a b\0\0Ignored=1";
    const auto attrs = parseDsnAttributes(std::string(raw, sizeof raw - 1));
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[1].key, "Database");
    EXPECT_EQ(attrs[1].value, "/tmp/a b");
}

TEST(FileManagerRules, RunPlans)
{
    TempDir dir;
    const fs::path doc = dir.write("notes.txt", "x");
    const fs::path tool = dir.write("tool", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    struct Case {
        std::string path, parameters;
        std::string program;
        std::vector<std::string> arguments;
        int failure;
    };
    const Case cases[] = {
        {tool.string(), "-a \"b c\"", tool.string(), {"-a", "b c"}, 0},
        {doc.string(), "ignored", "/usr/bin/true", {doc.string()}, 0},
        {(dir / "missing").string(), "", "", {}, 2},
        {(dir / "notes.txt/x").string(), "", "", {}, 3},
        {dir.path().string(), "", "", {}, 2},
        {"", "", "", {}, 2},
        {"true", "", "/usr/bin/true", {}, 0},
    };
    for (const Case& c : cases) {
        RunPlan p = planRun(c.path, c.parameters, "true");
        EXPECT_EQ(p.failure, c.failure) << c.path;
        if (c.program == "/usr/bin/true")
            EXPECT_TRUE(p.program.ends_with("/true")) << p.program;
        else
            EXPECT_EQ(p.program, c.program) << c.path;
        EXPECT_EQ(p.arguments, c.arguments) << c.path;
    }
    EXPECT_EQ(planRun(doc.string(), "", "").failure, 31);
    EXPECT_EQ(planRun(doc.string(), "", "no-such-opener-here").failure, 31);
}

// ---------------------------------------------------------------- file manager

class FileManager : public ::testing::Test {
protected:
    ComPtr<CFileManager> fm = CFileManager::create();
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    TempDir dir;
};

TEST_F(FileManager, LoadAndSaveKeepTextModeAndReplaceWholeFiles)
{
    const fs::path file = dir.write("a.xml", "<a>\r\n  <b/>\r\n</a>\r\n");
    Bstr text;
    ASSERT_EQ(fm->LoadXMLFile(Bstr(file.string()), &text), S_OK);
    EXPECT_EQ(text, Bstr(u"<a>\n  <b/>\n</a>\n"));
    const fs::path copy = dir / "copy.xml";
    ASSERT_EQ(fm->SaveXMLFile(Bstr(copy.string()), text), S_OK);
    EXPECT_EQ(readFile(copy), "<a>\r\n  <b/>\r\n</a>\r\n");
    // Non-ASCII text travels as UTF-8.
    ASSERT_EQ(fm->SaveXMLFile(Bstr(copy.string()), Bstr(u"\u00e9\u20ac")), S_OK);
    ASSERT_EQ(fm->LoadXMLFile(Bstr(copy.string()), &text), S_OK);
    EXPECT_EQ(text, Bstr(u"\u00e9\u20ac"));
}

// Bytes that are not UTF-8 are Windows-1252 text: read as such, written back
// as text, never replaced.
TEST_F(FileManager, LoadReadsOlderFilesAsWindows1252)
{
    const fs::path file = dir.write("old.xml", "<a>caf\xE9 \x80 \x93x\x94 \x81</a>\r\n");
    Bstr text;
    ASSERT_EQ(fm->LoadXMLFile(Bstr(file.string()), &text), S_OK);
    EXPECT_EQ(text, Bstr(u"<a>caf\u00e9 \u20ac \u201cx\u201d \u0081</a>\n"));
    ASSERT_EQ(fm->SaveXMLFile(Bstr(file.string()), text), S_OK);
    EXPECT_EQ(readFile(file), "<a>caf\xE9 \x80 \x93x\x94 \x81</a>\r\n");  // written back in its code page
    Bstr again;
    ASSERT_EQ(fm->LoadXMLFile(Bstr(file.string()), &again), S_OK);
    EXPECT_EQ(again, text);
}

// A declaration names the encoding the bytes are written in, so that XML readers
// read the text the page saved; a text the encoding cannot hold is not saved.
TEST_F(FileManager, SaveWritesTheEncodingTheDeclarationNames)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    const fs::path file = dir.write("latin.xml", head + "<a>Caf\xE9 cr\xE8me</a>\r\n");
    Bstr text;
    ASSERT_EQ(fm->LoadXMLFile(Bstr(file.string()), &text), S_OK);
    std::u16string edited(text.view());
    edited.insert(edited.find(u"</a>"), u" na\u00efve");
    ASSERT_EQ(fm->SaveXMLFile(Bstr(file.string()), Bstr(edited)), S_OK);
    EXPECT_EQ(readFile(file), head + "<a>Caf\xE9 cr\xE8me na\xEFve</a>\r\n");
    const zv::test::RunResult read = zv::test::runProgram({"/usr/bin/xmllint", "--encode", "UTF-8", file.string()});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("<a>Caf\u00e9 cr\u00e8me na\u00efve</a>"), std::string::npos) << read.output;

    // A declaration of UTF-8 over bytes that were not: the bytes now agree with it.
    const fs::path utf8 = dir.write("utf8.xml", "<?xml version='1.0' encoding='utf-8'?><a>caf\xE9</a>");
    ASSERT_EQ(fm->LoadXMLFile(Bstr(utf8.string()), &text), S_OK);
    ASSERT_EQ(fm->SaveXMLFile(Bstr(utf8.string()), text), S_OK);
    EXPECT_EQ(readFile(utf8), "<?xml version='1.0' encoding='utf-8'?><a>caf\u00e9</a>");

    edited.insert(edited.find(u"</a>"), u" \u3042");
    EXPECT_EQ(fm->SaveXMLFile(Bstr(file.string()), Bstr(edited)), E_FAIL);
    EXPECT_EQ(takeError().description,
              "The text holds characters that the file's encoding (ISO-8859-1) cannot hold; the file was not saved.");
    EXPECT_EQ(readFile(file), head + "<a>Caf\xE9 cr\xE8me na\xEFve</a>\r\n");
}

// Only regular files are written: a pipe is refused at once (nothing waits for a
// reader), and a link to a file not made yet makes that file and stays a link.
TEST_F(FileManager, SaveRefusesPipesAndWritesThroughLinks)
{
    const fs::path fifo = dir / "pipe.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    auto saved = std::async(std::launch::async, [&] {
        ComPtr<CFileManager> other = CFileManager::create();
        const HRESULT hr = other->SaveXMLFile(Bstr(fifo.string()), Bstr(u"<a/>"));
        return std::pair(hr, takeError().description);
    });
    if (saved.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the save waits for a reader of the pipe";
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets it go on
        saved.wait();
        ::close(reader);
    }
    const auto [hr, description] = saved.get();
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(description,
              "Tried to open read-only file for writing, or file\u2019s sharing mode does not allow specified "
              "operations, or given path is directory.");

    const fs::path link = dir / "link.xml";
    fs::create_symlink("made.xml", link);
    ASSERT_EQ(fm->SaveXMLFile(Bstr(link.string()), Bstr(u"<a/>")), S_OK);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(dir / "made.xml"), "<a/>");
    ASSERT_EQ(fm->SaveXMLFile(Bstr(link.string()), Bstr(u"<b/>")), S_OK);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(dir / "made.xml"), "<b/>");
}

// Runs checks in a child process as an unprivileged user (permissions mean
// nothing to root), in a folder that user may write; the child reports what
// failed, line by line.
void runUnprivileged(const fs::path& folder, const std::function<void(std::string& failures)>& checks)
{
    fs::permissions(folder, fs::perms::all);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(90);
        std::string failures;
        checks(failures);
        if (!failures.empty() && ::write(out[1], failures.data(), failures.size()) < 0) _exit(91);
        _exit(0);
    }
    ::close(out[1]);
    std::string failures;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended with signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 90) << "cannot switch to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failures, "");
}

// The file decides, not its folder: a read-only file is refused even where the
// folder could take a new one; a writable file in a read-only folder is written.
TEST_F(FileManager, SaveObeysTheFilesOwnPermission)
{
    const fs::path root = dir.path();
    // Another user's file this user may write, in a sticky folder, is written as cp writes it.
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        fs::create_directories(root / "sticky");
        std::ofstream(root / "sticky/theirs.xml") << "old";
        ::chmod((root / "sticky/theirs.xml").c_str(), 0666);
        ::chmod((root / "sticky").c_str(), 01777);
    }
    runUnprivileged(root, [&](std::string& failures) {
        auto check = [&](bool ok, const std::string& what) {
            if (!ok) failures += what + "\n";
        };
        const std::string readOnlyText =
            "Tried to open read-only file for writing, or file\u2019s sharing mode does not allow specified "
            "operations, or given path is directory.";
        ComPtr<CFileManager> manager = CFileManager::create();
        auto save = [&](const fs::path& p, const char16_t* text) {
            return manager->SaveXMLFile(Bstr(p.string()), Bstr(text));
        };
        auto content = [](const fs::path& p) { return zv::test::readFile(p); };

        fs::create_directories(root / "open");
        fs::create_directories(root / "closed");
        {
            std::ofstream(root / "open/ro.xml") << "old";
            std::ofstream(root / "open/mine.xml") << "old";
            std::ofstream(root / "closed/rw.xml") << "old";
        }
        ::chmod((root / "open/ro.xml").c_str(), 0444);
        ::chmod((root / "open/mine.xml").c_str(), 0640);
        ::chmod((root / "closed").c_str(), 0555);

        check(save(root / "open/ro.xml", u"new") == E_FAIL, "a read-only file was written");
        check(takeError().description == readOnlyText, "a read-only file gave another error");
        check(content(root / "open/ro.xml") == "old", "a read-only file changed");

        check(save(root / "closed/rw.xml", u"a\nb") == S_OK, "a writable file in a read-only folder was refused");
        check(content(root / "closed/rw.xml") == "a\r\nb", "a writable file in a read-only folder was not written");

        check(save(root / "closed/new.xml", u"x") == E_FAIL, "a new file in a read-only folder was made");
        check(takeError().description == readOnlyText, "a new file in a read-only folder gave another error");

        check(save(root / "open/mine.xml", u"new") == S_OK, "a writable file was refused");
        check(content(root / "open/mine.xml") == "new", "a writable file was not written");
        struct stat st {};
        ::stat((root / "open/mine.xml").c_str(), &st);
        check((st.st_mode & 07777) == 0640, "the file's mode changed");
        for (const auto& e : fs::directory_iterator(root / "open"))
            check(e.path().filename().string().find(".tmp.") == std::string::npos, "a temporary file was left");
        ::chmod((root / "closed").c_str(), 0755);

        if (superuser) {
            check(save(root / "sticky/theirs.xml", u"new") == S_OK, "their file in a sticky folder was refused");
            check(content(root / "sticky/theirs.xml") == "new", "their file in a sticky folder was not written");
        }
    });
}

TEST_F(FileManager, FileErrorsComeAsErrorInfo)
{
    struct Case {
        std::string path;
        bool save;
        std::string description;
    };
    fs::create_directories(dir / "folder");
    const Case cases[] = {
        {(dir / "missing.xml").string(), false, "File or path not found."},
        {(dir / "none/x.xml").string(), true, "File or path not found."},
        {(dir / "folder").string(), true,
         "Tried to open read-only file for writing, or file\u2019s sharing mode does not allow specified operations, "
         "or given path is directory."},
    };
    for (const Case& c : cases) {
        Bstr text;
        const HRESULT hr = c.save ? fm->SaveXMLFile(Bstr(c.path), Bstr(u"x")) : fm->LoadXMLFile(Bstr(c.path), &text);
        EXPECT_EQ(hr, E_FAIL) << c.path;
        const auto e = takeError();
        EXPECT_EQ(e.source, "ZVShell.FileManager.1");
        EXPECT_EQ(e.description, c.description) << c.path;
    }
}

TEST_F(FileManager, RunWaitsForTheProgramAndReportsAMissingOne)
{
    const fs::path made = dir / "made by touch";
    ASSERT_EQ(fm->Run(Bstr("touch"), Bstr("\"" + made.string() + "\"")), S_OK);
    EXPECT_TRUE(fs::exists(made));
    // Shell syntax in the parameters is only text.
    const fs::path victim = dir.write("victim", "x");
    ASSERT_EQ(fm->Run(Bstr("echo"), Bstr("; rm " + victim.string())), S_OK);
    EXPECT_TRUE(fs::exists(victim));

    EXPECT_EQ(fm->Run(Bstr((dir / "no-such-program").string()), Bstr()), E_FAIL);
    const auto e = takeError();
    EXPECT_EQ(e.source, "ZVShell.FileManager.1");
    EXPECT_EQ(e.description, "The specified file was not found.");
}

TEST_F(FileManager, FileDialogsStartEmptyAndKeepTheChoice)
{
    fm->put_Filter(Bstr(u"Pages|*.html|All|*.*|"));
    fm->put_Title(Bstr(u"Pick"));
    fm->put_InitDir(Bstr(dir.path().string()));
    fm->put_FileName(Bstr(u"before"));
    ui.pushPath("/tmp/chosen.html");
    LONG r = -1;
    ASSERT_EQ(fm->OpenFile(&r), S_OK);
    EXPECT_EQ(r, 1);
    Bstr name;
    fm->get_FileName(&name);
    EXPECT_EQ(name, Bstr(u"/tmp/chosen.html"));
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].kind, zv::ui::UiCallKind::OpenFile);
    EXPECT_EQ(ui.calls()[0].fileName, "");
    EXPECT_EQ(ui.calls()[0].filter, "Pages|*.html|All|*.*|");
    EXPECT_EQ(ui.calls()[0].caption, "Pick");
    EXPECT_EQ(ui.calls()[0].folder, dir.path().string());

    ASSERT_EQ(fm->SaveFile(&r), S_OK);  // cancelled
    EXPECT_EQ(r, 0);
    fm->get_FileName(&name);
    EXPECT_EQ(name, Bstr(u""));
    EXPECT_EQ(ui.calls().back().kind, zv::ui::UiCallKind::SaveFile);
}

TEST_F(FileManager, FolderColourAndMessageBoxes)
{
    ui.pushPath("/srv/site");
    LONG r = -1;
    ASSERT_EQ(fm->BrowseFolder(Bstr(u"/srv"), &r), S_OK);
    EXPECT_EQ(r, 1);
    Bstr folder;
    fm->get_FolderPath(&folder);
    EXPECT_EQ(folder, Bstr(u"/srv/site"));
    EXPECT_EQ(ui.calls()[0].caption, "Please select a folder");
    EXPECT_EQ(ui.calls()[0].folder, "/srv");
    ASSERT_EQ(fm->BrowseFolder(Bstr(u"/srv"), &r), S_OK);  // cancelled: the path is forgotten
    EXPECT_EQ(r, 0);
    fm->get_FolderPath(&folder);
    EXPECT_EQ(folder, Bstr(u""));

    Bstr title;
    ui.pushColor(0x00123456);
    ASSERT_EQ(fm->ShowColor(&r), S_OK);
    EXPECT_EQ(r, 1);
    LONG color = 0;
    fm->get_Color(&color);
    EXPECT_EQ(color, 0x00123456);
    fm->get_Title(&title);
    EXPECT_EQ(title, Bstr(u"Color Dialog"));

    ui.pushButton(IDNO);
    ASSERT_EQ(fm->MsgBox(Bstr(u"Sure?"), Bstr(u"Ask"), MB_YESNO | MB_ICONQUESTION, &r), S_OK);
    EXPECT_EQ(r, IDNO);
    EXPECT_EQ(ui.calls().back().text, "Sure?");
    EXPECT_EQ(ui.calls().back().type, UINT(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(FileManager, NoOperationsAndTheFileSystemObject)
{
    Bstr out(u"untouched");
    EXPECT_EQ(fm->FormatDateTime(Variant(1.0), Bstr(u"x"), &out), S_OK);
    EXPECT_EQ(out, Bstr(u"untouched"));
    EXPECT_EQ(fm->ShowHelp(Bstr(u"x"), 1), S_OK);
    ComPtr<IFileSysScript> a, b;
    ASSERT_EQ(fm->get_FileSystemObject(a.put()), S_OK);
    ASSERT_EQ(fm->get_FileSystemObject(b.put()), S_OK);
    EXPECT_EQ(a.get(), b.get());
}

TEST_F(FileManager, CreateDsnAddsAUserDataSource)
{
    static const char16_t raw[] = u"DSN=ZvShellTest\0Description=made by a page\0Database=/tmp/zvshell.db\0";
    const std::u16string attributes(raw, sizeof raw / sizeof raw[0]);  // ends with two NULs
    ASSERT_EQ(fm->CreateDSN(Bstr(u"SQLite3"), Bstr(attributes)), S_OK) << takeError().description;
    const auto entry = zv::odbc::readDataSource("ZvShellTest", false);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->driver, "SQLite3");
    EXPECT_EQ(entry->description, "made by a page");
    // Without a name the installer refuses, and the page hears of it.
    EXPECT_EQ(fm->CreateDSN(Bstr(u"SQLite3"), Bstr(u"Database=/tmp/x.db")), E_FAIL);
    EXPECT_EQ(takeError().source, "ZVShell.FileManager.1");
}

// ---------------------------------------------------------------- file-system object

TEST(FsoPaths, Table)
{
    struct Case {
        const char* path;
        const char* parent;
        const char* file;
        const char* base;
        const char* ext;
    };
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt", "c", "txt"},
        {"C:\\Sites\\x.tar.gz", "C:\\Sites", "x.tar.gz", "x.tar", "gz"},
        {"/a/b/", "/a", "b", "b", ""},
        {"name", "", "name", "name", ""},
        {"/x", "/", "x", "x", ""},
        {"/", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fso::parentFolderName(c.path), c.parent) << c.path;
        EXPECT_EQ(fso::fileName(c.path), c.file) << c.path;
        EXPECT_EQ(fso::baseName(c.path), c.base) << c.path;
        EXPECT_EQ(fso::extensionName(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(fso::buildPath("/a", "b"), "/a/b");
    EXPECT_EQ(fso::buildPath("/a/", "b"), "/a/b");
    EXPECT_EQ(fso::buildPath("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(fso::buildPath("", "b"), "b");
    EXPECT_EQ(fso::absolutePathName("/a/./b/../c//d"), "/a/c/d");
    EXPECT_EQ(fso::absolutePathName("/.."), "/");
}

// Calls a member of an object the file-system object handed out, by name.
Variant call(IDispatch* object, const char16_t* name, std::vector<Variant> args = {}, WORD flags = DISPATCH_METHOD)
{
    DISPID id = 0;
    const char16_t* names[] = {name};
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK) << Bstr(name).toUtf8();
    std::reverse(args.begin(), args.end());
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = static_cast<UINT>(args.size());
    Variant result;
    EXCEPINFO excep;
    const HRESULT hr = object->Invoke(id, GUID_NULL, 0, flags, &params, &result, &excep, nullptr);
    EXPECT_EQ(hr, S_OK) << Bstr(name).toUtf8();
    return result;
}

TEST(FileSysScript, TextFilesRoundTrip)
{
    TempDir dir;
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    const Bstr path((dir / "t.txt").string());
    ComPtr<IDispatch> out;
    ASSERT_EQ(fso->CreateTextFile(path, 0, 0, out.put()), S_OK);
    call(out.get(), u"WriteLine", {Variant(u"first")});
    call(out.get(), u"Write", {Variant(u"second")});
    call(out.get(), u"Close");
    EXPECT_EQ(readFile(dir / "t.txt"), "first\r\nsecond");
    // Not overwritten without leave.
    ComPtr<IDispatch> again;
    EXPECT_EQ(fso->CreateTextFile(path, 0, 0, again.put()), fso::kFileExists);
    EXPECT_EQ(takeError().description, "File already exists");

    ComPtr<IDispatch> in;
    ASSERT_EQ(fso->OpenTextFile(path, ForReading, 0, TristateUseDefault, in.put()), S_OK);
    EXPECT_EQ(call(in.get(), u"ReadLine"), Variant(u"first"));
    EXPECT_EQ(call(in.get(), u"Line", {}, DISPATCH_PROPERTYGET), Variant(2));
    EXPECT_EQ(call(in.get(), u"ReadAll"), Variant(u"second"));
    EXPECT_EQ(call(in.get(), u"AtEndOfStream", {}, DISPATCH_PROPERTYGET), Variant(true));

    ComPtr<IDispatch> add;
    ASSERT_EQ(fso->OpenTextFile(path, ForAppending, 0, TristateFalse, add.put()), S_OK);
    call(add.get(), u"Write", {Variant(u"!")});
    add = nullptr;
    EXPECT_EQ(readFile(dir / "t.txt"), "first\r\nsecond!");

    // Unicode files carry their mark and read back as text.
    const Bstr wide((dir / "w.txt").string());
    ComPtr<IDispatch> w;
    ASSERT_EQ(fso->CreateTextFile(wide, 1, 1, w.put()), S_OK);
    call(w.get(), u"Write", {Variant(u"\u00e9t\u00e9")});
    w = nullptr;
    EXPECT_EQ(readFile(dir / "w.txt"), std::string("\xFF\xFE\xE9\0t\0\xE9\0", 8));
    ComPtr<IDispatch> r;
    ASSERT_EQ(fso->OpenTextFile(wide, ForReading, 0, TristateUseDefault, r.put()), S_OK);
    EXPECT_EQ(call(r.get(), u"ReadAll"), Variant(u"\u00e9t\u00e9"));

    ComPtr<IDispatch> none;
    EXPECT_EQ(fso->OpenTextFile(Bstr((dir / "none.txt").string()), ForReading, 0, TristateFalse, none.put()),
              fso::kFileNotFound);
    const auto e = takeError();
    EXPECT_EQ(e.description, "File not found");
    EXPECT_EQ(e.source, "ZVShell.FileSysScript.1");
}

// Older files were written in Windows-1252: their bytes are read as that code page, never replaced.
TEST(FileSysScript, TextStreamsReadOlderFilesAsWindows1252)
{
    TempDir dir;
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    const fs::path file = dir.write("old.txt", "// Caf\xE9 cr\xE8me \x96 na\xEFve \x80\r\nsecond");
    for (Tristate format : {TristateFalse, TristateUseDefault}) {
        ComPtr<IDispatch> in;
        ASSERT_EQ(fso->OpenTextFile(Bstr(file.string()), ForReading, 0, format, in.put()), S_OK);
        EXPECT_EQ(call(in.get(), u"ReadAll"), Variant(u"// Caf\u00e9 cr\u00e8me \u2013 na\u00efve \u20ac\r\nsecond"));
    }
    ComPtr<IDispatch> item;
    ASSERT_EQ(fso->GetFile(Bstr(file.string()), item.put()), S_OK);
    Variant stream = call(item.get(), u"OpenAsTextStream", {Variant(1)});
    ASSERT_EQ(stream.vt(), VT_DISPATCH);
    EXPECT_EQ(call(stream.pdispVal(), u"ReadLine"), Variant(u"// Caf\u00e9 cr\u00e8me \u2013 na\u00efve \u20ac"));
}

TEST(FileSysScript, FoldersAndFiles)
{
    TempDir dir;
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    const std::string root = dir.path().string();
    dir.write("src/a.txt", "aa");
    dir.write("src/b.log", "b");
    dir.write("src/sub/c.txt", "c");

    LONG yes = 0;
    fso->FolderExists(Bstr(root + "\\src"), &yes);  // a page's "\" works as a separator
    EXPECT_EQ(yes, 1);
    fso->FileExists(Bstr(root + "/src"), &yes);
    EXPECT_EQ(yes, 0);

    ASSERT_EQ(fso->CopyFolder(Bstr(root + "/src"), Bstr(root + "/copy"), 0), S_OK);
    EXPECT_EQ(readFile(dir / "copy/sub/c.txt"), "c");
    EXPECT_EQ(fso->CopyFolder(Bstr(root + "/src"), Bstr(root + "/copy"), 0), fso::kFileExists);
    ASSERT_EQ(fso->CopyFile(Bstr(root + "/src/a.txt"), Bstr(root + "/copy/"), 1), S_OK);
    EXPECT_EQ(fso->CopyFile(Bstr(root + "/src/a.txt"), Bstr(root + "/copy/a.txt"), 0), fso::kFileExists);
    ASSERT_EQ(fso->MoveFile(Bstr(root + "/copy/a.txt"), Bstr(root + "/moved.txt")), S_OK);
    EXPECT_TRUE(fs::exists(dir / "moved.txt"));

    ASSERT_EQ(fso->DeleteFile(Bstr(root + "/src/*.txt"), 0), S_OK);
    EXPECT_FALSE(fs::exists(dir / "src/a.txt"));
    EXPECT_TRUE(fs::exists(dir / "src/b.log"));
    EXPECT_EQ(fso->DeleteFile(Bstr(root + "/src/*.txt"), 0), fso::kFileNotFound);
    ::chmod((dir / "src/b.log").c_str(), 0444);
    EXPECT_EQ(fso->DeleteFile(Bstr(root + "/src/b.log"), 0), fso::kPermissionDenied);
    EXPECT_EQ(fso->DeleteFile(Bstr(root + "/src/b.log"), 1), S_OK);

    ComPtr<IDispatch> folder;
    ASSERT_EQ(fso->GetFolder(Bstr(root + "/copy"), folder.put()), S_OK);
    EXPECT_EQ(call(folder.get(), u"Name", {}, DISPATCH_PROPERTYGET), Variant(u"copy"));
    Variant files = call(folder.get(), u"Files", {}, DISPATCH_PROPERTYGET);
    ASSERT_EQ(files.vt(), VT_DISPATCH);
    EXPECT_EQ(call(files.pdispVal(), u"Count", {}, DISPATCH_PROPERTYGET), Variant(1));  // a.txt moved away
    Variant file = call(files.pdispVal(), u"Item", {Variant(u"b.log")}, DISPATCH_PROPERTYGET);
    ASSERT_EQ(file.vt(), VT_DISPATCH);
    EXPECT_EQ(call(file.pdispVal(), u"Size", {}, DISPATCH_PROPERTYGET), Variant(1.0));

    ComPtr<IDispatch> made;
    ASSERT_EQ(fso->CreateFolder(Bstr(root + "/new"), made.put()), S_OK);
    EXPECT_EQ(fso->CreateFolder(Bstr(root + "/new"), made.put()), fso::kFileExists);
    EXPECT_EQ(fso->CreateFolder(Bstr(root + "/x/y"), made.put()), fso::kPathNotFound);
    ASSERT_EQ(fso->DeleteFolder(Bstr(root + "/copy"), 0), S_OK);
    EXPECT_FALSE(fs::exists(dir / "copy"));
    EXPECT_EQ(fso->DeleteFolder(Bstr(root + "/copy"), 0), fso::kPathNotFound);

    ComPtr<IDispatch> drive;
    ASSERT_EQ(fso->GetDrive(Bstr(root), drive.put()), S_OK);
    EXPECT_GT(call(drive.get(), u"TotalSize", {}, DISPATCH_PROPERTYGET).toDouble(), 0.0);
}

// Wildcards in the last part of a source name every file (or folder) they
// match, which go into the destination folder.
TEST(FileSysScript, WildcardsCopyAndMoveEveryMatch)
{
    TempDir dir;
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    const std::string root = dir.path().string();
    dir.write("src/a.txt", "a");
    dir.write("src/c.txt", "c");
    dir.write("src/b.log", "b");
    dir.write("src/.hidden.txt", "h");
    dir.write("src/site1/x.htm", "1");
    dir.write("src/site2/y.htm", "2");
    dir.write("src/other/z.htm", "3");
    fs::create_directories(dir / "dest");

    ASSERT_EQ(fso->CopyFile(Bstr(root + "/src/*.txt"), Bstr(root + "/dest/"), 1), S_OK) << takeError().description;
    EXPECT_EQ(readFile(dir / "dest/a.txt"), "a");
    EXPECT_EQ(readFile(dir / "dest/c.txt"), "c");
    EXPECT_FALSE(fs::exists(dir / "dest/b.log"));
    EXPECT_FALSE(fs::exists(dir / "dest/.hidden.txt"));
    EXPECT_EQ(fso->CopyFile(Bstr(root + "\\src\\?.txt"), Bstr(root + "/dest"), 0), fso::kFileExists);

    ASSERT_EQ(fso->MoveFile(Bstr(root + "/src/*.log"), Bstr(root + "/dest")), S_OK) << takeError().description;
    EXPECT_EQ(readFile(dir / "dest/b.log"), "b");
    EXPECT_FALSE(fs::exists(dir / "src/b.log"));

    ASSERT_EQ(fso->CopyFolder(Bstr(root + "/src/site*"), Bstr(root + "/dest/"), 0), S_OK) << takeError().description;
    EXPECT_EQ(readFile(dir / "dest/site1/x.htm"), "1");
    EXPECT_EQ(readFile(dir / "dest/site2/y.htm"), "2");
    EXPECT_FALSE(fs::exists(dir / "dest/other"));
    fs::create_directories(dir / "moved");
    ASSERT_EQ(fso->MoveFolder(Bstr(root + "/src/site?"), Bstr(root + "/moved")), S_OK) << takeError().description;
    EXPECT_EQ(readFile(dir / "moved/site2/y.htm"), "2");
    EXPECT_FALSE(fs::exists(dir / "src/site1"));
    EXPECT_TRUE(fs::exists(dir / "src/other"));

    struct Case {
        const char* what;
        HRESULT got, expected;
    };
    const Case cases[] = {
        {"no file matches", fso->CopyFile(Bstr(root + "/src/*.pdf"), Bstr(root + "/dest/"), 1), fso::kFileNotFound},
        {"no folder matches", fso->MoveFolder(Bstr(root + "/src/x*"), Bstr(root + "/dest/")), fso::kPathNotFound},
        {"into no folder", fso->MoveFile(Bstr(root + "/src/*.txt"), Bstr(root + "/none/")), fso::kPathNotFound},
        {"into a file", fso->CopyFolder(Bstr(root + "/src/o*"), Bstr(root + "/src/a.txt"), 1), fso::kPathNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_TRUE(fs::exists(dir / "src/a.txt"));
}

// A small tree with what a copy or move must keep: modes, a link to a file
// beside it, a link that loops back to its folder and a link to the root.
void makeTree(const fs::path& top)
{
    fs::create_directories(top / "sub");
    std::ofstream(top / "page.htm") << "page";
    std::ofstream(top / "sub/run.sh") << "#!/bin/sh\n";
    ::chmod((top / "page.htm").c_str(), 0640);
    ::chmod((top / "sub/run.sh").c_str(), 0755);
    fs::create_symlink("page.htm", top / "same.htm");
    fs::create_symlink("..", top / "sub/loop");
    fs::create_symlink("/", top / "root");
}

void expectTree(const fs::path& top)
{
    EXPECT_EQ(readFile(top / "page.htm"), "page");
    EXPECT_EQ(fs::status(top / "page.htm").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(top / "sub/run.sh").permissions(), fs::perms(0755));
    EXPECT_TRUE(fs::is_symlink(top / "same.htm"));
    EXPECT_EQ(fs::read_symlink(top / "same.htm"), "page.htm");
    EXPECT_TRUE(fs::is_symlink(top / "sub/loop"));
    EXPECT_EQ(fs::read_symlink(top / "root"), "/");
    size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 6u);  // links were not followed
}

// A copy with overwriting on replaces only a file it may write: one read-only by its mode is
// refused whoever copies (the superuser too), and so is a pipe; the whole copy is then refused and
// the destination keeps every byte and makes nothing new. A file it replaces keeps its owner.
TEST(FileSysScript, ACopyOverAReadOnlyFileOrAPipeLeavesTheDestinationAsItWas)
{
    TempDir dir;
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    dir.write("src/a.txt", "new a");
    dir.write("src/b.txt", "new b");
    const fs::path kept = dir.write("dest/a.txt", "old a");
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    const std::string src = (dir / "src").string();
    struct Case {
        const char* what;
        std::function<HRESULT()> copy;
        HRESULT expected;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"folder over a read-only file", [&] { return fso->CopyFolder(Bstr(src), Bstr((dir / "dest").string()), 1); },
         fso::kPermissionDenied, "Permission denied"},
        {"file onto a read-only file",   [&] { return fso->CopyFile(Bstr(src + "/b.txt"), Bstr(kept.string()), 1); },
         fso::kPermissionDenied, "Permission denied"},
        {"file onto a pipe",             [&] { return fso->CopyFile(Bstr(src + "/b.txt"), Bstr((dir / "pipe").string()), 1); },
         fso::kBadFileName, "The path names a pipe, a device or a socket, not a file. It was not opened."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.copy(), c.expected);
        EXPECT_EQ(takeError().description, c.text);
        EXPECT_EQ(readFile(kept), "old a");
        EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms(0444));
        EXPECT_FALSE(fs::exists(dir / "dest/b.txt"));
        EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
        for (const fs::path& folder : {dir.path(), dir / "dest"})
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(entry.path().filename().string().rfind(".zvcopy", 0), std::string::npos) << entry.path();
    }

    // A file with another name too is written in place: both names read the copy.
    const fs::path shared = dir.write("shared.txt", "shared old");
    fs::create_hard_link(shared, dir / "other name.txt");
    ASSERT_EQ(fso->CopyFile(Bstr(src + "/b.txt"), Bstr(shared.string()), 1), S_OK) << takeError().description;
    EXPECT_EQ(readFile(shared), "new b");
    EXPECT_EQ(readFile(dir / "other name.txt"), "new b");
    EXPECT_EQ(fs::hard_link_count(shared), 2u);

    if (::geteuid() != 0) return;
    const fs::path theirs = dir.write("theirs.txt", "their text");
    ASSERT_EQ(::chown(theirs.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0640), 0);
    ASSERT_EQ(fso->CopyFile(Bstr(src + "/b.txt"), Bstr(theirs.string()), 1), S_OK) << takeError().description;
    EXPECT_EQ(readFile(theirs), "new b");
    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileSysScript, CopyFolderCopiesLinksAsLinksAndNeverIntoItself)
{
    TempDir dir;
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    makeTree(dir / "src");
    const std::string src = (dir / "src").string();
    ASSERT_EQ(fso->CopyFolder(Bstr(src), Bstr((dir / "copy").string()), 0), S_OK) << takeError().description;
    expectTree(dir / "copy");
    expectTree(dir / "src");

    for (const std::string& into : {src + "/sub/copy", src + "/", src + "/sub/loop/x"}) {
        SCOPED_TRACE(into);
        EXPECT_EQ(fso->CopyFolder(Bstr(src), Bstr(into), 1), fso::kInvalidCall);
        EXPECT_EQ(takeError().description, "Invalid procedure call or argument");
        expectTree(dir / "src");  // nothing was copied into it
    }
    EXPECT_EQ(fso->MoveFolder(Bstr(src), Bstr(src + "/sub/moved")), fso::kInvalidCall);
    expectTree(dir / "src");

    // As another user, in a folder anyone may write, the superuser's links (one naming no file)
    // are replaced as cp replaces them, though that user may give them no second name.
    if (::geteuid() != 0) return;
    const fs::path shared = dir / "shared";
    dir.write("links/a.txt", "a");
    fs::create_symlink("a.txt", dir / "links/l");
    fs::create_directories(shared);
    fs::create_symlink("/nowhere", shared / "l");
    fs::create_symlink("/nowhere", shared / "a.txt");
    fs::permissions(shared, fs::perms::all);
    runUnprivileged(dir.path(), [&](std::string& failures) {
        ComPtr<CFileSysScript> theirs = CFileSysScript::create();
        if (theirs->CopyFolder(Bstr((dir / "links").string()), Bstr(shared.string()), 1) != S_OK)
            failures += "refused: " + takeError().description + "\n";
        std::error_code ec;
        if (fs::read_symlink(shared / "l", ec) != "a.txt") failures += "the link was not replaced\n";
        if (readFile(shared / "a.txt") != "a") failures += "the file was not written\n";
    });
}

// A move to another file system is a copy and a removal, keeping what a copy keeps.
TEST(FileSysScript, MoveAcrossFileSystems)
{
    TempDir dir;
    const fs::path shm = "/dev/shm";
    struct stat a = {};
    struct stat b = {};
    if (::stat(shm.c_str(), &a) != 0 || ::stat(dir.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at " << shm;
    const fs::path away = shm / ("zv-move-" + std::to_string(::getpid()));
    fs::remove_all(away);
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    makeTree(away / "site");
    std::ofstream(away / "one.txt") << "one";
    // Times as a rename keeps them: files' and folders' own.
    const auto past = fs::last_write_time(away / "one.txt") - std::chrono::hours(24 * 400);
    for (const char* item : {"one.txt", "site/page.htm", "site/sub", "site"})
        fs::last_write_time(away / item, past - std::chrono::seconds(std::strlen(item)));

    ASSERT_EQ(fso->MoveFolder(Bstr((away / "site").string()), Bstr((dir / "site").string())), S_OK)
        << takeError().description;
    expectTree(dir / "site");
    EXPECT_FALSE(fs::exists(fs::symlink_status(away / "site")));

    ASSERT_EQ(fso->MoveFile(Bstr((away / "one.txt").string()), Bstr(dir.path().string() + "/")), S_OK)
        << takeError().description;
    EXPECT_EQ(readFile(dir / "one.txt"), "one");
    EXPECT_FALSE(fs::exists(away / "one.txt"));
    for (const char* item : {"one.txt", "site/page.htm", "site/sub", "site"})
        EXPECT_EQ(fs::last_write_time(dir / item), past - std::chrono::seconds(std::strlen(item))) << item;

    // A link moves as the link it is.
    fs::create_symlink(dir / "one.txt", away / "link");
    ASSERT_EQ(fso->MoveFile(Bstr((away / "link").string()), Bstr((dir / "link").string())), S_OK)
        << takeError().description;
    EXPECT_EQ(fs::read_symlink(dir / "link"), dir / "one.txt");
    EXPECT_FALSE(fs::exists(fs::symlink_status(away / "link")));

    // A source this user may not remove is not moved: no copy is left behind, and a
    // second try meets no "File already exists". Its folder is read-only, or sticky and another's.
    fs::create_directories(away / "ro");
    std::ofstream(away / "ro/kept.txt") << "kept";
    std::ofstream(away / "theirs.txt") << "theirs";
    ::chmod(away.c_str(), 01777);
    runUnprivileged(dir.path(), [&](std::string& failures) {
        const fs::path mine = away / "mine";
        fs::create_directories(mine / "ro");
        std::ofstream(mine / "ro/kept.txt") << "kept";
        std::ofstream(mine / "ro.txt") << "x";
        ::chmod((mine / "ro").c_str(), 0555);
        ComPtr<CFileSysScript> other = CFileSysScript::create();
        const std::pair<fs::path, bool> cases[] = {
            {mine / "ro/kept.txt", false}, {mine / "ro", true}, {away / "theirs.txt", false}, {mine, true}};
        for (const auto& [source, folder] : cases) {
            const fs::path to = dir / ("moved-" + source.filename().string());
            for (int attempt = 0; attempt < 2; ++attempt) {
                const HRESULT hr = folder ? other->MoveFolder(Bstr(source.string()), Bstr(to.string()))
                                          : other->MoveFile(Bstr(source.string()), Bstr(to.string()));
                if (hr != fso::kPermissionDenied) failures += source.string() + " gave another answer\n";
            }
            if (fs::exists(fs::symlink_status(to))) failures += source.string() + " left a copy\n";
            if (!fs::exists(source)) failures += source.string() + " is gone\n";
        }
        ::chmod((mine / "ro").c_str(), 0755);
    });
    fs::remove_all(away);
}

// ---------------------------------------------------------------- the objects as scripts use them

// Calls a method by name as a script does; a failure's own number, from the exception info.
HRESULT invoke(IDispatch* object, const char16_t* name, std::vector<Variant> args)
{
    DISPID id = 0;
    const char16_t* names[] = {name};
    if (HRESULT hr = object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id); FAILED(hr)) return hr;
    std::reverse(args.begin(), args.end());
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = static_cast<UINT>(args.size());
    Variant result;
    EXCEPINFO excep;
    const HRESULT hr = object->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, &excep, nullptr);
    return hr == DISP_E_EXCEPTION ? excep.scode : hr;
}

// Runs a script through the script runner, as the toolbox runs a component's
// script: the objects are created by ProgID. The script fills the array out;
// its text, joined by "|", comes back (an escaped error with "error: ").
std::string runScript(const std::string& body)
{
    ComPtr<IBrowserScriptRunnerCtrl> runner;
    EXPECT_EQ(zv::createInstance("BrowserScriptRunner.BrowserScriptRunnerCtrl", &runner), S_OK);
    if (!runner) return "no runner";
    zv::ui::ScriptedUi ui;  // the runner's error box
    zv::ui::ScopedInstall scope{&ui};
    const std::string script = "var out = [];\ntry {\n" + body +
                               "\n} catch (e) { out.push('error: ' + (e.description || e.message)); }\n"
                               "throw new Error('OUT ' + out.join('|'));";
    EXPECT_NE(runner->Run(nullptr, Bstr(script)), S_OK);
    const std::string text = takeError().description;
    return text.starts_with("OUT ") ? text.substr(4) : "runner: " + text;
}

// A script string literal of a path.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Lets a call that waits on a pipe go on after a deadline, by opening the pipe
// at both ends for a moment; says whether it had to.
class PipeRelease {
public:
    explicit PipeRelease(fs::path fifo)
        : thread_([this, fifo = std::move(fifo)] {
              std::unique_lock lock(mutex_);
              if (done_cv_.wait_for(lock, std::chrono::seconds(10), [&] { return done_; })) return;
              waited_ = true;
              while (!done_) {
                  const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
                  lock.unlock();
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  if (fd >= 0) ::close(fd);
                  lock.lock();
              }
          })
    {}
    bool finish()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
        return waited_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false, waited_ = false;
    std::thread thread_;
};

// Text goes into a file in the encoding the file is in: appended to or written
// over a Windows-1252 file, it stays Windows-1252, and text the code page cannot
// hold is refused with the file as it was. An XML declaration is never
// contradicted by the bytes under it.
TEST(ObjectsInScripts, TextKeepsTheFilesEncoding)
{
    TempDir dir;
    const fs::path old = dir.write("old.txt", "caf\xE9\r\n");
    const fs::path over = dir.write("over.txt", "na\xEFve");
    const fs::path log = dir.write("log.txt", "d\xE9j\xE0\r\n");
    const fs::path utf8 = dir.write("new.txt", "caf\xC3\xA9\r\n");
    const fs::path xml = dir.write("wide.xml", "<a/>");
    const std::string out = runScript(
        "var fso = new ActiveXObject('ZVShell.FileSysScript');\n"
        "var s = fso.OpenTextFile(" +
        quoted(old) +
        ", 8, false, 0); s.WriteLine('cr\\u00e8me'); s.Close();\n"
        "s = fso.OpenTextFile(" +
        quoted(old) +
        ", 8, false, -2);\n"
        "try { s.Write('\\u3042'); out.push('written'); } catch (e) { out.push(e.description); }\n"
        "s.Close();\n"
        "s = fso.OpenTextFile(" +
        quoted(over) +
        ", 2, false, 0); s.Write('s\\u00fbr'); s.Close();\n"
        "s = fso.OpenTextFile(" +
        quoted(utf8) +
        ", 8, false, 0); s.Write('cr\\u00e8me'); s.Close();\n"
        "out.push(fso.OpenTextFile(" +
        quoted(old) +
        ", 1).ReadAll());\n"
        "var sf = new ActiveXObject('ZVShell.ScriptFile');\n"
        "var id = sf.Open(" +
        quoted(log) +
        ", 0); sf.Write('\\u00e9t\\u00e9\\n', id); sf.Close(id);\n"
        "var fm = new ActiveXObject('ZVShell.FileManager');\n"
        "try { fm.SaveXMLFile(" +
        quoted(xml) +
        ", '<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\\u00e9</a>');"
        " out.push('saved'); } catch (e) { out.push(e.description); }\n");
    EXPECT_EQ(out,
              "The file is in the Windows-1252 code page, which cannot hold every character of the text. Nothing was "
              "written.|caf\u00e9\r\ncr\u00e8me\r\n|The declaration names the encoding UTF-16, in which this text is "
              "not written here (UTF-8 and ISO-8859-1 are); the file was not saved.");
    EXPECT_EQ(readFile(old), "caf\xE9\r\ncr\xE8me\r\n");
    EXPECT_EQ(readFile(over), "s\xFBr");
    EXPECT_EQ(readFile(utf8), "caf\xC3\xA9\r\ncr\xC3\xA8me");
    EXPECT_EQ(readFile(log), "d\xE9j\xE0\r\n\xE9t\xE9\r\n");
    EXPECT_EQ(readFile(xml), "<a/>");
}

// What SaveXMLFile writes reads back, by another XML reader, as the text the page saved: the euro
// sign and curly quotes go into a file that declares Windows-1252, never one that declares ISO-8859-1.
TEST(ObjectsInScripts, SavedXmlReadsAsItsDeclarationSays)
{
    TempDir dir;
    const std::u16string text = u"<a>\u20ac \u201cq\u201d caf\u00e9</a>";
    const struct {
        const char* encoding;
        bool saved;
    } cases[] = {{"windows-1252", true}, {"ISO-8859-1", false}, {"latin1", false}, {"UTF-8", true}};
    for (const auto& c : cases) {
        const fs::path file = dir.write(std::string(c.encoding) + ".xml", "<a/>");
        const std::string out = runScript(
            "var fm = new ActiveXObject('ZVShell.FileManager');\n"
            "fm.SaveXMLFile(" +
            quoted(file) + ", '<?xml version=\"1.0\" encoding=\"" + c.encoding + "\"?>" + zv::text::utf16ToUtf8(text) +
            "'); out.push('saved');");
        if (!c.saved) {
            EXPECT_EQ(out, "error: The text holds characters that the file's encoding (" + std::string(c.encoding) +
                               ") cannot hold; the file was not saved.");
            EXPECT_EQ(readFile(file), "<a/>");
            continue;
        }
        EXPECT_EQ(out, "saved") << c.encoding;
        const zv::test::RunResult read = zv::test::runProgram({"/usr/bin/xmllint", "--encode", "UTF-8", file.string()});
        EXPECT_NE(read.output.find(zv::text::utf16ToUtf8(text)), std::string::npos)
            << c.encoding << ": " << read.output;
    }
}

// Unicode text that starts a file carries the byte-order mark, whichever call wrote it, so that
// the file reads back (in the default format) as the text it holds and later text is appended in
// its encoding.
TEST(ObjectsInScripts, UnicodeTextStartsWithItsMark)
{
    TempDir dir;
    const fs::path empty = dir.write("empty.txt", "");
    const fs::path old = dir.write("old.txt", "caf\xE9");
    const struct {
        fs::path file;
        const char* open;  // the call's mode and create arguments
    } cases[] = {
        {dir / "written.txt", "2, true"}, {dir / "appended.txt", "8, true"}, {empty, "8, false"}, {old, "2, false"}};
    std::string script = "var fso = new ActiveXObject('ZVShell.FileSysScript');\n";
    for (const auto& c : cases)
        script += "var s = fso.OpenTextFile(" + quoted(c.file) + ", " + c.open +
                  ", -1); s.Write('h\\u00e9'); s.Close();\n"
                  "s = fso.OpenTextFile(" +
                  quoted(c.file) +
                  ", 8); s.Write('!'); s.Close();\n"
                  "out.push(fso.OpenTextFile(" +
                  quoted(c.file) + ", 1, false, -2).ReadAll());\n";
    EXPECT_EQ(runScript(script), "h\u00e9!|h\u00e9!|h\u00e9!|h\u00e9!");
    for (const auto& c : cases) EXPECT_EQ(readFile(c.file), std::string("\xFF\xFEh\0\xE9\0!\0", 8)) << c.file;
}

// A pipe is no file: every call that opens one to read, write or append answers
// at once that it is not, and nothing waits for the other end.
TEST(ObjectsInScripts, PipesAreRefusedAtOnce)
{
    TempDir dir;
    const fs::path fifo = dir / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // As a user who may not read everything, with the objects created by ProgID as a
    // page creates them; first, while no end of the pipe is open in this process.
    ComPtr<IDispatch> fso, scriptFile;
    ASSERT_EQ(zv::createInstance("ZVShell.FileSysScript", &fso), S_OK);
    ASSERT_EQ(zv::createInstance("ZVShell.ScriptFile", &scriptFile), S_OK);
    PipeRelease childRelease(fifo);
    runUnprivileged(dir.path(), [&](std::string& failures) {
        const Variant path(fifo.string());
        const std::pair<const char*, HRESULT> calls[] = {
            {"read", invoke(fso.get(), u"OpenTextFile", {path, Variant(1)})},
            {"append", invoke(fso.get(), u"OpenTextFile", {path, Variant(8), Variant(true)})},
            {"write", invoke(fso.get(), u"OpenTextFile", {path, Variant(2)})},
            {"create", invoke(fso.get(), u"CreateTextFile", {path, Variant(true)})},
            {"script file", invoke(scriptFile.get(), u"Open", {path, Variant(0)})},
        };
        for (const auto& [what, hr] : calls)
            if (SUCCEEDED(hr)) failures += std::string(what) + " opened the pipe\n";
    });
    EXPECT_FALSE(childRelease.finish()) << "a call of the unprivileged user waited on the pipe";

    // A program waiting to read the pipe is not let go by any of the calls: it reads what its
    // writer sends, not an end of the pipe.
    std::string heard;
    std::atomic<bool> heardAll = false;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char buf[64];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) heard.append(buf, static_cast<size_t>(n));
        if (fd >= 0) ::close(fd);
        heardAll = true;
    });
    PipeRelease release(fifo);
    const std::string out = runScript(
        "var fso = new ActiveXObject('ZVShell.FileSysScript');\n"
        "var calls = [function () { return fso.OpenTextFile(" +
        quoted(fifo) +
        ", 1); },\n"
        "  function () { return fso.OpenTextFile(" +
        quoted(fifo) +
        ", 8, true); },\n"
        "  function () { return fso.OpenTextFile(" +
        quoted(fifo) +
        ", 2); },\n"
        "  function () { return fso.CreateTextFile(" +
        quoted(fifo) +
        ", true); },\n"
        "  function () { return new ActiveXObject('ZVShell.ScriptFile').Open(" +
        quoted(fifo) +
        ", 0); }];\n"
        "for (var i = 0; i < calls.length; ++i) {\n"
        "  try { calls[i](); out.push('opened'); } catch (e) { out.push(e.description); }\n"
        "}\n");
    EXPECT_FALSE(release.finish()) << "a call waited on the pipe";
    // The writer's end opens once the reader waits at its own (never, if a call let it go).
    int writer = -1;
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         writer < 0 && !heardAll && std::chrono::steady_clock::now() < giveUp;)
        if ((writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (writer >= 0) {
        EXPECT_EQ(::write(writer, "ours", 4), 4);
        ::close(writer);
    } else if (!heardAll) {
        // Nothing to let the reader go but a writer of our own.
        ::close(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
    }
    reader.join();
    EXPECT_EQ(heard, "ours");

    const std::string refused = "The path names a pipe, a device or a socket, not a file. It was not opened.";
    EXPECT_EQ(out, refused + "|" + refused + "|" + refused + "|" + refused + "|" + refused);
}

// A move to another file system moves everything or nothing: a pipe is made
// anew at the destination, owners stay (for the superuser), and what cannot be copied (a file or a folder this
// user may not read, one level down or more) leaves the source whole and no copy.
TEST(ObjectsInScripts, MoveFolderAcrossFileSystemsMovesAllOrNothing)
{
    TempDir dir;
    const fs::path shm = "/dev/shm";
    struct stat a = {};
    struct stat b = {};
    if (::stat(shm.c_str(), &a) != 0 || ::stat(dir.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at " << shm;
    const fs::path away = shm / ("zv-moveall-" + std::to_string(::getpid()));
    fs::remove_all(away);
    fs::create_directories(away / "site/sub");
    std::ofstream(away / "site/page.htm") << "page";
    ASSERT_EQ(::mkfifo((away / "site/sub/feed").c_str(), 0640), 0);
    // The superuser moves another user's folder: it stays theirs, as a rename keeps it.
    const bool root = ::geteuid() == 0;
    const char* items[] = {"site", "site/page.htm", "site/sub", "site/sub/feed"};
    for (const char* item : items) {
        if (root) {
            ASSERT_EQ(::lchown((away / item).c_str(), 65534, 65534), 0) << item;
        }
    }
    const std::string out = runScript(
        "var fso = new ActiveXObject('ZVShell.FileSysScript');\n"
        "fso.MoveFolder(" +
        quoted(away / "site") + ", " + quoted(dir / "site") + "); out.push('moved');\n");
    EXPECT_EQ(out, "moved");
    EXPECT_EQ(readFile(dir / "site/page.htm"), "page");
    EXPECT_TRUE(fs::is_fifo(dir / "site/sub/feed"));
    EXPECT_EQ(fs::status(dir / "site/sub/feed").permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(away / "site"));
    for (const char* item : items) {
        struct stat st = {};
        ASSERT_EQ(::lstat((dir / item).c_str(), &st), 0) << item;
        EXPECT_EQ(st.st_uid, root ? 65534u : ::geteuid()) << item;
        EXPECT_EQ(st.st_gid, root ? 65534u : ::getegid()) << item;
    }

    // As a user who may not read everything, created by ProgID as a page creates it.
    ComPtr<IDispatch> fso;
    ASSERT_EQ(zv::createInstance("ZVShell.FileSysScript", &fso), S_OK);
    ::chmod(away.c_str(), 01777);
    runUnprivileged(dir.path(), [&](std::string& failures) {
        const fs::path mine = away / "mine";
        for (const char* sub : {"top", "deep/down"}) {
            fs::create_directories(mine / sub);
            std::ofstream(mine / sub / "kept.txt") << "kept";
            std::ofstream(mine / sub / "secret.txt") << "secret";
            ::chmod((mine / sub / "secret.txt").c_str(), 0);
        }
        for (const fs::path& source : {mine / "top", mine / "deep"}) {
            const fs::path to = dir / ("moved-" + source.filename().string());
            const HRESULT hr = invoke(fso.get(), u"MoveFolder", {Variant(source.string()), Variant(to.string())});
            if (hr != fso::kPermissionDenied) failures += source.string() + " gave another answer\n";
            if (fs::exists(fs::symlink_status(to))) failures += source.string() + " left a copy\n";
        }
        for (const char* sub : {"top", "deep/down"}) {
            ::chmod((mine / sub / "secret.txt").c_str(), 0600);
            if (readFile(mine / sub / "secret.txt") != "secret" || readFile(mine / sub / "kept.txt") != "kept")
                failures += std::string(sub) + " lost a file\n";
        }
    });
    fs::remove_all(away);
}

// The encodings a file's text may be in, and what text added to it becomes.
enum class As { Utf8, Utf8Marked, W1252, Utf16, Utf16Marked, Refused, Foreign };

// Every writer a script reaches, over files in every encoding, with text the encoding holds and
// text it cannot: the right bytes, or the file as it was and a message that says so. A write
// replaces the file's text (Windows-1252 stays Windows-1252, a marked UTF-8 file keeps its mark,
// Unicode when asked); appended text joins the file's own, UTF-16 without a mark included.
TEST(ObjectsInScripts, EveryWriterOnEveryEncoding)
{
    TempDir dir;
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string bytes;
        As replaced, appended, appendedUnicode;  // a plain write; a plain append; an append of Unicode
    } starts[] = {
        {"utf8", "caf\xC3\xA9", As::Utf8, As::Utf8, As::Utf8},
        {"utf8-marked",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         As::Utf8Marked, As::Utf8, As::Utf8},
        {"utf16-marked", "\xFF\xFEh\0i\0"s, As::Utf8, As::Utf16, As::Utf16},
        {"utf16", "h\0i\0"s, As::Utf8, As::Utf16, As::Utf16},
        {"utf16-not-utf8", "\xE9\0t\0\xE9\0"s, As::Utf8, As::Utf16, As::Utf16},
        {"w1252", "caf\xE9", As::W1252, As::W1252, As::W1252},
        {"empty", "", As::Utf8, As::Utf8, As::Utf16Marked},
        // Reads as UTF-16 (two ideographs) as well as Windows-1252: only a caller who says which may append.
        {"either", "\xE5\x65\x2C\x67", As::W1252, As::W1252, As::Refused},
        {"binary", "A\0B"s, As::Utf8, As::Refused, As::Refused},
        // Valid UTF-8 past ASCII is UTF-8, even where it reads as UTF-16 too (a text without a
        // space, digit or line break): lines of an even length and of an odd one.
        {"either-utf8", "\xC3\xA9\xC3\xA9", As::Utf8, As::Utf8, As::Utf8},
        {"utf8-line-even", "caf\xC3\xA9\n", As::Utf8, As::Utf8, As::Utf8},
        {"utf8-line-odd", "caf\xC3\xA9s\n", As::Utf8, As::Utf8, As::Utf8},
        {"utf8-crlf-even", "Z\xC3\xBCrich, 12. M\xC3\xA4rz\r\n", As::Utf8, As::Utf8, As::Utf8},
        {"utf8-crlf-odd", "Z\xC3\xBCrich, 2. M\xC3\xA4rz\r\n", As::Utf8, As::Utf8, As::Utf8},
        {"utf8-lines-even",
         "Stra\xC3\x9F"
         "e 1\r\nK\xC3\xB6ln\r\n",
         As::Utf8, As::Utf8, As::Utf8},
        // Marks of encodings no text is written in here: replaced, never appended to.
        {"utf16be-marked", "\xFE\xFF\0h\0i"s, As::Utf8, As::Foreign, As::Foreign},
        {"utf32le-marked", "\xFF\xFE\0\0h\0\0\0"s, As::Utf8, As::Foreign, As::Foreign},
        {"utf32be-marked", "\0\0\xFE\xFF\0\0\0h"s, As::Utf8, As::Foreign, As::Foreign},
    };
    const struct {
        const char* script;
        std::string utf8, w1252, utf16;  // empty w1252: the code page cannot hold it
    } texts[] = {{"\\u00e9!", "\xC3\xA9!", "\xE9!", "\xE9\0!\0"s}, {"\\u2713", "\xE2\x9C\x93", "", "\x13\x27"}};
    enum class Does { Replace, ReplaceUnicode, Append, AppendUnicode };
    const struct {
        const char* name;
        const char* call;  // a function of the file f and the text t
        Does does;
    } writers[] = {
        {"write", "stream(fso.OpenTextFile(f, 2, false, 0), t)", Does::Replace},
        {"write unicode", "stream(fso.OpenTextFile(f, 2, false, -1), t)", Does::ReplaceUnicode},
        {"create", "stream(fso.CreateTextFile(f, true, false), t)", Does::Replace},
        {"create unicode", "stream(fso.CreateTextFile(f, true, true), t)", Does::ReplaceUnicode},
        {"folder create",
         "stream(fso.GetFolder(fso.GetParentFolderName(f)).CreateTextFile(fso.GetFileName(f), true), t)",
         Does::Replace},
        {"as stream write", "stream(fso.GetFile(f).OpenAsTextStream(2, 0), t)", Does::Replace},
        {"append", "stream(fso.OpenTextFile(f, 8, false, 0), t)", Does::Append},
        {"append unicode", "stream(fso.OpenTextFile(f, 8, false, -1), t)", Does::AppendUnicode},
        {"as stream append unicode", "stream(fso.GetFile(f).OpenAsTextStream(8, -1), t)", Does::AppendUnicode},
        {"script file", "var id = sf.Open(f, 0); try { sf.Write(t, id); } finally { sf.Close(id); }", Does::Append},
    };
    const std::string notInCodePage(kNotInCodePage);
    const std::string unknown =
        "The encoding of the file's text cannot be told from its bytes, so text added to it "
        "could mix two encodings. Nothing was written.";
    struct Case {
        fs::path file;
        std::string before, after, said, what;
    };
    std::vector<Case> cases;
    std::string script =
        "var fso = new ActiveXObject('ZVShell.FileSysScript');\n"
        "var sf = new ActiveXObject('ZVShell.ScriptFile');\n"
        "function stream(s, t) { try { s.Write(t); } finally { s.Close(); } }\n"
        "function run(f, t, call) { try { call(f, t); return 'ok'; } catch (e) { return e.description; } }\n";
    for (const auto& start : starts) {
        for (const auto& writer : writers) {
            for (const auto& text : texts) {
                const bool replace = writer.does == Does::Replace || writer.does == Does::ReplaceUnicode;
                const As as = writer.does == Does::ReplaceUnicode ? As::Utf16Marked
                              : writer.does == Does::Replace      ? start.replaced
                              : writer.does == Does::Append       ? start.appended
                                                                  : start.appendedUnicode;
                Case c{dir / (std::to_string(cases.size()) + ".txt"), start.bytes, replace ? "" : start.bytes, "ok",
                       std::string(start.name) + ", " + writer.name + ", " + text.script};
                switch (as) {
                case As::Utf8: c.after += text.utf8; break;
                case As::Utf8Marked: c.after += "\xEF\xBB\xBF" + text.utf8; break;
                case As::W1252: c.after += text.w1252; break;
                case As::Utf16: c.after += text.utf16; break;
                case As::Utf16Marked: c.after += "\xFF\xFE" + text.utf16; break;
                case As::Refused: c.said = unknown; break;
                case As::Foreign: c.said = kEncodingForeign; break;
                }
                if (as == As::W1252 && text.w1252.empty()) c.said = notInCodePage;
                if (c.said != "ok") c.after = start.bytes;
                std::ofstream(c.file, std::ios::binary) << start.bytes;
                script += "out.push(run(" + quoted(c.file) + ", '" + text.script + "', function (f, t) { " +
                          writer.call + "; }));\n";
                cases.push_back(std::move(c));
            }
        }
    }
    const std::string out = runScript(script);
    size_t at = 0;
    for (const Case& c : cases) {
        const size_t bar = std::min(out.find('|', at), out.size());
        EXPECT_EQ(out.substr(at, bar - at), c.said) << c.what;
        EXPECT_EQ(readFile(c.file), c.after) << c.what;
        at = bar + 1;
    }

    // A stream closed without a write replaces the text with none (a Unicode file keeps its mark);
    // one whose only write was refused leaves the file as it was.
    const fs::path none = dir.write("none.txt", "caf\xE9"), mark = dir.write("mark.txt", "caf\xE9");
    const fs::path twice = dir.write("twice.txt", "caf\xE9");
    EXPECT_EQ(runScript("var fso = new ActiveXObject('ZVShell.FileSysScript');\n"
                        "fso.CreateTextFile(" +
                        quoted(none) +
                        ", true).Close();\n"
                        "fso.OpenTextFile(" +
                        quoted(mark) +
                        ", 2, false, -1).Close();\n"
                        "var s = fso.OpenTextFile(" +
                        quoted(twice) +
                        ", 2);\n"
                        "try { s.Write('\\u2713'); } catch (e) { out.push(e.number); }\n"
                        "s.Write('d\\u00e9j\\u00e0'); s.Close(); out.push('closed');"),
              std::to_string(static_cast<int32_t>(fso::kBadFileMode)) + "|closed");
    EXPECT_EQ(readFile(none), "");
    EXPECT_EQ(readFile(mark), "\xFF\xFE");
    EXPECT_EQ(readFile(twice), "d\xE9j\xE0");
}

using zv::test::Ext2Image;
using zv::test::SmallFileSystem;

// A full disk refuses what does not fit and leaves every file as it was, saying so: a text
// written over a file, text appended, a script file's text, and a move from another disk.
TEST(ObjectsInScripts, AFullDiskLeavesEveryFileAsItWas)
{
    TempDir dir;
    SmallFileSystem small(dir / "small", "64k");
    if (!small.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    const fs::path old = dir.write("small/old.txt", "caf\xE9\r\n");
    const fs::path log = dir.write("small/log.txt", "d\xE9j\xE0\r\n");
    const fs::path big = dir.write("big.txt", std::string(200 * 1024, 'x'));
    dir.write("site/page.htm", std::string(200 * 1024, 'p'));
    dir.write("site/a.htm", "copied");
    dir.write("site/sub/b.htm", "copied");
    dir.write("small/kept/a.htm", "kept");
    const std::string out = runScript(
        "var fso = new ActiveXObject('ZVShell.FileSysScript');\n"
        "var text = new Array(100 * 1024).join('y');\n"
        "function run(call) { try { call(); out.push('ok'); } catch (e) { out.push(e.description); } }\n"
        "run(function () { var s = fso.OpenTextFile(" +
        quoted(old) +
        ", 2); try { s.Write(text); } finally { s.Close(); } });\n"
        "run(function () { var s = fso.CreateTextFile(" +
        quoted(old) +
        ", true); try { s.Write(text); } finally { s.Close(); } });\n"
        "run(function () { var s = fso.OpenTextFile(" +
        quoted(old) +
        ", 8); try { s.Write(text); } finally { s.Close(); } });\n"
        "var sf = new ActiveXObject('ZVShell.ScriptFile');\n"
        "run(function () { var id = sf.Open(" +
        quoted(log) +
        ", 0); try { sf.Write(text, id); } finally { sf.Close(id); } });\n"
        "run(function () { fso.MoveFile(" +
        quoted(big) + ", " + quoted(dir / "small/") +
        "); });\n"
        "run(function () { fso.MoveFolder(" +
        quoted(dir / "site") + ", " + quoted(dir / "small/site") +
        "); });\n"
        "run(function () { fso.CopyFile(" +
        quoted(big) + ", " + quoted(old) +
        ", true); });\n"
        "run(function () { fso.GetFile(" +
        quoted(big) + ").Copy(" + quoted(dir / "small/") +
        "); });\n"
        "run(function () { fso.CopyFolder(" +
        quoted(dir / "site") + ", " + quoted(dir / "small/kept") + ", true); });\n");
    const std::string full = "The disk is full: there is no room for the text. Nothing was written.";
    const std::string notMoved = "There is not enough room on the destination's disk. Nothing was moved.";
    const std::string notCopied = "There is not enough room on the destination's disk. Nothing was copied.";
    EXPECT_EQ(out, full + "|" + full + "|" + full + "|" + full + "|" + notMoved + "|" + notMoved + "|" + notCopied +
                       "|" + notCopied + "|" + notCopied);
    // What a copy would have replaced stays whole, and what it made goes again.
    EXPECT_EQ(readFile(dir / "small/kept/a.htm"), "kept");
    EXPECT_FALSE(fs::exists(dir / "small/kept/page.htm"));
    EXPECT_FALSE(fs::exists(dir / "small/kept/sub"));
    for (const auto& entry : fs::recursive_directory_iterator(dir / "small"))
        EXPECT_EQ(entry.path().filename().string().rfind(".zvcopy", 0), std::string::npos) << entry.path();
    EXPECT_EQ(readFile(old), "caf\xE9\r\n");
    EXPECT_EQ(readFile(log), "d\xE9j\xE0\r\n");
    EXPECT_EQ(readFile(big), std::string(200 * 1024, 'x'));
    EXPECT_EQ(readFile(dir / "site/page.htm"), std::string(200 * 1024, 'p'));
    EXPECT_FALSE(fs::exists(dir / "small/big.txt"));
    EXPECT_FALSE(fs::exists(dir / "small/site"));

    // A file with another name too, written in place, whose new bytes have no room keeps its own.
    fs::remove(old);
    fs::remove(log);
    const fs::path linked = dir.write("small/linked.txt", "linked");
    fs::create_hard_link(linked, dir / "small/linked too.txt");
    dir.write("too big.txt", std::string(100 * 1024, 'f'));
    // Its modification time stays too.
    const auto stamped = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(linked, stamped);
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    EXPECT_EQ(fso->CopyFile(Bstr((dir / "too big.txt").string()), Bstr(linked.string()), 1), fso::kDiskFull);
    EXPECT_EQ(takeError().description, notCopied);
    EXPECT_EQ(fs::last_write_time(linked), stamped);
    EXPECT_EQ(readFile(linked), "linked");
    EXPECT_EQ(readFile(dir / "small/linked too.txt"), "linked");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "small"))
        EXPECT_EQ(entry.path().filename().string().rfind(".zvcopy", 0), std::string::npos) << entry.path();

    // Of two such files, the room claimed for the one that fits is given back with the copy.
    fs::remove(linked);
    fs::remove(dir / "small/linked too.txt");
    for (const char* name : {"a.txt", "b.txt"}) {
        dir.write(std::string("two/") + name, std::string(40 * 1024, 't'));
        fs::create_hard_link(dir.write(std::string("small/two/") + name, "linked"),
                             dir / "small" / (std::string(name) + " too"));
    }
    auto freeBlocks = [&] {
        struct statvfs st {};
        ::statvfs((dir / "small").c_str(), &st);
        return st.f_bfree;
    };
    const auto before = freeBlocks();
    EXPECT_EQ(fso->CopyFolder(Bstr((dir / "two").string()), Bstr((dir / "small/two").string()), 1), fso::kDiskFull);
    EXPECT_EQ(takeError().description, notCopied);
    EXPECT_EQ(readFile(dir / "small/two/a.txt"), "linked");
    EXPECT_EQ(readFile(dir / "small/two/b.txt"), "linked");
    EXPECT_EQ(freeBlocks(), before);
}

// Fills the file system that holds folder, as far as it goes, with one file.
void fillDisk(const fs::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'z');
    while (::write(fd, block.data(), block.size()) > 0) {}
    // The last few bytes a block still takes.
    while (::write(fd, "z", 1) > 0) {}
    ::close(fd);
}

// fs.protected_regular set for a scope, and put back as it was; a level below 0 leaves it.
class ProtectedRegular {
public:
    explicit ProtectedRegular(int level)
    {
        if (level < 0) return;
        was_ = readFile(kPath);
        std::ofstream(kPath) << level;
    }
    ~ProtectedRegular()
    {
        if (!was_.empty()) std::ofstream(kPath) << was_;
    }

private:
    static constexpr const char* kPath = "/proc/sys/fs/protected_regular";
    std::string was_;
};

// Every writer and a copy, onto a plain file, a file with a second name and a read-only one of
// the superuser (mode 0666, 0444), on the file system mounted at disk, with room and with the
// disk full, as the superuser and as an ordinary user in a folder not theirs (0755), in a
// sticky one (1777) and in one anyone may write (0777, the files of another group), and onto a
// third user's files in this user's sticky folder with fs.protected_regular 2: the right bytes
// where cp would write them, else the file as it was, every byte, with a message that says so;
// the file keeps its owner, group, mode and names.
void writeAndCopyEverywhere(const TempDir& dir, const fs::path& disk)
{
    const std::string old(2000, 'o'), text(8000, 'n'), copied(8000, 'c');
    const fs::path source = dir.write("source.txt", copied);
    const std::string full(kDiskFullNothingWritten);
    const std::string notCopied = "There is not enough room on the destination's disk. Nothing was copied.";
    const std::string denied = "Permission denied";
    // A file of procfs tells no length: its bytes are what reading it gives.
    const fs::path untold = "/proc/version";
    const std::string untoldBytes = readFile(untold);
    enum class Op { Write, Append, Create, Copy, CopyUntold };
    const std::pair<Op, const char*> ops[] = {{Op::Write, "write"},
                                              {Op::Append, "append"},
                                              {Op::Create, "create"},
                                              {Op::Copy, "copy"},
                                              {Op::CopyUntold, "copy-procfs"}};
    const char* targets[] = {"plain", "linked", "readonly"};
    constexpr uid_t kNobody = 65534, kDaemon = 1;
    const struct {
        const char* name;
        bool nobody;
        mode_t folder;
        uid_t folderOwner, fileOwner;
        gid_t fileGroup;
        int protectedRegular;  // fs.protected_regular while the row runs; -1: as it is
    } users[] = {
        {"root", false, 0755, 0, 0, 0, -1},
        {"nobody", true, 0755, 0, 0, 0, -1},
        {"nobody-sticky", true, 01777, 0, 0, 0, -1},
        // Another user's files of a group of their own, in a folder anyone may write.
        {"nobody-open", true, 0777, 0, 0, kDaemon, -1},
        // A third user's files in the sticky folder of this user, where opening them to create is refused.
        {"nobody-protected", true, 01777, kNobody, kDaemon, kDaemon, 2},
    };

    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    // One row: what it said ("ok" or the message) and whether the file holds what it should.
    auto row = [&](Op op, const fs::path& file) {
        HRESULT hr = S_OK;
        ComPtr<IDispatch> d;
        if (op == Op::Copy || op == Op::CopyUntold) {
            hr = fso->CopyFile(Bstr((op == Op::Copy ? source : untold).string()), Bstr(file.string()), 1);
        } else {
            hr = op == Op::Create ? fso->CreateTextFile(Bstr(file.string()), 1, 0, d.put())
                                  : fso->OpenTextFile(Bstr(file.string()), op == Op::Append ? ForAppending : ForWriting,
                                                      0, TristateFalse, d.put());
            if (SUCCEEDED(hr)) {
                ComPtr<fso::ITextStream> stream = d.as<fso::ITextStream>();
                hr = stream->Write(Bstr(std::u16string(text.begin(), text.end())));
                const HRESULT closed = stream->Close();
                if (SUCCEEDED(hr)) hr = closed;
            }
        }
        return SUCCEEDED(hr) ? std::string("ok") : takeError().description;
    };

    {
        for (const bool diskFull : {false, true}) {
            for (const auto& user : users) {
                const fs::path folder = disk / user.name;
                fs::create_directories(folder);
                for (const auto& [op, opName] : ops) {
                    for (const char* target : targets) {
                        const fs::path file = folder / (std::string(opName) + "-" + target + ".txt");
                        std::ofstream(file, std::ios::binary) << old;
                        ::chmod(file.c_str(), std::string(target) == "readonly" ? 0444 : 0666);
                        ::chown(file.c_str(), user.fileOwner, user.fileGroup);
                        if (std::string(target) == "linked") fs::create_hard_link(file, file.string() + ".other");
                    }
                }
                ::chown(folder.c_str(), user.folderOwner, user.folderOwner);
                ::chmod(folder.c_str(), user.folder);
            }
            for (const auto& user : users) {
                // Full again: a copy written in place over a longer file gave blocks back.
                if (diskFull) fillDisk(disk);
                const fs::path folder = disk / user.name;
                const bool root = !user.nobody;
                const ProtectedRegular protectedRegular(user.protectedRegular);
                auto checks = [&](std::string& failures) {
                    for (const auto& [op, opName] : ops) {
                        for (const char* target : targets) {
                            const fs::path file = folder / (std::string(opName) + "-" + target + ".txt");
                            const bool readOnly = std::string(target) == "readonly";
                            // The superuser writes a read-only file, as the shell does; a copy never replaces one.
                            const bool copy = op == Op::Copy || op == Op::CopyUntold;
                            std::string said = "ok", after = op == Op::Append       ? old + text
                                                             : op == Op::Copy       ? copied
                                                             : op == Op::CopyUntold ? untoldBytes
                                                                                    : text;
                            // Written in place, as cp writes it, a shorter copy needs no room.
                            const bool inPlace = std::string(target) == "linked" || !root;
                            if (readOnly && (copy || !root))
                                said = denied;
                            else if (diskFull && !(op == Op::CopyUntold && inPlace))
                                said = copy ? notCopied : full;
                            if (said != "ok") after = old;
                            const std::string what = disk.filename().string() + (diskFull ? " full, " : ", ") +
                                                     user.name + ", " + opName + " onto " + target;
                            const std::string answer = row(op, file);
                            if (answer != said) failures += what + ": said \"" + answer + "\"\n";
                            if (readFile(file) != after)
                                failures += what + ": the file holds " + std::to_string(readFile(file).size()) +
                                            " wrong bytes\n";
                            struct stat st {};
                            ::stat(file.c_str(), &st);
                            if (st.st_uid != user.fileOwner || st.st_gid != user.fileGroup ||
                                (st.st_mode & 07777) != (readOnly ? 0444u : 0666u))
                                failures += what + ": its owner, group or mode changed\n";
                            if (std::string(target) == "linked" && readFile(file.string() + ".other") != after)
                                failures += what + ": its other name holds other bytes\n";
                        }
                    }
                    for (const auto& entry : fs::directory_iterator(folder))
                        if (entry.path().filename().string().starts_with(".zvcopy"))
                            failures += folder.string() + ": a staged file was left\n";
                };
                if (root) {
                    std::string failures;
                    checks(failures);
                    EXPECT_EQ(failures, "");
                } else {
                    runUnprivileged(dir.path(), checks);
                }
            }
            fs::remove_all(disk / "filler");
            for (const auto& user : users) fs::remove_all(disk / user.name);
        }
    }

    // A copy that may not replace refuses a link there that names no file, and leaves it.
    const fs::path dangling = disk / "dangling.txt";
    fs::create_symlink(disk / "nowhere.txt", dangling);
    EXPECT_EQ(fso->CopyFile(Bstr(source.string()), Bstr(dangling.string()), 0), fso::kFileExists);
    EXPECT_EQ(takeError().description, "File already exists");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(disk / "nowhere.txt"));
    fs::remove(dangling);

    // Another program appending to a log while a page's append to it and a replacement of its text
    // are refused for want of room: every line it wrote stays, in its order. As the superuser the
    // room is proven beside the log; an ordinary user in a folder not theirs, where no file may be
    // made, is refused by the count of free blocks: nothing is written either way, and so nothing
    // is taken back (on ext2 another program's line waiting on the log lands between a look at
    // its length and a cut). Where bytes were written all the same, what another program's line
    // came after stays, and the page is told so.
    const fs::path logs = disk / "logs";
    fs::create_directories(logs);
    const fs::path log = logs / "log.txt";
    // The log as it starts, with 400 KB free on the disk.
    auto prepare = [&] {
        std::ofstream(log, std::ios::binary | std::ios::trunc) << std::string(4000, 'l') + "\n";
        ::chmod(log.c_str(), 0666);
        fs::remove(disk / "filler");
        fillDisk(disk);
        fs::resize_file(disk / "filler", fs::file_size(disk / "filler") - 400 * 1024 - 300);
    };
    auto appendWhileRefused = [&](std::string& failures) {
        ComPtr<CFileSysScript> pages = CFileSysScript::create();
        const std::u16string tooMuch(2 << 20, u'x');
        std::atomic<bool> stop = false;
        std::atomic<bool> started = false;  // the other program tried its first line
        std::vector<int> lines;             // the numbers of the lines the other program wrote whole
        std::thread other([&] {
            const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            for (int n = 0; fd >= 0 && !stop; ++n) {
                char line[16];
                const int size = std::snprintf(line, sizeof line, "line %06d\n", n);
                if (::write(fd, line, static_cast<size_t>(size)) == size) lines.push_back(n);
                started = true;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            started = true;
            if (fd >= 0) ::close(fd);
        });
        while (!started) std::this_thread::yield();
        const std::string nothing(kDiskFullNothingWritten), part(kDiskFullPartStays);
        size_t staying = 0;  // our bytes in the log
        for (int i = 0; i < 100; ++i) {
            ComPtr<IDispatch> d;
            if (pages->OpenTextFile(Bstr(log.string()), i % 2 ? ForWriting : ForAppending, 0, TristateFalse, d.put()) !=
                S_OK) {
                failures += "the log did not open: " + takeError().description + "\n";
                break;
            }
            ComPtr<fso::ITextStream> stream = d.as<fso::ITextStream>();
            const HRESULT hr = stream->Write(Bstr(tooMuch));
            const std::string said = hr == fso::kDiskFull ? takeError().description : "not refused";
            const std::string now = readFile(log);
            const size_t ours = static_cast<size_t>(std::count(now.begin(), now.end(), 'x'));
            if (said != (ours == staying ? nothing : part))
                failures += "a refused write of 2 MB said \"" + said + "\" with " + std::to_string(ours - staying) +
                            " of its bytes in the log\n";
            staying = ours;
            stream->Close();
        }
        stop = true;
        other.join();
        const std::string logged = readFile(log);
        if (!logged.starts_with(std::string(4000, 'l') + "\n")) failures += "the log's first line changed\n";
        if (lines.empty()) failures += "the other program wrote no line\n";
        size_t at = 0;
        std::string missing;
        for (const int n : lines) {
            char line[16];
            std::snprintf(line, sizeof line, "line %06d\n", n);
            const size_t found = logged.find(line, at);
            if (found == std::string::npos)
                missing += std::string(line, 11) + " ";
            else
                at = found;
        }
        if (!missing.empty())
            failures +=
                disk.filename().string() + ": of " + std::to_string(lines.size()) + " lines, missing " + missing + "\n";
    };
    {
        std::string failures;
        prepare();
        appendWhileRefused(failures);
        EXPECT_EQ(failures, "");
        prepare();
        runUnprivileged(dir.path(), appendWhileRefused);
    }
    fs::remove_all(logs);
    fs::remove(disk / "filler");
}

TEST(ObjectsInScripts, AWriteOrCopyThatCannotFinishLeavesTheFileOnTmpfs)
{
    TempDir dir;
    SmallFileSystem tmpfs(dir / "tmpfs", "1m");
    if (!tmpfs.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    writeAndCopyEverywhere(dir, dir / "tmpfs");
}

// What a page's append of count characters to file is told when the disk refuses it: its
// message, "not refused", or why the file did not open.
std::string appendRefused(const fs::path& file, size_t count)
{
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    ComPtr<IDispatch> d;
    if (fso->OpenTextFile(Bstr(file.string()), ForAppending, 0, TristateFalse, d.put()) != S_OK)
        return "the file did not open: " + takeError().description;
    ComPtr<fso::ITextStream> stream = d.as<fso::ITextStream>();
    const HRESULT hr = stream->Write(Bstr(std::u16string(count, u'x')));
    const std::string said = hr == fso::kDiskFull ? takeError().description : "not refused";
    stream->Close();
    return said;
}

// Sets a file's times of access and change to a day long past, and tells its time of change.
timespec agedBack(const fs::path& file)
{
    const timespec old[2] = {{946684800, 0}, {946684800, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), old, 0);
    return old[1];
}

bool changedSince(const fs::path& file, timespec when)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) != 0 || st.st_mtim.tv_sec != when.tv_sec || st.st_mtim.tv_nsec != when.tv_nsec;
}

// On the disk at disk, full: every writer and a copy in place, as the superuser and as an ordinary
// user in a folder of theirs (the room proven beside the file) and in one of the superuser's (the
// count of free blocks decides), write text that the free blocks and the rest of the file's last
// block hold, to the byte; one byte more is refused, the file as it was, and an append refused
// where the room is proven does not even touch it.
void writeToTheLastByte(const TempDir& dir, const fs::path& disk)
{
    const std::string old(1000, 'o');
    enum class Op { Append, Write, ScriptFile, Copy };
    const std::pair<Op, const char*> ops[] = {
        {Op::Append, "append"}, {Op::Write, "write"}, {Op::ScriptFile, "scriptfile"}, {Op::Copy, "copy"}};
    constexpr uid_t kNobody = 65534;
    const struct {
        const char* name;
        bool nobody;
        uid_t owner;  // of the folder and its files
        bool proven;  // a file may be made beside the target
    } users[] = {{"root", false, 0, true}, {"nobody-own", true, kNobody, true}, {"nobody", true, 0, false}};
    for (const auto& user : users) {
        const fs::path folder = disk / user.name;
        fs::create_directories(folder);
        for (const auto& [op, name] : ops) {
            const fs::path file = folder / (std::string(name) + ".txt");
            std::ofstream(file, std::ios::binary) << old;
            ::chmod(file.c_str(), 0666);
            ::chown(file.c_str(), user.owner, user.owner);
            // A second name: the copy is written in place.
            if (op == Op::Copy) fs::create_hard_link(file, file.string() + ".other");
        }
        ::chown(folder.c_str(), user.owner, user.owner);
        ::chmod(folder.c_str(), 0755);
    }
    fillDisk(disk);
    for (const auto& user : users) {
        auto checks = [&](std::string& failures) {
            ComPtr<CFileSysScript> fso = CFileSysScript::create();
            ComPtr<CScriptFile> sf = CScriptFile::create();
            for (const auto& [op, name] : ops) {
                const fs::path file = disk / user.name / (std::string(name) + ".txt");
                for (const bool fits : {false, true}) {
                    struct statvfs vfs {};
                    ::statvfs(file.c_str(), &vfs);
                    const size_t room = vfs.f_frsize - old.size() % vfs.f_frsize +
                                        (user.nobody ? vfs.f_bavail : vfs.f_bfree) * vfs.f_frsize;
                    const std::string added(fits ? room : room + 1, 'n');
                    const std::string after = old + added;
                    const timespec before = agedBack(file);
                    HRESULT hr = S_OK;
                    if (op == Op::ScriptFile) {
                        LONG id = -1;
                        hr = sf->Open(Bstr(file.string()), 0, &id);
                        if (SUCCEEDED(hr)) {
                            hr = sf->Write(Bstr(std::u16string(added.begin(), added.end())), id);
                            sf->Close(id);
                        }
                    } else if (op == Op::Copy) {
                        const fs::path source = dir.path() / (std::string(user.name) + "-source.txt");
                        std::ofstream(source, std::ios::binary | std::ios::trunc) << after;
                        hr = fso->CopyFile(Bstr(source.string()), Bstr(file.string()), 1);
                    } else {
                        ComPtr<IDispatch> d;
                        hr = fso->OpenTextFile(Bstr(file.string()), op == Op::Append ? ForAppending : ForWriting, 0,
                                               TristateFalse, d.put());
                        if (SUCCEEDED(hr)) {
                            ComPtr<fso::ITextStream> stream = d.as<fso::ITextStream>();
                            const std::string text = op == Op::Append ? added : after;
                            hr = stream->Write(Bstr(std::u16string(text.begin(), text.end())));
                            const HRESULT closed = stream->Close();
                            if (SUCCEEDED(hr)) hr = closed;
                        }
                    }
                    const std::string said = SUCCEEDED(hr) ? "ok" : takeError().description;
                    const std::string what = disk.filename().string() + ", " + user.name + ", " + name + " of " +
                                             (fits ? "the room" : "a byte more");
                    const std::string expected =
                        fits             ? "ok"
                        : op == Op::Copy ? "There is not enough room on the destination's disk. Nothing was copied."
                                         : std::string(kDiskFullNothingWritten);
                    if (said != expected) failures += what + ": said \"" + said + "\"\n";
                    if (readFile(file) != (fits ? after : old))
                        failures += what + ": the file holds " + std::to_string(readFile(file).size()) + " bytes\n";
                    // (Claiming the old bytes' blocks to write over them marks the file changed.)
                    if (!fits && user.proven && (op == Op::Append || op == Op::ScriptFile) &&
                        changedSince(file, before))
                        failures += what + ": the file was written to\n";
                    if (fits) {
                        // Back as it was, for the next writer.
                        std::ofstream(file, std::ios::binary | std::ios::trunc) << old;
                    }
                }
            }
        };
        if (user.nobody) {
            runUnprivileged(dir.path(), checks);
        } else {
            std::string failures;
            checks(failures);
            EXPECT_EQ(failures, "");
        }
    }
    fs::remove(disk / "filler");
    for (const auto& user : users) fs::remove_all(disk / user.name);
}

TEST(ObjectsInScripts, AWriteThatTheLastPageOfAFullTmpfsHoldsIsMade)
{
    TempDir dir;
    SmallFileSystem tmpfs(dir / "tmpfs", "1m");
    if (!tmpfs.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    writeToTheLastByte(dir, dir / "tmpfs");
}

TEST(ObjectsInScripts, AWriteThatTheLastBlockOfAFullExt2Holds)
{
    TempDir dir;
    {
        Ext2Image ext2(dir / "ext2.img", dir / "ext2");
        if (!ext2.mounted()) GTEST_SKIP() << ext2.why();
        writeToTheLastByte(dir, dir / "ext2");
    }

    // An ordinary user's append to the superuser's file, in a folder of the superuser's, on a
    // disk whose free blocks are all kept for the superuser: refused before a byte is written.
    Ext2Image reserved(dir / "reserved.img", dir / "reserved", "10");
    if (!reserved.mounted()) GTEST_SKIP() << reserved.why();
    const fs::path file = dir.write("reserved/logs/log.txt", std::string(2000, 'o'));
    ::chmod(file.c_str(), 0666);
    fs::create_directories(dir / "reserved/mine");
    ::chown((dir / "reserved/mine").c_str(), 65534, 65534);
    const timespec before = agedBack(file);
    runUnprivileged(dir.path(), [&](std::string& failures) {
        fillDisk(dir / "reserved/mine");
        struct statvfs vfs {};
        ::statvfs(file.c_str(), &vfs);
        if (vfs.f_bavail != 0 || vfs.f_bfree < 4) failures += "the superuser's blocks are not all that is free\n";
        const std::string said = appendRefused(file, 2 * vfs.f_frsize);
        if (said != kDiskFullNothingWritten) failures += "the append said \"" + said + "\"\n";
        if (readFile(file) != std::string(2000, 'o')) failures += "the file changed\n";
        if (changedSince(file, before)) failures += "the file was written to\n";
    });
}

// The superuser's append on a full ext4, in a folder where no file may be made to prove the room (it is
// immutable): the blocks ext4 counts as free but keeps back even from the superuser are no room, and the
// append is refused before a byte is written.
TEST(ObjectsInScripts, TheSuperusersAppendOnAFullExt4CountsOnlyTheBlocksItMayTake)
{
    TempDir dir;
    Ext2Image ext4(dir / "ext4.img", dir / "ext4", "0", "ext4");
    if (!ext4.mounted()) GTEST_SKIP() << ext4.why();
    const fs::path band = dir / "ext4/band";
    fs::create_directories(band);
    const fs::path file = band / "file.txt";
    std::ofstream(file, std::ios::binary) << std::string(2000, 'o');
    const std::string chattr = zv::test::programAt({"/usr/bin/chattr", "/bin/chattr"});
    if (chattr.empty() || zv::test::runProgram({chattr, "+i", band.string()}).exitCode != 0)
        GTEST_SKIP() << "a folder cannot be made immutable here";
    struct Unfreeze {
        std::string chattr;
        fs::path folder;
        ~Unfreeze() { zv::test::runProgram({chattr, "-i", folder.string()}); }
    } unfreeze{chattr, band};
    fillDisk(dir / "ext4");
    const timespec before = agedBack(file);
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(file.c_str(), &vfs), 0);
    // The free blocks are those ext4 keeps back, more than the append needs.
    ASSERT_EQ(vfs.f_bavail, 0u);
    ASSERT_GE(vfs.f_bfree, 8u);
    const size_t count = 4 * vfs.f_frsize;
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(zv::paths::takeRoomProof(fd, count), ENOSPC);
        ::close(fd);
    }
    EXPECT_EQ(appendRefused(file, count), kDiskFullNothingWritten);
    EXPECT_EQ(readFile(file), std::string(2000, 'o'));
    EXPECT_FALSE(changedSince(file, before)) << "the file was written to";
}

// ext2 reserves no room ahead for a file (no fallocate): the room is claimed by writing.
TEST(ObjectsInScripts, AWriteOrCopyThatCannotFinishLeavesTheFileOnExt2)
{
    TempDir dir;
    Ext2Image ext2(dir / "ext2.img", dir / "ext2");
    if (!ext2.mounted()) GTEST_SKIP() << ext2.why();
    writeAndCopyEverywhere(dir, dir / "ext2");

    // A folder copy whose renames find no room for a long name in the full disk's folder (a
    // block of 1 KB holds three) puts back what the renames before replaced: links that name no
    // file stay as they were.
    const fs::path site = dir / "ext2/site";
    fs::create_directories(site);
    for (const std::string n : {"1", "2", "3", "4"}) {
        fs::create_symlink("/nowhere/" + n, site / ("link" + n));
        dir.write("new/link" + n, "");
        dir.write("new/" + std::string(200, n[0]), "");
    }
    fillDisk(dir / "ext2");
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    EXPECT_EQ(fso->CopyFolder(Bstr((dir / "new").string()), Bstr(site.string()), 1), fso::kDiskFull);
    EXPECT_EQ(takeError().description, "There is not enough room on the destination's disk. Nothing was copied.");
    for (const std::string n : {"1", "2", "3", "4"}) {
        std::error_code ec;
        EXPECT_EQ(fs::read_symlink(site / ("link" + n), ec), "/nowhere/" + n) << n;
    }
    size_t names = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(site)) ++names;
    EXPECT_EQ(names, 4u);

    // An ordinary user's append that the free blocks could hold, but not with the block ext2 adds to
    // find them, in a folder of the superuser's where no file may be made to prove the room: the
    // count of blocks with the index block refuses it before a byte is written.
    fs::remove(dir / "ext2/filler");
    const fs::path band = dir / "ext2/band";
    fs::create_directories(band);
    ::chmod(band.c_str(), 0755);
    const fs::path file = band / "file.txt";
    std::ofstream(file, std::ios::binary) << std::string(2000, 'o');
    ::chmod(file.c_str(), 0666);
    fillDisk(dir / "ext2");
    fs::resize_file(dir / "ext2/filler", fs::file_size(dir / "ext2/filler") - 64 * 1024);
    const timespec before = agedBack(file);
    runUnprivileged(dir.path(), [&](std::string& failures) {
        struct statvfs vfs {};
        ::statvfs(file.c_str(), &vfs);
        const std::string said = appendRefused(file, vfs.f_bfree * vfs.f_frsize);
        if (said != kDiskFullNothingWritten) failures += "the append said \"" + said + "\"\n";
        if (readFile(file) != std::string(2000, 'o')) failures += "the file changed\n";
        if (changedSince(file, before)) failures += "the file was written to\n";
    });
}

// A copy by a page, and a save by the file manager, that an ordinary user writes in place over the
// superuser's log, with room for all but the last page of its bytes, while another program appends
// a line to the log as soon as the first new bytes are in: the line stays, and what the user is told
// is true of what stays of the new bytes.
TEST(ObjectsInScripts, ACopyOrSaveInPlaceThatCannotFinishSaysWhatStays)
{
    TempDir dir;
    SmallFileSystem tmpfs(dir / "tmpfs", "64m");
    if (!tmpfs.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    // A folder of the superuser's, where the ordinary user may make no file to prove the room.
    fs::create_directories(dir / "tmpfs/logs");
    ::chmod((dir / "tmpfs/logs").c_str(), 0755);
    const fs::path log = dir / "tmpfs/logs/log.txt";
    const struct {
        const char* name;
        std::function<HRESULT(const std::string& text)> write;
        std::string nothing, part;  // what the user is told
    } writers[] = {
        {"copy",
         [&](const std::string& text) {
             const fs::path source = dir / "source.txt";
             std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
             return CFileSysScript::create()->CopyFile(Bstr(source.string()), Bstr(log.string()), 1);
         },
         "There is not enough room on the destination's disk. Nothing was copied.",
         "There is not enough room on the destination's disk. Part of the copy was written to log.txt and stays, as "
         "another program wrote to the file after it."},
        {"save",
         [&](const std::string& text) { return CFileManager::create()->SaveXMLFile(Bstr(log.string()), Bstr(text)); },
         "No space left on device.",
         "No space left on device. Part of the text was written and stays, as another program wrote to the file "
         "after it."},
    };
    for (const auto& writer : writers) {
        std::ofstream(log, std::ios::binary | std::ios::trunc) << "first\n";
        ::chmod(log.c_str(), 0666);
        runUnprivileged(dir.path(), [&](std::string& failures) {
            struct statvfs vfs {};
            ::statvfs(log.c_str(), &vfs);
            // As many bytes past the old ones as there are free pages, and a page less one: the
            // free pages and the rest of the log's page hold them all but the last few.
            const std::string text(6 + vfs.f_bfree * vfs.f_frsize + vfs.f_frsize - 1, 'c');
            std::atomic<bool> stop = false;
            std::atomic<bool> lineWritten = false;
            std::thread other([&] {
                const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                for (struct stat st{}; fd >= 0 && !stop; std::this_thread::yield()) {
                    if (::fstat(fd, &st) == 0 && st.st_size > 6) {
                        lineWritten = ::write(fd, "other\n", 6) == 6;
                        break;
                    }
                }
                if (fd >= 0) ::close(fd);
            });
            const HRESULT hr = writer.write(text);
            const std::string said = takeError().description;
            stop = true;
            other.join();
            const std::string logged = readFile(log);
            const size_t ours = static_cast<size_t>(std::count(logged.begin(), logged.end(), 'c'));
            if (hr == S_OK || said != (ours == 0 ? writer.nothing : writer.part))
                failures += std::string(writer.name) + " said \"" + said + "\" with " + std::to_string(ours) +
                            " of its bytes in the log\n";
            if (!logged.starts_with("first\n"))
                failures += std::string(writer.name) + ": the log's first line changed\n";
            if (lineWritten && logged.find("other\n") == std::string::npos)
                failures += std::string(writer.name) + ": the other program's line is lost\n";
            if (ours == 0 && logged != (lineWritten ? "first\nother\n" : "first\n"))
                failures += std::string(writer.name) + ": the log holds other bytes\n";
        });
    }
}

// A copy or move of several matches that fails part way says which were done and which not, and
// a folder copy whose names the destination cannot hold replaces none of its files.
TEST(ObjectsInScripts, APartCopyOrMoveSaysWhatWasDone)
{
    TempDir dir;
    SmallFileSystem small(dir / "small", "512k");
    if (!small.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    dir.write("src/a.bin", std::string(10 * 1024, 'a'));
    dir.write("src/b.bin", std::string(700 * 1024, 'b'));
    dir.write("fo/a1/x.txt", std::string(10 * 1024, 'x'));
    dir.write("fo/a2/y.txt", std::string(700 * 1024, 'y'));
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    EXPECT_EQ(fso->CopyFile(Bstr((dir / "src/*.bin").string()), Bstr((dir / "small/").string()), 1), fso::kDiskFull);
    EXPECT_EQ(takeError().description,
              "There is not enough room on the destination's disk. Copied: a.bin. Not copied: b.bin.");
    EXPECT_EQ(readFile(dir / "small/a.bin"), std::string(10 * 1024, 'a'));
    EXPECT_FALSE(fs::exists(dir / "small/b.bin"));
    EXPECT_EQ(fso->MoveFolder(Bstr((dir / "fo/a*").string()), Bstr((dir / "small/").string())), fso::kDiskFull);
    EXPECT_EQ(takeError().description, "There is not enough room on the destination's disk. Moved: a1. Not moved: a2.");
    EXPECT_TRUE(fs::exists(dir / "small/a1/x.txt"));
    EXPECT_FALSE(fs::exists(dir / "fo/a1"));
    EXPECT_EQ(readFile(dir / "fo/a2/y.txt"), std::string(700 * 1024, 'y'));

    // A destination so deep that one name of the copy makes a path longer than the system takes.
    // The staged names (short) fit; the long one does not.
    fs::path deep = dir / "deep";
    while (deep.string().size() + 200 < PATH_MAX - 200) deep /= std::string(200, 'd');
    deep /= std::string(std::max<size_t>(1, PATH_MAX - 200 - deep.string().size()), 'e');
    fs::create_directories(deep / "site");
    const std::string longName(250, 'l');
    for (int i = 0; i < 8; ++i) {
        dir.write("site/" + std::to_string(i) + ".htm", "new");
        std::ofstream(deep / "site" / (std::to_string(i) + ".htm")) << "kept";
    }
    dir.write("site/" + longName, "long");
    EXPECT_EQ(fso->CopyFolder(Bstr((dir / "site").string()), Bstr((deep / "site").string()), 1), fso::kBadFileName);
    EXPECT_EQ(takeError().description,
              "A name in the destination is longer than the system allows. Nothing was copied.");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(readFile(deep / "site" / (std::to_string(i) + ".htm")), "kept") << i;
    for (const auto& entry : fs::directory_iterator(deep / "site"))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zvcopy")) << entry.path();
}

// The names a copy killed midway left beside its files go with the next copy into their folder,
// and those of a copy still at work stay; a folder copy copies neither; a target whose path is as long as a path may be
// is copied, whatever the length of the names staged beside it.
TEST(ObjectsInScripts, ACopyClearsWhatAKilledCopyLeftAndTakesAnyLegalPath)
{
    TempDir dir;
    const fs::path source = dir.write("source.txt", "new");
    const fs::path into = dir / "into";
    fs::create_directories(into);
    for (const char* name :
         {".zvcopy-Killed", ".zvcopy-Killed-0", ".zvcopy-Killed-1-old", ".zvcopy-Living", ".zvcopy-Living-0-old"})
        dir.write(std::string("into/") + name, "staged");
    const int living = ::open((into / ".zvcopy-Living").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(living, LOCK_EX), 0);
    ComPtr<CFileSysScript> fso = CFileSysScript::create();
    // A copy of the folder copies its files, not what copies stage there.
    dir.write("into/.zvcopy-mine.txt", "the user's");
    EXPECT_EQ(fso->CopyFolder(Bstr(into.string()), Bstr((dir / "copied").string()), 1), S_OK);
    std::vector<std::string> copied;
    for (const auto& entry : fs::directory_iterator(dir / "copied")) copied.push_back(entry.path().filename().string());
    EXPECT_EQ(copied, (std::vector<std::string>{".zvcopy-mine.txt"}));
    fs::remove(into / ".zvcopy-mine.txt");
    EXPECT_EQ(fso->CopyFile(Bstr(source.string()), Bstr((into / "copy.txt").string()), 1), S_OK);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(into)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".zvcopy-Living", ".zvcopy-Living-0-old", "copy.txt"}));
    ::close(living);

    // One short name at the end of a path one byte shorter than the longest.
    fs::path deep = dir / "deep";
    while (deep.string().size() + 240 < PATH_MAX) deep /= std::string(200, 'd');
    deep /= std::string(PATH_MAX - 1 - deep.string().size() - 3, 'e');
    fs::create_directories(deep);
    const fs::path target = deep / "a";
    ASSERT_EQ(target.string().size(), size_t(PATH_MAX - 1));
    std::ofstream(target) << "old";
    EXPECT_EQ(fso->CopyFile(Bstr(source.string()), Bstr(target.string()), 1), S_OK);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(fso->CopyFile(Bstr(source.string()), Bstr((deep / "b").string()), 1), S_OK);
    EXPECT_EQ(readFile(deep / "b"), "new");
}

// A folder on another disk nested deeper than a path can name is not moved, and the answer says
// why (not that the user may not).
TEST(ObjectsInScripts, AMoveOfATooDeepTreeSaysWhy)
{
    TempDir dir;
    SmallFileSystem other(dir / "other", "1m");
    if (!other.mounted()) GTEST_SKIP() << "a file system cannot be mounted here (needs the superuser)";
    // Made a level at a time from the folder above: no path names the deepest levels.
    const std::string name(200, 'd');
    int fd = ::open((dir / "other").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(::mkdirat(fd, "deep", 0755), 0);
    int level = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(::mkdirat(level, name.c_str(), 0755), 0);
        const int next = ::openat(level, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(level);
        level = next;
    }
    const int file = ::openat(level, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::write(file, "bottom", 6), 6);
    ::close(file);
    ::close(level);
    const std::string out = runScript(
        "var fso = new ActiveXObject('ZVShell.FileSysScript');\n"
        "try { fso.MoveFolder(" +
        quoted(dir / "other/deep") + ", " + quoted(dir / "deep") +
        "); out.push('moved'); } catch (e) { out.push(e.description); }\n");
    EXPECT_EQ(out,
              "The folder is nested too deeply: a path inside it is longer than the system allows. Nothing was "
              "moved.");
    EXPECT_TRUE(fs::is_directory(dir / "other/deep" / name / name));
    EXPECT_FALSE(fs::exists(dir / "deep"));
}

// The encoding of a file larger than a whole-file read is learnt all the same: a Windows-1252
// byte past the first 256 MB keeps appended text in that code page.
TEST(ObjectsInScripts, AppendingToALargeFileKeepsItsEncoding)
{
    TempDir dir;
    const fs::path large = dir / "large.log";
    {
        std::ofstream f(large, std::ios::binary);
        const std::string piece(1 << 20, 'a');
        for (int i = 0; i < 260; ++i) f << piece;
        f << "caf\xE9\r\n";
    }
    const auto size = fs::file_size(large);
    EXPECT_EQ(runScript("var s = new ActiveXObject('ZVShell.FileSysScript').OpenTextFile(" + quoted(large) +
                        ", 8, false, -1);\n"
                        "s.Write('cr\\u00e8me'); s.Close(); out.push('ok');"),
              "ok");
    std::ifstream f(large, std::ios::binary);
    f.seekg(static_cast<std::streamoff>(size) - 6);
    std::string tail(12, '\0');
    f.read(tail.data(), 12);
    tail.resize(static_cast<size_t>(f.gcount()));
    EXPECT_EQ(tail, "caf\xE9\r\ncr\xE8me");
    fs::remove(large);
}

}  // namespace
}  // namespace zv::shellobjects::test
