/*
 * Carries out the uploader's FTP work over one libcurl connection, kept between requests in a
 * multi handle. connect builds the base URL, sets up the easy handle through Impl::open and logs
 * in with a no-body request at the root; the other calls need that handle and otherwise report
 * "Not connected." or a refusal. probeFolder and makeFolder send single commands with
 * quoteKeepingConnection, which finds that command's own reply through onDebug. storeFile streams
 * a file descriptor through readChunks, checking for a cancel and reporting progress per chunk.
 * Impl holds the shared state: handles, base URL, the last server reply and libcurl's error text,
 * which perform turns into an FtpResult with the password masked.
 */
#include "ftpsession.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <string_view>
#include <cstring>
#include <vector>
#include <mutex>

#include <curl/curl.h>
#include <unistd.h>

namespace zv::uploader {

namespace {

// Server reply lines are kept cut to at most this many characters.
constexpr size_t kMaxResponse = 1024;
// The upper bound on each wait between curl_multi_perform calls in run.
constexpr long kMaxPollMs = 5;
// libcurl's upload buffer holds eight chunks, so one readChunks call can fill up to eight.
constexpr long kUploadBuffer = 8 * static_cast<long>(FtpSession::kChunkSize);

void globalInit()
{
    static std::once_flag once;
    // The process-wide libcurl setup runs once, however many sessions or urlFor calls there are
    // and from whichever threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string escapeSegment(const std::string& segment)
{
    // Percent-encodes the segment, for example a space as %20; a failed escape gives an empty
    // segment.
    char* e = curl_easy_escape(nullptr, segment.data(), static_cast<int>(segment.size()));
    if (!e) return {};
    std::string out(e);
    curl_free(e);
    return out;
}

// "a/b c" -> "/a/b%20c"; "/x" -> "/%2Fx" (absolute on the server).
std::string escapedPath(const std::string& remotePath)
{
    std::string out = "/";
    size_t start = 0;
    // The leading slash is sent as %2F, which libcurl takes as a path starting at the server's
    // root rather than at the login folder.
    if (!remotePath.empty() && remotePath[0] == '/') {
        out += "%2F";
        start = 1;
    }
    // The "<=" lets an empty path or a trailing slash give a last empty segment: "" gives "/", and
    // "a/" gives "/a/".
    while (start <= remotePath.size()) {
        size_t slash = remotePath.find('/', start);
        size_t end = slash == std::string::npos ? remotePath.size() : slash;
        out += escapeSegment(remotePath.substr(start, end - start));
        if (slash == std::string::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

// "ftp://host:port" with the host checked by libcurl's URL parser; empty when it is refused.
std::string baseUrl(const std::string& host, int port)
{
    // A host with CR, LF or NUL is refused before it reaches the URL parser.
    if (host.empty() || !isCommandSafe(host)) return {};
    CURLU* u = curl_url();
    if (!u) return {};
    std::string result;
    std::string portText = std::to_string(port);
    if (curl_url_set(u, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_HOST, host.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_PORT, portText.c_str(), 0) == CURLUE_OK) {
        char* url = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &url, 0) == CURLUE_OK && url) {
            result = url;
            curl_free(url);
        }
    }
    curl_url_cleanup(u);
    while (!result.empty() && result.back() == '/') result.pop_back();
    return result;
}

// The state of one storeFile upload; it lives on storeFile's stack and is used only during its
// perform call.
struct ReadContext {
    int fd = -1;
    int64_t sent = 0;
    int localErrno = 0;
    const std::function<bool()>* cancelled = nullptr;
    const FtpSession::ChunkFn* onChunk = nullptr;
};

// Hands libcurl as many whole chunks as its buffer takes, each read, tested
// for a cancel and reported on its own, so that the server still gets large
// writes while the worker keeps its 8192-byte rhythm.
size_t readChunks(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* ctx = static_cast<ReadContext*>(userdata);
    const size_t room = size * count;
    size_t filled = 0;
    while (filled < room) {
        // Each read asks for at most one chunk, so every report covers one chunk or less.
        size_t want = std::min(room - filled, FtpSession::kChunkSize);
        ssize_t n;
        do {
            n = ::read(ctx->fd, buffer + filled, want);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            // The local errno is kept so that storeFile can tell a failed file read from a network
            // error.
            ctx->localErrno = errno;
            return CURL_READFUNC_ABORT;
        }
        if (n == 0) break;
        // The cancel check comes after the read but before counting, so a cancelled chunk never
        // reaches onChunk.
        if ((*ctx->cancelled)()) return CURL_READFUNC_ABORT;
        ctx->sent += n;
        if (*ctx->onChunk) (*ctx->onChunk)(n, ctx->sent);
        filled += static_cast<size_t>(n);
        // A zero result from this callback tells libcurl the upload is complete, so returning
        // early with data is fine: the next call reads on.
        if (static_cast<size_t>(n) < want) break;  // the end of the file, or a short read: hand over what we have
    }
    return filled;
}

}  // namespace

bool isCommandSafe(const std::string& text)
{
    // The explicit length 3 keeps the NUL in the set, which a plain C string would end before.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

struct FtpSession::Impl {
    FtpServer server;
    std::function<bool()> cancelled;
    CURLM* multi = nullptr;
    CURL* handle = nullptr;
    std::string base;
    // libcurl writes a detailed error text here; perform clears it before each request.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string lastResponse;
    std::string requestResponse;  // the last reply of the request in progress
    // A command of the request whose own reply is wanted; its final reply line
    // lands in watchedReply.
    std::string watched;
    // Set once the watched command has been seen going out; cleared by the first final reply after
    // it.
    bool watchArmed = false;
    std::string watchedReply;

    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        // Outgoing lines are the commands sent; a match arms the watch and drops any older reply.
        if (type == CURLINFO_HEADER_OUT) {
            // Only compared, never kept: our own lines carry the password.
            if (!self->watched.empty()) {
                std::string_view sent(data, size);
                while (!sent.empty() && (sent.back() == '\n' || sent.back() == '\r')) sent.remove_suffix(1);
                if (sent == self->watched) {
                    self->watchArmed = true;
                    self->watchedReply.clear();
                }
            }
            return 0;
        }
        if (type != CURLINFO_HEADER_IN) return 0;
        // At most two more bytes than the limit are copied, so a maximal line keeps its CR LF
        // until stripping, and is then cut to the limit.
        std::string line(data, std::min(size, kMaxResponse + 2));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.size() > kMaxResponse) line.resize(kMaxResponse);
        if (!line.empty()) {
            self->lastResponse = line;
            self->requestResponse = line;
        }
        // A final reply line: three digits and a blank (or nothing) after them.
        const bool final = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                           std::isdigit(static_cast<unsigned char>(line[1])) &&
                           std::isdigit(static_cast<unsigned char>(line[2])) && (line.size() == 3 || line[3] == ' ');
        // Only the first final reply after the watched command is kept, so replies to the
        // follow-up commands cannot overwrite it.
        if (self->watchArmed && final) {
            self->watchArmed = false;
            self->watchedReply = line;
        }
        return 0;
    }

    static int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* self = static_cast<Impl*>(userdata);
        // A nonzero return makes libcurl abort the transfer; perform then reads cancelled() again
        // to mark the result.
        return self->cancelled() ? 1 : 0;
    }

