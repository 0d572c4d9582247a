#pragma once
// A real FTP server on loopback for the uploader's tests: the fixture script
// scripts/testing/ftpserver.py run with the system's Python, serving a
// temporary folder to a writable user and a read-only one.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/testsupport/process.h"
#include "platform/testsupport/testenv.h"

namespace zv::uploader::test {

class FtpTestServer {
public:
    static constexpr const char* kUser = "rw";
    static constexpr const char* kPassword = "rwpass";
    static constexpr const char* kReadOnlyUser = "ro";
    static constexpr const char* kReadOnlyPassword = "ropass";

    // throttle: upload bytes a second the server accepts (0: no limit).
    explicit FtpTestServer(int throttle = 0);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int port() const { return port_; }
    // Control connections opened and logins accepted so far.
    int connections() const;
    int logins() const;
    const std::filesystem::path& root() const { return root_.path(); }
    // Kills the server at once, as a crash or a pulled cable would.
    void kill();

private:
    int countLog(const std::string& prefix) const;

    zv::test::TempDir root_;
    zv::test::TempDir logDir_;
    std::unique_ptr<zv::test::ChildProcess> server_;
    int port_ = 0;
};

std::string readFileBytes(const std::filesystem::path& p);

}  // namespace zv::uploader::test
