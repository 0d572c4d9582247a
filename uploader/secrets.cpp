#include "secrets.h"

#include <cstdio>
#include <cstring>

#include <termios.h>
#include <unistd.h>

namespace uploader {

void wipe(std::string& s)
{
    explicit_bzero(s.data(), s.size());
    s.clear();
}

void hideSecretArguments(int argc, char** argv)
{
    bool inValue = false;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (std::strncmp(arg, "/W:", 3) == 0) {
            if (std::strcmp(arg + 3, "-") != 0) std::memset(arg + 3, 'x', std::strlen(arg + 3));
            inValue = true;
        } else if (arg[0] == '/') {
            inValue = false;  // the next switch ends the value
        } else if (inValue) {
            std::memset(arg, 'x', std::strlen(arg));
        }
    }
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

}  // namespace uploader