    void close()
    {
        if (handle) curl_easy_cleanup(handle);
        handle = nullptr;
        // The connection is cached in the multi handle, so cleaning it up ends the session with
        // the server.
        if (multi) curl_multi_cleanup(multi);  // closes the cached connection
        multi = nullptr;
    }

    bool open()
    {
        // Any earlier handles are closed first, so a new connect always starts on a new
        // connection.
        close();
        multi = curl_multi_init();
        handle = curl_easy_init();
        if (!multi || !handle) return false;
        CURL* h = handle;
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        // Keeps libcurl from using signals for its timeouts, which a worker thread requires.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        if (!server.user.empty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, server.user.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str());
        }
        // Credentials come only from the server settings, never from a .netrc file.
        curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        // With NOCWD each file goes to a single full path with no CWD per folder, and no folder is
        // created on the way, so makeFolder is the only way to make one.
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
        // Without passive mode the "-" lets libcurl choose the local address for active-mode data
        // connections.
        if (!server.passive) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, server.timeouts.connectSeconds);
        curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, server.timeouts.connectSeconds * 1000);
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, server.timeouts.responseSeconds);
        // A transfer slower than 1 byte per second for lowSpeedSeconds is aborted.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, server.timeouts.lowSpeedSeconds);
        curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
        // Verbose output is what feeds onDebug, which is where the server replies are read.
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
        // Progress reporting is switched on so that onProgress is polled and can cancel the
        // transfer.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        return true;
    }

    FtpResult perform()
    {
        // Leftovers from the previous request are cleared, so the message describes only this one.
        errorBuffer[0] = '\0';
        requestResponse.clear();
        CURLcode rc = run();
        FtpResult r;
        r.curlCode = rc;
        r.ok = rc == CURLE_OK;
        if (r.ok) return r;
        r.cancelled = cancelled();
        r.loginDenied = rc == CURLE_LOGIN_DENIED;
        r.serverRefused = rc == CURLE_QUOTE_ERROR;
        // libcurl's detailed text is preferred; the generic text for the code is used only when
        // none was written.
        r.message = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc));
        // The server's last reply is added unless the message already contains it.
        if (!requestResponse.empty() && r.message.find(requestResponse) == std::string::npos)
            r.message += "\n" + requestResponse;
        scrub(r.message);
        return r;
    }

    // Drives one request. The multi interface keeps the connection between
    // requests; waits are capped because libcurl does not always wake up when
    // a passive data connection completes, and would then sit out a whole second.
    CURLcode run()
    {
        // The handle is added for each request and removed afterwards; the connection itself stays
        // in the multi handle.
        if (curl_multi_add_handle(multi, handle) != CURLM_OK) return CURLE_FAILED_INIT;
        CURLcode rc = CURLE_OK;
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                rc = CURLE_FAILED_INIT;
                break;
            }
            if (!running) break;
            long wait = -1;
            curl_multi_timeout(multi, &wait);
            // For example, a timeout of 1000 ms or none at all (-1) both become a 5 ms wait.
            if (wait < 0 || wait > kMaxPollMs) wait = kMaxPollMs;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
        }
        int queued = 0;
        // The request's result is taken from the DONE message for this handle.
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == handle) rc = msg->data.result;
        curl_multi_remove_handle(multi, handle);
        return rc;
    }

    // A server may echo what it was sent; the password never reaches a message.
    void scrub(std::string& text) const
    {
        const std::string& pw = server.password;
        if (pw.size() < 3) return;
        // The search resumes just after the inserted "***", so the mask itself is never searched
        // again.
        for (size_t pos = text.find(pw); pos != std::string::npos; pos = text.find(pw, pos + 3))
            text.replace(pos, pw.size(), "***");
    }

    // Sends command, then the follow-ups, on the connection in hand. The command
    // itself may be refused without costing the connection (libcurl drops a
    // connection on which a quote command failed); its refusal is the result,
    // with serverRefused set and the server's reply as the message.
    FtpResult quoteKeepingConnection(const std::string& command, const std::vector<std::string>& followUps = {})
    {
        // The "*" prefix tells libcurl that a failure of this command is no error, so the request
        // goes on and the reply is judged below from watchedReply.
        std::vector<std::string> commands{"*" + command};
        commands.insert(commands.end(), followUps.begin(), followUps.end());
        // watched is set before the request so that onDebug can match it, and cleared after it so
        // that later requests are not watched.
        watched = command;
        watchArmed = false;
        watchedReply.clear();
        FtpResult r = quote(commands);
        watched.clear();
        watchArmed = false;
        if (!r.ok) return r;
        // A missing reply or one not starting with 2 counts as refusal: for example "550 No such
        // folder" gives serverRefused with that text.
        if (watchedReply.empty() || watchedReply[0] != '2') {
            r.ok = false;
            r.serverRefused = true;
            r.message = watchedReply;
            lastResponse = watchedReply;
            scrub(r.message);
        }
        return r;
    }

    FtpResult quote(const std::vector<std::string>& commands)
    {
        FtpResult r;
        if (!handle) {
            r.message = "Not connected.";
            return r;
        }
        curl_slist* list = nullptr;
        for (const std::string& c : commands) list = curl_slist_append(list, c.c_str());
        // A no-body request at the root, so only the quote commands run and no file is
        // transferred.
        std::string url = base + "/";
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(handle, CURLOPT_QUOTE, list);
        r = perform();
        // The list is detached from the handle before it is freed, so the handle never points at
        // freed memory.
        curl_easy_setopt(handle, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(list);
        return r;
    }
};

