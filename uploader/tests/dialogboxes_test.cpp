#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "dialogboxes.h"
#include "ftpsession.h"
#include "platform/ui/messagebox.h"

namespace zv::uploader::test {
namespace {

uint64_t waitPresented(const std::atomic<uint64_t>& presented)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (presented.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return presented.load();
}

TEST(DialogBoxes, TheAnswerReachesTheWorker)
{
    std::atomic<uint64_t> presented{0};
    DialogBoxes boxes([&](uint64_t id, std::string, std::string, UINT) { presented = id; });
    int result = 0;
    std::thread worker([&] { result = boxes.show("Retry?", "Zorvane Studio", MB_RETRYCANCEL | MB_ICONSTOP); });
    uint64_t id = waitPresented(presented);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(boxes.isPending(id));
    boxes.answer(id + 1, IDCANCEL);  // an answer to another question is not this one's
    boxes.answer(id, IDRETRY);
    worker.join();
    EXPECT_EQ(result, IDRETRY);
    EXPECT_FALSE(boxes.isPending(id));
}

TEST(DialogBoxes, CancelAnswersAPendingQuestionAndAllLaterOnes)
{
    std::atomic<uint64_t> presented{0};
    DialogBoxes boxes([&](uint64_t id, std::string, std::string, UINT) { presented = id; });
    int result = 0;
    std::thread worker([&] { result = boxes.show("Retry?", "Zorvane Studio", MB_RETRYCANCEL); });
    uint64_t id = waitPresented(presented);
    ASSERT_NE(id, 0u);
    boxes.cancelAll();
    worker.join();
    EXPECT_EQ(result, IDCANCEL);
    // The box the dialog has not shown yet is no longer wanted.
    EXPECT_FALSE(boxes.isPending(id));
    presented = 0;
    EXPECT_EQ(boxes.show("Sure?", "Zorvane Studio", MB_YESNO), IDNO);
    EXPECT_EQ(presented.load(), 0u);
}

TEST(FtpSession, UrlsEscapeEverySegmentAndNeverCarryCredentials)
{
    EXPECT_EQ(FtpSession::urlFor("127.0.0.1", 2121, "my site/a#b%c.htm"),
              "ftp://127.0.0.1:2121/my%20site/a%23b%25c.htm");
    EXPECT_EQ(FtpSession::urlFor("example.org", 21, "/abs/x y"), "ftp://example.org:21/%2Fabs/x%20y");
    EXPECT_EQ(FtpSession::urlFor("example.org", 21, "caf\xC3\xA9?.htm"), "ftp://example.org:21/caf%C3%A9%3F.htm");
    EXPECT_EQ(FtpSession::urlFor("[::1]", 21, "a"), "ftp://[::1]:21/a");
    EXPECT_EQ(FtpSession::urlFor("bad host", 21, "a"), "");
    EXPECT_EQ(FtpSession::urlFor("user:pw@example.org", 21, "a"), "");
    EXPECT_EQ(FtpSession::urlFor("", 21, "a"), "");
    EXPECT_FALSE(isCommandSafe("a\r\nDELE b"));
    EXPECT_TRUE(isCommandSafe("my site/#1"));
}

}  // namespace
}  // namespace zv::uploader::test
