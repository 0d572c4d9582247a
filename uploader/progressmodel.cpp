#include "progressmodel.h"

#include <algorithm>
#include <climits>

namespace zv::uploader {

namespace {

// Byte counts no transfer reaches stop at the ends of the range instead of wrapping.
int64_t saturatedSum(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

int64_t saturatedDifference(int64_t a, int64_t b)
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT64_MAX : INT64_MIN;
    return difference;
}

}  // namespace

ProgressModel::ProgressModel(const UploadTexts& texts) : texts_(texts)
{
    view_.title = kCaption;
    view_.buttonText = texts_.text("FTP_Cancel");
}

int ProgressModel::percent(int64_t done, int64_t total)
{
    if (total <= 0) return 0;
    done = std::clamp<int64_t>(done, 0, total);
    return static_cast<int>(static_cast<unsigned __int128>(done) * 100 / static_cast<unsigned __int128>(total));
}

BarState ProgressModel::bar(int64_t value, int64_t total)
{
    if (total <= 0) return BarState{1, 0};
    value = std::clamp<int64_t>(value, 0, total);
    if (total <= INT_MAX) return BarState{static_cast<int>(total), static_cast<int>(value)};
    constexpr int kScale = 1 << 30;
    auto scaled = static_cast<unsigned __int128>(value) * kScale / static_cast<unsigned __int128>(total);
    return BarState{kScale, static_cast<int>(scaled)};
}

std::string ProgressModel::timeText(int64_t rate, int64_t done, int64_t total) const
{
    // A file sent again counts its bytes again; never show more than all or a negative time.
    if (total > 0) done = std::clamp<int64_t>(done, 0, total);
    if (rate > 0 && done > 0 && total > 0) {
        int64_t s = (total - done) / rate + 1;
        std::string part;
        if (s <= 60)
            part = texts_.format("FTP_EstimatedTimeSec", {s});
        else if (s <= 3600)
            part = texts_.format("FTP_EstimatedTimeMin", {s / 60, s % 60});
        else
            part = texts_.format("FTP_EstimatedTimeHour", {s / 3600, (s % 3600) / 60});
        return texts_.format("FTP_EstimatedTimeCopied", {part, done / 1024, total / 1024});
    }
    return texts_.format("FTP_EstimatedTimeLeft",
                         {std::max<int64_t>(done, 0) / 1024, std::max<int64_t>(total, 0) / 1024});
}

ProgressModel::Action ProgressModel::apply(const ProgressRecord& r, int64_t now, bool closeWhenComplete)
{
    switch (r.kind) {
    case kConnected:
        connected_ = true;
        view_.fileTimeLine = texts_.text("FTP_Connecting");
        break;
    case kTotals:
        startTime_ = now;
        bytesDone_ = 0;
        bytesTotal_ = r.c;
        filesTotal_ = r.b;
        view_.totalBar = bar(0, bytesTotal_);
        break;
    case kChunkSent: {
        view_.fileBar = bar(r.b, r.c);
        bytesDone_ = saturatedSum(bytesDone_, r.a);
        currentFileBytes_ = saturatedSum(currentFileBytes_, r.a);
        view_.totalBar = bar(bytesDone_, bytesTotal_);
        lastFileSent_ = r.b;
        lastFileLength_ = r.c;
        // While sending, the rate counts whole seconds only: none in the first second.
        int64_t elapsed = now / 1000 - startTime_ / 1000;
        int64_t rate = elapsed > 0 ? bytesDone_ / elapsed : 0;
        view_.fileLine = texts_.format("FTP_Uploading", {r.text1});
        view_.fileTimeLine = timeText(rate, r.b, r.c);
        view_.totalTimeLine = timeText(rate, bytesDone_, bytesTotal_);
        view_.rateLine = texts_.format("FTP_Rate", {static_cast<double>(rate) / 1024.0});
        if (bytesTotal_ != 0)
            view_.title = texts_.format("FTP_Uploaded", {static_cast<int64_t>(percent(bytesDone_, bytesTotal_))});
        break;
    }
    case kFileStarted:
        if (!r.text1.empty() && r.text1 == currentFile_) {
            // The same file again after a retry: what its failed attempt counted is taken back.
            bytesDone_ = std::max<int64_t>(saturatedDifference(bytesDone_, currentFileBytes_), 0);
        } else {
            ++filesProcessed_;
            currentFile_ = r.text1;
        }
        currentFileBytes_ = 0;
        view_.countLine = texts_.format("FTP_FilesProcessed", {filesProcessed_, filesTotal_});
        break;
    case kFinished: {
        finished_ = true;
        view_.buttonText = texts_.text("FTP_Close");
        // Nothing is left to estimate: the lines say what was copied, at the rate of the whole upload.
        const int64_t elapsedMs = std::max<int64_t>(now - startTime_, 1);
        const double rate = static_cast<double>(bytesDone_) * 1000.0 / static_cast<double>(elapsedMs);
        view_.fileTimeLine = texts_.format("FTP_Completed", {std::max<int64_t>(lastFileSent_, 0) / 1024,
                                                             std::max<int64_t>(lastFileLength_, 0) / 1024});
        view_.totalTimeLine = texts_.format(
            "FTP_Completed", {std::clamp<int64_t>(bytesDone_, 0, std::max<int64_t>(bytesTotal_, 0)) / 1024,
                              std::max<int64_t>(bytesTotal_, 0) / 1024});
        view_.rateLine = texts_.format("FTP_Rate", {rate / 1024.0});
        break;
    }
    case kAborted: return Action::RunCancelPath;
    case kWorkerEnded:
        // Ended without a connection: the user cancelled the login, and an empty dialog has nothing to show.
        if (closeWhenComplete || !connected_) return Action::RunCancelPath;
        break;
    default: break;
    }
    return Action::None;
}

}  // namespace zv::uploader