FtpSession::FtpSession(FtpServer server, std::function<bool()> cancelled) : d(std::make_unique<Impl>())
{
    globalInit();
    d->server = std::move(server);
    // A missing cancel function is replaced by one that never cancels, so cancelled() can be
    // called with no check.
    d->cancelled = cancelled ? std::move(cancelled) : [] { return false; };
}

FtpSession::~FtpSession()
{
    d->close();
    // Wipes the password copy in a way the compiler may not remove.
    explicit_bzero(d->server.password.data(), d->server.password.size());
}

FtpResult FtpSession::connect()
{
    FtpResult r;
    // The base URL is rebuilt on every connect from the current host and port.
    d->base = baseUrl(d->server.host, d->server.port);
    if (d->base.empty()) {
        d->close();
        r.message = "The server name is not valid.";
        return r;
    }
    if (!d->open()) {
        r.message = "Out of memory.";
        return r;
    }
    std::string url = d->base + "/";
    curl_easy_setopt(d->handle, CURLOPT_URL, url.c_str());
    // A no-body request at the root does the login and leaves the connection cached.
    curl_easy_setopt(d->handle, CURLOPT_NOBODY, 1L);
    r = d->perform();
    // On failure the handles are closed, so later calls report "Not connected." instead of using a
    // half-open session.
    if (!r.ok) d->close();
    return r;
}

