#pragma once
// One FTP session over libcurl: log in, probe and create remote folders, store
// files. Credentials are handed to libcurl as options, never put into a URL;
// what the server answered is kept for messages, what we sent never is.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zv::uploader {

struct FtpTimeouts {
    long connectSeconds = 30;
    long responseSeconds = 60;  // a server that stops answering
    long lowSpeedSeconds = 60;  // a transfer that stalls below one byte a second this long
};

struct FtpServer {
    std::string host;
    int port = 21;
    std::string user;  // empty: anonymous
    std::string password;
    bool passive = false;
    FtpTimeouts timeouts;
};

struct FtpResult {
    bool ok = false;
    bool cancelled = false;      // stopped because the upload is being cancelled
    bool loginDenied = false;    // the server refused the user name or password
    bool serverRefused = false;  // a command of ours was answered with an error reply
    int localErrno = 0;          // reading the local file failed with this error
    int curlCode = 0;
    std::string message;  // what went wrong, with the server's last reply when there is one
};

class FtpSession {
public:
    // cancelled is asked often while anything waits on the network.
    FtpSession(FtpServer server, std::function<bool()> cancelled);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Closes any connection and logs in on a new one.
    FtpResult connect();
    void disconnect();

    // Whether folder exists: changes into it and back to the login folder.
    FtpResult probeFolder(const std::string& folder);
    // Creates folder (one level: its parent must exist).
    FtpResult makeFolder(const std::string& folder);

    // Stores the open file fd as remotePath (binary), handing it to the server
    // in chunks of at most 8192 bytes; onChunk(bytes of the chunk, bytes of the
    // file so far) follows each one.
    using ChunkFn = std::function<void(int64_t chunk, int64_t sentSoFar)>;
    FtpResult storeFile(const std::string& remotePath, int fd, const ChunkFn& onChunk);

    // The server's last reply line (never a command of ours), at most 1024 characters.
    std::string lastResponse() const;
    // The folder the server put us in after login.
    std::string entryPath() const;

    // "ftp://host:port/" plus remotePath with every segment escaped; a path
    // starting with "/" is absolute on the server. Empty when the host is not a
    // valid host name.
    static std::string urlFor(const std::string& host, int port, const std::string& remotePath);

    static constexpr size_t kChunkSize = 8192;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether text can go into an FTP command line (no CR, LF or NUL).
bool isCommandSafe(const std::string& text);

}  // namespace zv::uploader
