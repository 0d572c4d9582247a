#include "secrets.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <termios.h>
#include <unistd.h>

#include "platform/text/text.h"

namespace zv::uploader {

void wipe(std::string& s)
{
    explicit_bzero(s.data(), s.size());
    s.clear();
}

void hideSecretArguments(int argc, char** argv)
{
    // The arguments are read as one line, whether the caller passed each switch
    // on its own or the whole line as one argument: every character of a /W:
    // value is found where the line was joined from and overwritten there.
    std::string line = " ";
    std::vector<char*> where = {nullptr};
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
            where.push_back(nullptr);
        }
        for (char* c = argv[i]; *c; ++c) {
            line += *c;
            where.push_back(c);
        }
    }
    auto hide = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (where[i] && line[i] != ' ') *where[i] = 'x';
    };
    auto valueEnd = [&](size_t start) {
        size_t end = line.find(" /", start);
        return end == std::string::npos ? line.size() : end;
    };
    for (size_t pos = line.find(" /W:"); pos != std::string::npos; pos = line.find(" /W:", pos + 1)) {
        const size_t start = pos + 4;
        const size_t end = valueEnd(start);
        if (zv::text::trim(std::string_view(line).substr(start, end - start)) == "-") continue;  // not a secret
        hide(start, end);
    }
    // A server address may carry a password of its own ("ftp://user:password@host");
    // it is never used, but it is as readable there as /W: would be.
    for (size_t pos = line.find(" /S:"); pos != std::string::npos; pos = line.find(" /S:", pos + 1)) {
        const size_t start = pos + 4;
        const size_t end = valueEnd(start);
        size_t authority = line.find("://", start);
        authority = authority < end ? authority + 3 : start;
        // The last "@" of the value ends the user part, whatever the password holds
        // ("/", "?" or "#" written as they are end no password).
        const size_t at = end > authority ? line.rfind('@', end - 1) : std::string::npos;
        if (at == std::string::npos || at < authority) continue;
        const size_t colon = line.find(':', authority);
        if (colon < at) hide(colon + 1, at);
    }
    wipe(line);
}

std::string readPasswordFromStdin()
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return line;
}

}  // namespace zv::uploader
