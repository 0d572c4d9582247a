#include <climits>

#include <gtest/gtest.h>

#include "progressmodel.h"

namespace zv::uploader::test {
namespace {

ProgressRecord rec(int32_t kind, int64_t a = 0, int64_t b = 0, int64_t c = 0, std::string text1 = {})
{
    ProgressRecord r;
    r.kind = kind;
    r.a = a;
    r.b = b;
    r.c = c;
    r.text1 = std::move(text1);
    return r;
}

TEST(ProgressModel, TimeText)
{
    UploadTexts texts;
    ProgressModel m(texts);
    struct Case {
        int64_t rate, done, total;
        const char* expected;
    } cases[] = {
        {0, 0, 0, "Estimating time left (0 KB of 0 KB copied)"},
        {0, 5000, 10240, "Estimating time left (4 KB of 10 KB copied)"},
        {100, 0, 10240, "Estimating time left (0 KB of 10 KB copied)"},
        {1, 1024, 1024 + 59, "60 sec left (1 KB of 1 KB copied)"},           // 60 s: still seconds
        {1, 1024, 1024 + 60, "1 min 1 sec left (1 KB of 1 KB copied)"},      // 61 s
        {1, 1024, 1024 + 3598, "59 min 59 sec left (1 KB of 4 KB copied)"},  // 3599 s
        {1, 1024, 1024 + 3599, "60 min 0 sec left (1 KB of 4 KB copied)"},   // 3600 s
        {1, 1024, 1024 + 3600, "1 hr 0 min left (1 KB of 4 KB copied)"},     // 3601 s
        {1024, 2048, 2048, "1 sec left (2 KB of 2 KB copied)"},
        // A file sent again may count more than the total: never more than all, never a negative time.
        {1024, 4096, 2048, "1 sec left (2 KB of 2 KB copied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(m.timeText(c.rate, c.done, c.total), c.expected);
    }
}

TEST(ProgressModel, PercentAndBars)
{
    EXPECT_EQ(ProgressModel::percent(15'000'000, 30'000'000), 50);
    EXPECT_EQ(ProgressModel::percent(0, 0), 0);
    EXPECT_EQ(ProgressModel::percent(31'000'000, 30'000'000), 100);
    EXPECT_EQ(ProgressModel::percent(-5, 30), 0);
    EXPECT_EQ(ProgressModel::percent(INT64_MAX / 2, INT64_MAX), 49);
    EXPECT_EQ(ProgressModel::bar(5, 10), (BarState{10, 5}));
    EXPECT_EQ(ProgressModel::bar(0, 0), (BarState{1, 0}));
    EXPECT_EQ(ProgressModel::bar(20, 10), (BarState{10, 10}));
    // Beyond 2 GiB the bar is scaled into the widget's range.
    BarState big = ProgressModel::bar(int64_t{3} << 31, int64_t{6} << 31);
    EXPECT_LE(big.maximum, INT_MAX);
    EXPECT_EQ(big.value * int64_t{2}, big.maximum);
}

TEST(ProgressModel, RecordsDriveTheView)
{
    UploadTexts texts;
    ProgressModel m(texts);
    EXPECT_EQ(m.view().title, "Zorvane Studio");
    EXPECT_EQ(m.view().buttonText, "Cancel");

    EXPECT_EQ(m.apply(rec(kConnected), 100000, false), ProgressModel::Action::None);
    EXPECT_EQ(m.view().fileTimeLine, "Connecting...");

    m.apply(rec(kTotals, 0, 2, 30'000'000), 100000, false);
    EXPECT_EQ(m.view().totalBar, (BarState{30'000'000, 0}));

    m.apply(rec(kFileStarted, 0, 0, 0, "site/a.bin"), 100000, false);
    EXPECT_EQ(m.view().countLine, "1 of 2");

    // In the first second the rate is 0 and both time lines only estimate.
    m.apply(rec(kChunkSent, 8192, 8192, 20'000'000, "site/a.bin"), 100000, false);
    EXPECT_EQ(m.view().fileLine, "Uploading site/a.bin");
    EXPECT_EQ(m.view().rateLine, "0.0 KB/sec");
    EXPECT_EQ(m.view().fileTimeLine, "Estimating time left (8 KB of 19531 KB copied)");
    EXPECT_EQ(m.view().totalTimeLine, "Estimating time left (8 KB of 29296 KB copied)");
    EXPECT_EQ(m.view().title, "0% uploaded");

    m.apply(rec(kChunkSent, 15'000'000 - 8192, 15'000'000, 20'000'000, "site/a.bin"), 110000, false);
    EXPECT_EQ(m.view().title, "50% uploaded");
    EXPECT_EQ(m.view().rateLine, "1464.8 KB/sec");  // 1,500,000 bytes a second
    EXPECT_EQ(m.view().fileBar, (BarState{20'000'000, 15'000'000}));
    EXPECT_EQ(m.view().totalBar, (BarState{30'000'000, 15'000'000}));
    EXPECT_EQ(m.view().totalTimeLine, "11 sec left (14648 KB of 29296 KB copied)");

    EXPECT_EQ(m.apply(rec(kFinished), 120000, false), ProgressModel::Action::None);
    EXPECT_EQ(m.view().buttonText, "Close");
    EXPECT_TRUE(m.finished());
    EXPECT_EQ(m.apply(rec(kWorkerEnded), 120000, false), ProgressModel::Action::None);
    EXPECT_EQ(m.apply(rec(kWorkerEnded), 120000, true), ProgressModel::Action::RunCancelPath);
    EXPECT_EQ(m.apply(rec(kAborted), 120000, false), ProgressModel::Action::RunCancelPath);
    EXPECT_EQ(m.apply(rec(99), 120000, true), ProgressModel::Action::None);
}

TEST(ProgressModel, AFinishedUploadSaysWhatWasCopiedAndHowFast)
{
    // 988 KB sent within the first second: no estimate was ever possible.
    UploadTexts texts;
    ProgressModel m(texts);
    m.apply(rec(kConnected), 5000, false);
    m.apply(rec(kTotals, 0, 1, 988 * 1024), 5000, false);
    m.apply(rec(kFileStarted, 0, 0, 0, "site/a.bin"), 5000, false);
    m.apply(rec(kChunkSent, 988 * 1024, 988 * 1024, 988 * 1024, "site/a.bin"), 5300, false);
    EXPECT_EQ(m.view().rateLine, "0.0 KB/sec");
    EXPECT_EQ(m.view().totalTimeLine, "Estimating time left (988 KB of 988 KB copied)");

    EXPECT_EQ(m.apply(rec(kFinished), 5400, false), ProgressModel::Action::None);
    EXPECT_EQ(m.view().fileTimeLine, "Done (988 KB of 988 KB copied)");
    EXPECT_EQ(m.view().totalTimeLine, "Done (988 KB of 988 KB copied)");
    EXPECT_EQ(m.view().rateLine, "2470.0 KB/sec");  // 988 KB in 0.4 seconds
    EXPECT_EQ(m.apply(rec(kWorkerEnded), 5400, false), ProgressModel::Action::None);
}

TEST(ProgressModel, AWorkerEndedWithoutAConnectionEndsTheDialog)
{
    // The login was refused and the user cancelled: nothing was or will be shown.
    UploadTexts texts;
    ProgressModel m(texts);
    EXPECT_EQ(m.apply(rec(kWorkerEnded), 0, false), ProgressModel::Action::RunCancelPath);
}

TEST(ProgressModel, FileSentAgainIsNotCountedTwice)
{
    UploadTexts texts;
    ProgressModel m(texts);
    m.apply(rec(kTotals, 0, 1, 20000), 0, false);
    m.apply(rec(kFileStarted, 0, 0, 0, "a.bin"), 0, false);
    m.apply(rec(kChunkSent, 8192, 8192, 20000, "a.bin"), 1000, false);
    m.apply(rec(kChunkSent, 8192, 16384, 20000, "a.bin"), 1000, false);
    // The transfer broke; after Retry the whole file goes again.
    m.apply(rec(kFileStarted, 0, 0, 0, "a.bin"), 2000, false);
    EXPECT_EQ(m.bytesDone(), 0);
    EXPECT_EQ(m.filesProcessed(), 1);
    EXPECT_EQ(m.view().countLine, "1 of 1");
    m.apply(rec(kChunkSent, 8192, 8192, 20000, "a.bin"), 3000, false);
    m.apply(rec(kChunkSent, 8192, 16384, 20000, "a.bin"), 3000, false);
    m.apply(rec(kChunkSent, 3616, 20000, 20000, "a.bin"), 3000, false);
    EXPECT_EQ(m.bytesDone(), 20000);
    EXPECT_EQ(m.view().title, "100% uploaded");
    EXPECT_EQ(m.view().totalBar, (BarState{20000, 20000}));
}

TEST(ProgressModel, MoreBytesThanCountedNeverPassesAHundredPercent)
{
    // A file that grew after it was counted.
    UploadTexts texts;
    ProgressModel m(texts);
    m.apply(rec(kTotals, 0, 1, 1000), 0, false);
    m.apply(rec(kFileStarted, 0, 0, 0, "a"), 0, false);
    m.apply(rec(kChunkSent, 3000, 3000, 3000, "a"), 2000, false);
    EXPECT_EQ(m.view().title, "100% uploaded");
    EXPECT_EQ(m.view().totalBar, (BarState{1000, 1000}));
    EXPECT_EQ(m.view().totalTimeLine, "1 sec left (0 KB of 0 KB copied)");
}

TEST(ProgressModel, CountsPastTheRangeStopAtItsEnd)
{
    // Records no transfer could send: the sum of the chunks leaves the 64-bit range.
    UploadTexts texts;
    ProgressModel m(texts);
    m.apply(rec(kTotals, 0, 1, 1000), 0, false);
    m.apply(rec(kFileStarted, 0, 0, 0, "a"), 0, false);
    m.apply(rec(kChunkSent, LLONG_MAX - 10, 0, 1000, "a"), 1000, false);
    m.apply(rec(kChunkSent, LLONG_MAX - 10, 0, 1000, "a"), 2000, false);
    EXPECT_EQ(m.bytesDone(), LLONG_MAX);
    EXPECT_EQ(m.view().title, "100% uploaded");
    m.apply(rec(kFileStarted, 0, 0, 0, "a"), 3000, false);  // sent again: its count taken back
    EXPECT_EQ(m.bytesDone(), 0);
}

}  // namespace
}  // namespace zv::uploader::test
