#include "commandline.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <optional>

#include "platform/text/text.h"

namespace zv::uploader {

namespace {

// The host-name buffer of the URL parser holds 100 characters with its terminator.
constexpr size_t kMaxHostLength = 99;

// A port number 1..65535 written in decimal digits only; 0 when it is not one.
int parsePort(std::string_view s)
{
    if (s.empty() || s.size() > 5) return 0;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < 1 || value > 65535) return 0;
    return value;
}

bool hostCharAllowed(unsigned char c)
{
    if (c < 0x21 || c == 0x7F) return false;
    switch (c) {
    case '/':
    case '?':
    case '#':
    case '@':
    case ':':
    case '[':
    case ']':
    case '\\':
    case '%': return false;
    default: return true;
    }
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// One part of a parsed URL; nullopt with the part's error code when it has none.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part, unsigned flags, CURLUcode* code)
{
    char* raw = nullptr;
    *code = curl_url_get(url, part, &raw, flags);
    CurlText text(raw);
    if (*code != CURLUE_OK || !text) return std::nullopt;
    return std::string(text.get());
}

// Host and port of a URL "scheme://[user[:password]@]host[:port][/path]", as
// libcurl reads it; nullopt when it does not parse. The user part is dropped:
// it never reaches the host.
std::optional<ServerAddress> parseUrl(const std::string& text)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    CURLUcode code = CURLUE_OK;
    std::optional<std::string> host = urlPart(url.get(), CURLUPART_HOST, CURLU_URLDECODE, &code);
    if (!host || host->empty() || host->size() > kMaxHostLength) return std::nullopt;
    // An address in brackets stays as written; a name may hold no character
    // that would change what the server value means.
    if (host->front() != '[') {
        for (unsigned char c : *host)
            if (!hostCharAllowed(c)) return std::nullopt;
    }
    ServerAddress address;
    address.host = std::move(*host);
    address.port = 0;  // none given
    std::optional<std::string> port = urlPart(url.get(), CURLUPART_PORT, 0, &code);
    if (port) {
        address.port = parsePort(*port);
        if (address.port == 0) return std::nullopt;
    } else if (code != CURLUE_NO_PORT) {
        return std::nullopt;
    }
    return address;
}

}  // namespace

std::string switchValue(std::string_view line, char letter)
{
    std::string padded;
    padded.reserve(line.size() + 1);
    padded += ' ';
    padded += line;
    const char key[] = {' ', '/', letter, ':', '\0'};
    size_t pos = padded.find(key);
    if (pos == std::string::npos) return {};
    size_t start = pos + 4;
    if (start >= padded.size() || padded[start] == ' ') return {};
    size_t end = padded.find(" /", start);
    std::string_view value = std::string_view(padded).substr(start, end == std::string::npos ? end : end - start);
    return std::string(zv::text::trim(value));
}

ServerAddress parseServer(std::string_view server, std::string_view portSwitch)
{
    // Without a port of its own the server uses /P:, as a user writing both would expect.
    int fallbackPort = parsePort(zv::text::trim(portSwitch));
    if (fallbackPort == 0) fallbackPort = 21;

    std::string url(server);
    if (url.find("ftp://") == std::string::npos) url.insert(0, "ftp://");
    if (auto parsed = parseUrl(url)) {
        if (parsed->port == 0) parsed->port = fallbackPort;
        return *parsed;
    }
    return ServerAddress{std::string(server), fallbackPort};
}

UploadSettings parseCommandLine(std::string_view line)
{
    UploadSettings s;
    std::string server = switchValue(line, 'S');
    if (!server.empty()) {
        ServerAddress address = parseServer(server, switchValue(line, 'P'));
        s.host = std::move(address.host);
        s.port = address.port;
    } else {
        int port = parsePort(switchValue(line, 'P'));
        if (port != 0) s.port = port;
    }
    if (std::string v = switchValue(line, 'L'); !v.empty()) s.user = std::move(v);
    if (std::string v = switchValue(line, 'W'); !v.empty()) {
        if (v == "-")
            s.passwordFromStdin = true;
        else
            s.password = std::move(v);
    }
    if (std::string v = switchValue(line, 'F'); !v.empty()) s.remoteFolder = std::move(v);
    if (std::string v = switchValue(line, 'D'); !v.empty()) {
        if (v.back() != '/') v += '/';
        s.localFolder = std::move(v);
    }
    if (std::string v = switchValue(line, 'V'); !v.empty()) s.passive = zv::text::equalsNoCase(v, "yes");
    if (std::string v = switchValue(line, 'R'); !v.empty()) s.removeLocalFolder = zv::text::equalsNoCase(v, "yes");
    return s;
}

std::string joinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace zv::uploader
