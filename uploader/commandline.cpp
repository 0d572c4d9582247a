#include "commandline.h"

#include <charconv>
#include <optional>

#include "platform/text/text.h"

namespace uploader {

namespace {

// The host-name buffer of the URL parser holds 100 characters with its terminator.
constexpr size_t kMaxHostLength = 99;

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; nullopt for a broken escape.
std::optional<std::string> percentDecode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexDigit(s[i + 1]);
        int lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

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
    case '/': case '?': case '#': case '@': case ':': case '[': case ']': case '\\': case '%':
        return false;
    default:
        return true;
    }
}

// Host and port of a URL "scheme://[user[:password]@]host[:port][/path]"; nullopt
// when it does not parse. The user part is dropped: it never reaches the host.
std::optional<ServerAddress> parseUrl(std::string_view url)
{
    size_t sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    std::string_view scheme = url.substr(0, sep);
    if (!((scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z'))) return std::nullopt;
    for (char c : scheme)
        if (!isSchemeChar(c)) return std::nullopt;

    std::string_view rest = url.substr(sep + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view hostPart;
    std::string_view portPart;
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        hostPart = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            portPart = after.substr(1);
            hasPort = true;
        }
        std::string_view inner = hostPart.substr(1, hostPart.size() - 2);
        if (inner.empty()) return std::nullopt;
        for (char c : inner)
            if (!(hexDigit(c) >= 0 || c == ':' || c == '.')) return std::nullopt;
    } else {
        size_t colon = authority.find(':');
        hostPart = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portPart = authority.substr(colon + 1);
            hasPort = true;
        }
    }

    ServerAddress address;
    if (hostPart.size() > 0 && hostPart[0] == '[') {
        address.host = std::string(hostPart);
    } else {
        auto decoded = percentDecode(hostPart);
        if (!decoded) return std::nullopt;
        for (unsigned char c : *decoded)
            if (!hostCharAllowed(c)) return std::nullopt;
        address.host = std::move(*decoded);
    }
    if (address.host.empty() || address.host.size() > kMaxHostLength) return std::nullopt;

    address.port = 0;  // none given
    if (hasPort && !portPart.empty()) {
        address.port = parsePort(portPart);
        if (address.port == 0) return std::nullopt;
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

}  // namespace uploader
