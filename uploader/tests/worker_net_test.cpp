// The upload worker against a real FTP server on loopback.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "ftpfixture.h"
#include "platform/ui/scriptedui.h"
#include "recordsink.h"
#include "uploadworker.h"

namespace fs = std::filesystem;

namespace zv::uploader::test {
namespace {

std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override { scope_ = std::make_unique<zv::ui::ScopedInstall>(&ui_); }
    void TearDown() override { scope_.reset(); }

    WorkerParams params(const FtpTestServer& server, const std::string& remote, bool passive = true,
                        const char* user = FtpTestServer::kUser, const char* password = FtpTestServer::kPassword)
    {
        WorkerParams p;
        p.server.host = "127.0.0.1";
        p.server.port = server.port();
        p.server.user = user;
        p.server.password = password;
        p.server.passive = passive;
        p.remoteFolder = remote;
        p.localFolder = local_.path().string() + "/";
        return p;
    }

    // Runs a whole worker on this thread.
    void run(WorkerParams p)
    {
        UploadWorker worker(std::move(p), sink_, boxes_, cancel_, texts_);
        worker.run();
    }

    zv::ui::UiCalls boxes() const { return ui_.calls(); }

    zv::ui::ScriptedUi ui_;
    std::unique_ptr<zv::ui::ScopedInstall> scope_;
    zv::test::TempDir local_;
    RecordSink sink_;
    DirectMessageBoxes boxes_;
    CancelEvent cancel_;
    UploadTexts texts_;
};

std::vector<std::string> startedFiles(const std::vector<ProgressRecord>& records)
{
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.kind == kFileStarted) out.push_back(r.text1);
    return out;
}

class WorkerModeTest : public WorkerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WorkerModeTest, BinaryFilesArriveByteForByte)
{
    const bool passive = GetParam();
    FtpTestServer server;
    const std::string big = randomBytes(3 * 8192 + 17, 7);
    const std::string nul("\0\0a\0b\0\0", 7);
    const std::string crlf = "line\r\nline\n\rline\r\n\r\n";
    const std::string deep = randomBytes(8192, 9);
    local_.write("big.bin", big);
    local_.write("nul.bin", nul);
    local_.write("crlf.txt", crlf);
    local_.write("empty.dat", "");
    local_.write("sub/deeper/exact.bin", deep);

    run(params(server, "site", passive));

    EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
    const fs::path site = server.root() / "site";
    EXPECT_EQ(readFileBytes(site / "big.bin"), big);
    EXPECT_EQ(readFileBytes(site / "nul.bin"), nul);
    EXPECT_EQ(readFileBytes(site / "crlf.txt"), crlf);
    EXPECT_TRUE(fs::exists(site / "empty.dat"));
    EXPECT_EQ(fs::file_size(site / "empty.dat"), 0u);
    EXPECT_EQ(readFileBytes(site / "sub" / "deeper" / "exact.bin"), deep);

    auto records = sink_.records();
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].kind, kConnected);
    EXPECT_EQ(records[1].kind, kTotals);
    EXPECT_EQ(records[1].b, 5);
    EXPECT_EQ(records[1].c, int64_t(big.size() + nul.size() + crlf.size() + deep.size()));
    EXPECT_EQ(records[records.size() - 2].kind, kFinished);
    EXPECT_EQ(records.back().kind, kWorkerEnded);
    EXPECT_EQ(startedFiles(records), (std::vector<std::string>{"site/big.bin", "site/crlf.txt", "site/empty.dat",
                                                               "site/nul.bin", "site/sub/deeper/exact.bin"}));

    // The big file goes in chunks of at most 8192 bytes, each reported with its running total.
    std::vector<int64_t> chunks;
    int64_t lastSoFar = 0;
    for (const auto& r : records) {
        if (r.kind != kChunkSent || r.text1 != "site/big.bin") continue;
        chunks.push_back(r.a);
        EXPECT_EQ(r.b, lastSoFar + r.a);
        EXPECT_EQ(r.c, int64_t(big.size()));
        lastSoFar = r.b;
    }
    EXPECT_EQ(chunks, (std::vector<int64_t>{8192, 8192, 8192, 17}));
}

