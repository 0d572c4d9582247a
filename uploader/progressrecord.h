#pragma once
// What the upload worker reports to the progress dialog, one record per step.
// Records travel by value: once posted, the receiver owns its copy.

#include <cstdint>
#include <string>

namespace zv::uploader {

enum RecordKind : int32_t {
    kConnected = 0,
    kTotals = 1,       // b: files total, c: bytes total
    kChunkSent = 2,    // a: bytes of the chunk, b: bytes of this file so far, c: length of the file, text1: remote path
    kFileStarted = 3,  // text1: remote path (the same path again means the file is being sent once more)
    kFinished = 4,
    kAborted = 5,
    kWorkerEnded = 6,
};

struct ProgressRecord {
    int32_t kind = kConnected;
    int64_t a = 0;
    int64_t b = 0;
    int64_t c = 0;
    std::string text1;
    std::string text2;
};

// Where the worker's records go. Called on the worker's thread; an
// implementation hands the record to its own thread and returns at once.
class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    virtual void post(ProgressRecord record) = 0;
};

}  // namespace zv::uploader
