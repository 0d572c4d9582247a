#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandline.h"
#include "secrets.h"

namespace zv::uploader::test {
namespace {

struct Case {
    const char* line;
    std::string host;
    int port;
    std::string user;
    std::string password;
    std::string remote;
    std::string local;
    bool passive;
    bool remove;
};

const std::string kLongHost(100, 'h');

// clang-format off
const Case kCases[] = {
    // line                                                      host              port  user   password  remote  local  passive remove
    {"/S:ftp.example.com /L:web /W:pw /F:htdocs/site /D:/home/u/pub/site /V:yes /R:no",
     "ftp.example.com", 21, "web", "pw", "htdocs/site", "/home/u/pub/site/", true, false},
    {"", "", 21, "", "", "", "", false, true},
    {"/D:/srv/site", "", 21, "", "", "", "/srv/site/", false, true},
    {"/D:/srv/site/", "", 21, "", "", "", "/srv/site/", false, true},
    {"/D:/home/u/My Sites/x /F:site", "", 21, "", "", "site", "/home/u/My Sites/x/", false, true},
    // A server without a port of its own takes /P:, else 21.
    {"/S:example.org /P:2121", "example.org", 2121, "", "", "", "", false, true},
    {"/S:ftp://example.org:2121", "example.org", 2121, "", "", "", "", false, true},
    {"/S:ftp://example.org:2121 /P:3000", "example.org", 2121, "", "", "", "", false, true},
    {"/S:ftp://example.org/some/path", "example.org", 21, "", "", "", "", false, true},
    {"/S:example.org /P:notanumber", "example.org", 21, "", "", "", "", false, true},
    {"/S:example.org /P:70000", "example.org", 21, "", "", "", "", false, true},
    {"/S:ftp://[::1]:2121", "[::1]", 2121, "", "", "", "", false, true},
    {"/S:ftp://ex%61mple.org", "example.org", 21, "", "", "", "", false, true},
    // A user part in the server value never becomes the host.
    {"/S:user:secret@example.org", "example.org", 21, "", "", "", "", false, true},
    // Values that do not parse as a URL are kept as the host.
    {"/S:bad host name /P:2200", "bad host name", 2200, "", "", "", "", false, true},
    {"/S:ftp://example.org:99999", "ftp://example.org:99999", 21, "", "", "", "", false, true},
    {"/S:ftp://", "ftp://", 21, "", "", "", "", false, true},
    // A blank right after the colon, or nothing after it, gives an empty value.
    {"/S: example.org /L:web", "", 21, "web", "", "", "", false, true},
    {"/S: /L:web", "", 21, "web", "", "", "", false, true},
    {"/L:", "", 21, "", "", "", "", false, true},
    // Switches are written with an upper-case letter after a blank.
    {"/s:example.org /l:web", "", 21, "", "", "", "", false, true},
    {"x/S:example.org", "", 21, "", "", "", "", false, true},
    // The first occurrence counts; a value runs to the next " /" and is trimmed.
    {"/F:a /F:b", "", 21, "", "", "a", "", false, true},
    {"/F:site   /D:/x", "", 21, "", "", "site", "/x/", false, true},
    {"/W:pass word /F:x", "", 21, "", "pass word", "x", "", false, true},
    {"/W:-", "", 21, "", "", "", "", false, true},
    {"/V:YES /R:Yes", "", 21, "", "", "", "", true, true},
    {"/V:no /R:no", "", 21, "", "", "", "", false, false},
    {"/V:maybe /R:maybe", "", 21, "", "", "", "", false, false},
};
// clang-format on

TEST(CommandLine, Table)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        UploadSettings s = parseCommandLine(c.line);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.user, c.user);
        EXPECT_EQ(s.password, c.password);
        EXPECT_EQ(s.remoteFolder, c.remote);
        EXPECT_EQ(s.localFolder, c.local);
        EXPECT_EQ(s.passive, c.passive);
        EXPECT_EQ(s.removeLocalFolder, c.remove);
    }
}

TEST(CommandLine, HostLimit)
{
    // The host-name buffer holds 99 characters; a longer host does not parse.
    std::string ok(99, 'h');
    EXPECT_EQ(parseCommandLine("/S:" + ok).host, ok);
    EXPECT_EQ(parseCommandLine("/S:" + kLongHost + " /P:2000").host, kLongHost);
    EXPECT_EQ(parseCommandLine("/S:" + kLongHost + " /P:2000").port, 2000);
}

TEST(CommandLine, PasswordFromStandardInput)
{
    EXPECT_TRUE(parseCommandLine("/W:-").passwordFromStdin);
    EXPECT_FALSE(parseCommandLine("/W:--").passwordFromStdin);
    EXPECT_FALSE(parseCommandLine("/W:pw").passwordFromStdin);
}

TEST(CommandLine, ArgumentsJoinAndSecretsHidden)
{
    std::vector<std::string> args = {"siteuploader", "/S:host", "/W:my", "secret", "/F:x y", "/W:-"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(joinArguments(int(argv.size()), argv.data()), "/S:host /W:my secret /F:x y /W:-");

    hideSecretArguments(int(argv.size()), argv.data());
    EXPECT_STREQ(argv[1], "/S:host");
    EXPECT_STREQ(argv[2], "/W:xx");
    EXPECT_STREQ(argv[3], "xxxxxx");
    EXPECT_STREQ(argv[4], "/F:x y");
    EXPECT_STREQ(argv[5], "/W:-");

    // The whole line as one argument, or the value's words apart from their switch.
    struct Case {
        std::vector<std::string> args, hidden;
    } cases[] = {
        {{"/S:host /W:my secret /F:x y"}, {"/S:host /W:xx xxxxxx /F:x y"}},
        {{"/S:host /W:pw", "/F:f"}, {"/S:host /W:xx", "/F:f"}},
        {{"/S:h", "/W:", "pw", "/F:f"}, {"/S:h", "/W:", "xx", "/F:f"}},
        {{"/W:a /W:-"}, {"/W:x /W:-"}},
        {{"/S:h/W:pw"}, {"/S:h/W:pw"}},  // not a switch: part of the server
        // A password in the server's address, also one holding what ends an address's host part.
        {{"/S:ftp://web:secret@h:21/"}, {"/S:ftp://web:xxxxxx@h:21/"}},
        {{"/S:ftp://web:se#cret@h", "/F:f"}, {"/S:ftp://web:xxxxxxx@h", "/F:f"}},
        {{"/S:web:se/cr?et@h:2121"}, {"/S:web:xxxxxxxx@h:2121"}},
        {{"/S:ftp://h/path@x"}, {"/S:ftp://h/path@x"}},  // no password: nothing to hide
    };
    for (Case& c : cases) {
        std::vector<char*> v = {args[0].data()};
        for (auto& a : c.args) v.push_back(a.data());
        hideSecretArguments(int(v.size()), v.data());
        EXPECT_EQ(c.args, c.hidden);
    }
}

}  // namespace
}  // namespace zv::uploader::test