INSTANTIATE_TEST_SUITE_P(PassiveAndActive, WorkerModeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_F(WorkerTest, NamesWithBlanksHashPercentAndUtf8)
{
    FtpTestServer server;
    const char* names[] = {"my page.htm", "a#b.htm", "100%.htm", "caf\xC3\xA9 \xC3\xBC.htm", "%2F.htm", "q?.htm"};
    for (const char* n : names) local_.write(std::string("new folder #1/") + n, n);

    run(params(server, "my site"));

    EXPECT_TRUE(boxes().empty());
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(readFileBytes(server.root() / "my site" / "new folder #1" / n), n);
    }
    EXPECT_EQ(sink_.kinds().back(), kWorkerEnded);
}

TEST_F(WorkerTest, EmptyFolder)
{
    FtpTestServer server;
    run(params(server, ""));
    EXPECT_EQ(sink_.kinds(), (std::vector<int>{kConnected, kTotals, kFinished, kWorkerEnded}));
    EXPECT_EQ(sink_.records()[1].b, 0);
    EXPECT_EQ(sink_.records()[1].c, 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(WorkerTest, WrongPasswordThenRetryThenCancel)
{
    FtpTestServer server;
    local_.write("index.htm", "x");
    ui_.pushButton(IDRETRY);
    ui_.pushButton(IDCANCEL);

    run(params(server, "site", true, FtpTestServer::kUser, "not-the-password"));

    // No upload at all: only the end of the worker is reported.
    EXPECT_EQ(sink_.kinds(), (std::vector<int>{kWorkerEnded}));
    auto calls = boxes();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.text, "The password was not allowed");
        EXPECT_EQ(call.type, MB_RETRYCANCEL | MB_ICONSTOP);
        EXPECT_EQ(call.text.find("not-the-password"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(server.root() / "site"));
}

TEST_F(WorkerTest, NewFoldersAreMadeOnTheOneSession)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "site" / "old");
    for (const char* f : {"a/x.htm", "a/b/y.htm", "a/b/c/z.htm", "d/w.htm", "e/f/v.htm", "old/u.htm", "t.htm"})
        local_.write(f, f);

    run(params(server, "site"));

    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(readFileBytes(server.root() / "site" / "a" / "b" / "c" / "z.htm"), "a/b/c/z.htm");
    EXPECT_EQ(readFileBytes(server.root() / "site" / "e" / "f" / "v.htm"), "e/f/v.htm");
    EXPECT_EQ(readFileBytes(server.root() / "site" / "old" / "u.htm"), "old/u.htm");
    // The probes of folders not yet there and their creation cost no new login.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.logins(), 1);
    EXPECT_EQ(sink_.kinds().back(), kWorkerEnded);
}

TEST_F(WorkerTest, MissingParentFolderAborts)
{
    FtpTestServer server;
    local_.write("index.htm", "x");
    ui_.pushButton(IDOK);

    run(params(server, "missing/child"));

    auto calls = boxes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(calls[0].text.rfind("The folder could not be created on the server.\n550", 0), 0u) << calls[0].text;
    EXPECT_EQ(sink_.kinds(), (std::vector<int>{kConnected, kTotals, kAborted, kWorkerEnded}));
    EXPECT_FALSE(fs::exists(server.root() / "missing"));
}

TEST_F(WorkerTest, ExistingRemoteFolderIsUsedAsItIs)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "site" / "old");
    local_.write("old/a.htm", "a");
    run(params(server, "site\\"));  // written the Windows way, with a trailing separator
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(readFileBytes(server.root() / "site" / "old" / "a.htm"), "a");
}

TEST_F(WorkerTest, ReadOnlyUserRetriesThenCancels)
{
    FtpTestServer server;
    local_.write("index.htm", "x");
    ui_.pushButton(IDRETRY);
    ui_.pushButton(IDCANCEL);

    run(params(server, "", true, FtpTestServer::kReadOnlyUser, FtpTestServer::kReadOnlyPassword));

    auto calls = boxes();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.type, MB_RETRYCANCEL | MB_ICONSTOP);
        EXPECT_NE(call.text.find("550"), std::string::npos) << call.text;
        EXPECT_EQ(call.text.find(FtpTestServer::kReadOnlyPassword), std::string::npos);
    }
    // The retry sent the whole file again: started twice.
    EXPECT_EQ(startedFiles(sink_.records()), (std::vector<std::string>{"index.htm", "index.htm"}));
    auto kinds = sink_.kinds();
    EXPECT_EQ(std::vector<int>(kinds.end() - 2, kinds.end()), (std::vector<int>{kAborted, kWorkerEnded}));
    EXPECT_FALSE(fs::exists(server.root() / "index.htm"));
}