void FtpSession::disconnect() { d->close(); }

FtpResult FtpSession::probeFolder(const std::string& folder)
{
    // The follow-up CWD to the login folder returns to it after the probe, so the session's
    // current folder does not change; without a known login folder the probe is refused with the
    // last reply.
    std::string entry = entryPath();
    if (!isCommandSafe(folder) || entry.empty() || !isCommandSafe(entry)) {
        FtpResult r;
        r.message = d->lastResponse;
        return r;
    }
    return d->quoteKeepingConnection("CWD " + folder, {"CWD " + entry});
}

FtpResult FtpSession::makeFolder(const std::string& folder)
{
    if (!isCommandSafe(folder)) {
        FtpResult r;
        r.message = "The folder name holds a line break.";
        return r;
    }
    return d->quoteKeepingConnection("MKD " + folder);
}

FtpResult FtpSession::storeFile(const std::string& remotePath, int fd, const ChunkFn& onChunk)
{
    FtpResult r;
    if (!d->handle) {
        r.message = "Not connected.";
        return r;
    }
    if (!isCommandSafe(remotePath)) {
        r.message = "The file name holds a line break.";
        return r;
    }
    ReadContext ctx;
    ctx.fd = fd;
    // Both pointers are into longer-lived objects (d and the caller's onChunk) and are used only
    // during perform.
    ctx.cancelled = &d->cancelled;
    ctx.onChunk = &onChunk;
    std::string url = d->base + escapedPath(remotePath);
    CURL* h = d->handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readChunks);
    curl_easy_setopt(h, CURLOPT_READDATA, &ctx);
    r = d->perform();
    // These are reset so that later quote requests neither upload nor call readChunks with the
    // ended context.
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    // A local read error is reported as such, even though the abort looks like a cancel to
    // perform.
    if (!r.ok && ctx.localErrno != 0) {
        r.localErrno = ctx.localErrno;
        r.cancelled = false;
    }
    return r;
}

std::string FtpSession::lastResponse() const { return d->lastResponse; }

std::string FtpSession::entryPath() const
{
    if (!d->handle) return {};
    char* path = nullptr;
    // libcurl owns the returned string, so it is copied; there is none until a login has set it.
    if (curl_easy_getinfo(d->handle, CURLINFO_FTP_ENTRY_PATH, &path) != CURLE_OK || !path) return {};
    return path;
}

std::string FtpSession::urlFor(const std::string& host, int port, const std::string& remotePath)
{
    // This helper can be called with no session, so it sets up libcurl itself.
    globalInit();
    std::string base = baseUrl(host, port);
    if (base.empty()) return {};
    return base + escapedPath(remotePath);
}

}  // namespace zv::uploader
