/*
 * Runs one upload on its own thread. run connects through the session, counts the local tree and
 * makes sure the normalized remote folder exists. It then walks the local tree depth first,
 * creating each remote subfolder before going into it and sending each file. Each step is posted
 * as a ProgressRecord, and failures are shown in message boxes, some offering a retry. Cancels and
 * fatal failures unwind to run through the private Abort type; run then disconnects and posts
 * kWorkerEnded last.
 */
#include "uploadworker.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "localtree.h"
#include "platform/paths/errors.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"

namespace zv::uploader {

std::string normalizeRemoteFolder(const std::string& folder)
{
    std::string f(zv::text::trim(folder));
    for (char& c : f)
        if (c == '\\') c = '/';
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

namespace {

// An empty base returns rest unchanged. A base of "/" gives "/a" rather than "//a".
std::string joinRemote(const std::string& base, const std::string& rest)
{
    if (base.empty()) return rest;
    if (base.back() == '/') return base + rest;
    return base + "/" + rest;
}

}  // namespace

// params_ is declared before session_, so it is filled before the session is built from
// params_.server. Only then does the body wipe the password held in params_.
UploadWorker::UploadWorker(WorkerParams params, IProgressSink& sink, IMessageBoxes& boxes, const CancelEvent& cancel,
                           const UploadTexts& texts)
    : params_(std::move(params)),
      sink_(sink),
      boxes_(boxes),
      cancel_(cancel),
      texts_(texts),
      session_(params_.server, [this] { return cancel_.isSet(); })
{
    // explicit_bzero overwrites the password bytes in a way the compiler may not drop, before
    // clear empties the string.
    explicit_bzero(params_.server.password.data(), params_.server.password.size());
    params_.server.password.clear();
}

UploadWorker::~UploadWorker() = default;

// What a, b and c mean depends on kind; for example, kTotals carries the file count in b and the
// byte count in c.
void UploadWorker::post(int32_t kind, int64_t a, int64_t b, int64_t c, std::string text1)
{
    ProgressRecord r;
    r.kind = kind;
    r.a = a;
    r.b = b;
    r.c = c;
    r.text1 = std::move(text1);
    sink_.post(std::move(r));
}

void UploadWorker::checkCancel() const
{
    if (cancel_.isSet()) throw Abort{};
}

void UploadWorker::run()
{
    try {
        if (connect()) {
            post(kConnected);
            // Without a local folder there is nothing to send: never the file-system root.
            TreeCount count = params_.localFolder.empty() ? TreeCount{} : countTree(params_.localFolder);
            post(kTotals, 0, count.files, count.bytes);
            try {
                std::string remote = normalizeRemoteFolder(params_.remoteFolder);
                ensureRemoteFolder(remote);
                if (!params_.localFolder.empty()) uploadTree(remote, params_.localFolder, {});
                post(kFinished);
            } catch (const Abort&) {
                post(kAborted);
            }
        }
    } catch (const std::exception&) {
        post(kAborted);
    }
    session_.disconnect();
    post(kWorkerEnded);
}

bool UploadWorker::connect()
{
    // Repeats until connected or the user declines. Any answer but Retry, or a cancel, returns
    // false, and run then posts only kWorkerEnded.
    for (;;) {
        FtpResult r = session_.connect();
        if (r.ok) return true;
        if (r.cancelled || cancel_.isSet()) return false;
        std::string text = r.loginDenied || r.message.empty() ? texts_.text("FTP_PasswordNotAllowed") : r.message;
        if (boxes_.show(text, kCaption, MB_RETRYCANCEL | MB_ICONSTOP) != IDRETRY) return false;
    }
}

void UploadWorker::ensureRemoteFolder(const std::string& folder)
{
    // Returns only when the folder exists or was just made. A cancel throws Abort silently, and
    // every other outcome shows a box before throwing.
    if (folder.empty()) return;
    checkCancel();
    std::string problem;
    if (!isCommandSafe(folder)) {
        problem = texts_.text("FTP_BadFileName");
    } else {
        FtpResult probe = session_.probeFolder(folder);
        if (probe.ok) return;
        if (probe.cancelled) throw Abort{};
        if (probe.serverRefused) {
            // Not there (or not enterable): create it, one level only.
            FtpResult made = session_.makeFolder(folder);
            if (made.ok) return;
            if (made.cancelled) throw Abort{};
            // The create's result replaces the probe, so the message below describes the failed
            // create.
            probe = made;
        }
        // The server's own answer when it refused; otherwise what broke on the way.
        problem = probe.serverRefused ? session_.lastResponse() : probe.message;
        // Falls back to the session's own message when the server gave no response text.
        if (problem.empty()) problem = probe.message;
    }
    boxes_.show(texts_.format("FTP_CreateDirectory", {problem}), kCaption, MB_OK | MB_ICONSTOP);
    throw Abort{};
}

void UploadWorker::uploadTree(const std::string& remoteBase, const std::string& localBase, const std::string& sub)
{
    // localBase ends with "/". With localBase "/s/", sub "img" and entry "a.png", the local path
    // is "/s/img/a.png" and the remote is "pub/img/a.png" for remoteBase "pub".
    std::string folder = sub.empty() ? localBase : localBase + sub;
    FolderListing listing = listFolder(folder);
    // A folder that cannot be listed is skipped without a message.
    if (!listing.ok) return;
    for (const LocalEntry& e : listing.entries) {
        checkCancel();
        std::string relative = sub.empty() ? e.name : sub + "/" + e.name;
        if (e.folder) {
            ensureRemoteFolder(joinRemote(remoteBase, relative));
            uploadTree(remoteBase, localBase, relative);
        } else if (!sendFile(localBase + relative, joinRemote(remoteBase, relative))) {
            // One file that is not sent ends the whole run.
            throw Abort{};
        }
    }
}

void UploadWorker::localError(const std::string& localPath, const std::string& message)
{
    boxes_.show(localPath + "\n" + message, "Error", MB_OK | MB_ICONSTOP);
}

bool UploadWorker::sendFile(const std::string& localPath, const std::string& remotePath)
{
    if (!isCommandSafe(remotePath)) {
        localError(localPath, texts_.text("FTP_BadFileName"));
        return false;
    }
    for (;;) {
        // The local file first: a file we cannot read must not empty its copy on the server.
        int fd = ::open(localPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            localError(localPath, zv::paths::systemErrorWords(errno));
            return false;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            localError(localPath, texts_.text("FTP_NotRegularFile"));
            return false;
        }
        // O_NONBLOCK keeps open from blocking on special files. It is cleared once the file is
        // known to be regular, so reads block normally.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const int64_t length = st.st_size;

        post(kFileStarted, 0, 0, 0, remotePath);
        FtpResult r = session_.storeFile(
            remotePath, fd, [&](int64_t chunk, int64_t soFar) { post(kChunkSent, chunk, soFar, length, remotePath); });
        ::close(fd);
        if (r.ok) return true;
        // A local read error is shown and not retried.
        if (r.localErrno != 0) {
            localError(localPath, zv::paths::systemErrorWords(r.localErrno));
            return false;
        }
        if (r.cancelled || cancel_.isSet()) return false;
        if (boxes_.show(r.message, kCaption, MB_RETRYCANCEL | MB_ICONSTOP) != IDRETRY) return false;
        // Retry: a new connection, then the whole file again from its start.
        if (!connect()) return false;
    }
}

}  // namespace zv::uploader