TEST_F(WorkerTest, UnreadableLocalFileLeavesTheServerCopyAlone)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "site");
    {
        std::ofstream(server.root() / "site" / "page.htm") << "published content";
    }
    fs::create_symlink(local_.path() / "gone.htm", local_.path() / "page.htm");  // a link to nothing
    ui_.pushButton(IDOK);

    run(params(server, "site"));

    auto calls = boxes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(calls[0].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(calls[0].text, (local_.path() / "page.htm").string() + "\nNo such file or directory");
    EXPECT_EQ(readFileBytes(server.root() / "site" / "page.htm"), "published content");
    EXPECT_TRUE(startedFiles(sink_.records()).empty());
    auto kinds = sink_.kinds();
    EXPECT_EQ(std::vector<int>(kinds.end() - 2, kinds.end()), (std::vector<int>{kAborted, kWorkerEnded}));
}

TEST_F(WorkerTest, NameWithALineBreakIsNeverSent)
{
    FtpTestServer server;
    local_.write("bad\r\nDELE index.htm", "x");
    ui_.pushButton(IDOK);
    run(params(server, ""));
    auto calls = boxes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_NE(calls[0].text.find("line break"), std::string::npos);
    EXPECT_EQ(sink_.kinds().back(), kWorkerEnded);
    EXPECT_TRUE(fs::is_empty(server.root()));
}

TEST_F(WorkerTest, CancelInTheMiddleOfAFile)
{
    FtpTestServer server(64 * 1024);
    const std::string big = randomBytes(4 * 1024 * 1024, 3);
    local_.write("big.bin", big);
    local_.write("later.htm", "never sent");

    std::thread worker([&] { run(params(server, "")); });
    ASSERT_TRUE(sink_.waitFor([](const ProgressRecord& r) { return r.kind == kChunkSent && r.b >= 4 * 8192; }));
    cancel_.set();
    ASSERT_TRUE(sink_.waitFor([](const ProgressRecord& r) { return r.kind == kWorkerEnded; }));
    worker.join();

    auto kinds = sink_.kinds();
    EXPECT_EQ(std::vector<int>(kinds.end() - 2, kinds.end()), (std::vector<int>{kAborted, kWorkerEnded}));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kFinished), 0);
    EXPECT_TRUE(boxes().empty());
    // The cut-off file stays as far as it was written; the next file never started.
    EXPECT_LT(fs::file_size(server.root() / "big.bin"), big.size());
    EXPECT_EQ(startedFiles(sink_.records()), (std::vector<std::string>{"big.bin"}));
}

TEST_F(WorkerTest, ServerStoppedInTheMiddleOfAnUpload)
{
    auto server = std::make_unique<FtpTestServer>(64 * 1024);
    local_.write("big.bin", randomBytes(4 * 1024 * 1024, 5));
    ui_.pushButton(IDRETRY);   // the transfer broke: try again ...
    ui_.pushButton(IDCANCEL);  // ... but the server is gone

    std::thread worker([&] { run(params(*server, "")); });
    ASSERT_TRUE(sink_.waitFor([](const ProgressRecord& r) { return r.kind == kChunkSent && r.b >= 4 * 8192; }));
    server->kill();
    ASSERT_TRUE(sink_.waitFor([](const ProgressRecord& r) { return r.kind == kWorkerEnded; }));
    worker.join();

    auto calls = boxes();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].type, MB_RETRYCANCEL | MB_ICONSTOP);
    EXPECT_EQ(calls[1].type, MB_RETRYCANCEL | MB_ICONSTOP);
    auto kinds = sink_.kinds();
    EXPECT_EQ(std::vector<int>(kinds.end() - 2, kinds.end()), (std::vector<int>{kAborted, kWorkerEnded}));
}

}  // namespace
}  // namespace zv::uploader::test
