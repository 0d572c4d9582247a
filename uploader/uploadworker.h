#pragma once
// The upload worker: connects, counts the local tree, makes sure the remote
// folder exists and copies the tree into it file by file, reporting every step
// as a progress record. Runs on its own thread; it shares only the records it
// posts, the cancel event it tests and the boxes it asks through.

#include <string>

#include "cancelevent.h"
#include "ftpsession.h"
#include "messageboxes.h"
#include "progressrecord.h"
#include "uploadtexts.h"

namespace zv::uploader {

struct WorkerParams {
    FtpServer server;
    std::string remoteFolder;
    std::string localFolder;  // ends with "/"
};

class UploadWorker {
public:
    UploadWorker(WorkerParams params, IProgressSink& sink, IMessageBoxes& boxes, const CancelEvent& cancel,
                 const UploadTexts& texts);
    ~UploadWorker();
    UploadWorker(const UploadWorker&) = delete;
    UploadWorker& operator=(const UploadWorker&) = delete;

    // The whole run: ends with a kWorkerEnded record whatever happens.
    void run();

    static constexpr const char* kCaption = "Zorvane Studio";

private:
    struct Abort {};

    bool connect();
    // folder: a remote path as sent to the server (slashes, no trailing one).
    void ensureRemoteFolder(const std::string& folder);
    void uploadTree(const std::string& remoteBase, const std::string& localBase, const std::string& sub);
    bool sendFile(const std::string& localPath, const std::string& remotePath);
    void localError(const std::string& localPath, const std::string& message);
    void post(int32_t kind, int64_t a = 0, int64_t b = 0, int64_t c = 0, std::string text1 = {});
    void checkCancel() const;

    WorkerParams params_;
    IProgressSink& sink_;
    IMessageBoxes& boxes_;
    const CancelEvent& cancel_;
    const UploadTexts& texts_;
    FtpSession session_;
};

// Backslashes to slashes, blanks trimmed, trailing slashes dropped (but a lone "/").
std::string normalizeRemoteFolder(const std::string& folder);

}  // namespace zv::uploader
