#pragma once
// What the progress dialog shows, computed from the worker's records: the five
// status lines, the two bars, the window title and the button's text. A plain
// class, so that the rules are tested without a screen; the dialog only draws.

#include <cstdint>
#include <string>

#include "progressrecord.h"
#include "uploadtexts.h"

namespace zv::uploader {

// A bar's range (from 0) and position, scaled to fit a widget's int range.
struct BarState {
    int maximum = 1;
    int value = 0;
    friend bool operator==(const BarState&, const BarState&) = default;
};

struct ProgressView {
    std::string fileLine;
    std::string fileTimeLine;
    std::string totalTimeLine;
    std::string rateLine;
    std::string countLine;
    BarState fileBar;
    BarState totalBar;
    std::string title;
    std::string buttonText;
};

class ProgressModel {
public:
    enum class Action { None, RunCancelPath };

    static constexpr const char* kCaption = "Zorvane Studio";

    explicit ProgressModel(const UploadTexts& texts);

    // Applies one record; nowMs is a steady clock in milliseconds.
    // closeWhenComplete is the check box as it stands now.
    Action apply(const ProgressRecord& record, int64_t nowMs, bool closeWhenComplete);

    const ProgressView& view() const { return view_; }
    bool finished() const { return finished_; }
    int64_t bytesDone() const { return bytesDone_; }
    int64_t filesProcessed() const { return filesProcessed_; }

    // "x left (d KB of t KB copied)" or the estimating form when nothing can be told yet.
    std::string timeText(int64_t rate, int64_t done, int64_t total) const;
    // done as a whole percentage of total, 0 to 100.
    static int percent(int64_t done, int64_t total);
    static BarState bar(int64_t value, int64_t total);

private:
    const UploadTexts& texts_;
    ProgressView view_;
    bool finished_ = false;
    bool connected_ = false;

    int64_t startTime_ = 0;
    int64_t bytesDone_ = 0;
    int64_t bytesTotal_ = 0;
    int64_t filesTotal_ = 0;
    int64_t filesProcessed_ = 0;
    std::string currentFile_;
    int64_t currentFileBytes_ = 0;
    int64_t lastFileSent_ = 0;
    int64_t lastFileLength_ = 0;
};

}  // namespace zv::uploader
