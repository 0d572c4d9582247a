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
    for (size_t pos = line.find(" /W:"); pos != std::string::npos; pos = line.find(" /W:", pos + 1)) {
        const size_t start = pos + 4;
        size_t end = line.find(" /", start);
        if (end == std::string::npos) end = line.size();
        if (zv::text::trim(std::string_view(line).substr(start, end - start)) == "-") continue;  // not a secret
        for (size_t i = start; i < end; ++i)
            if (where[i] && line[i] != ' ') *where[i] = 'x';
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
