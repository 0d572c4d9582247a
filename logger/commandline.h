#pragma once
// The logger program's command line: the first "-" or "/" starts a switch and
// the rest of the line, compared without case, names it.

namespace zv::logger {

enum class StartMode {
    Serve,      // no switch (or one the program does not know): run as the server
    Embedding,  // started by a client's activation
    RegServer,
    UnregServer,
    Setup,  // the options dialog alone, then exit
};

StartMode parseCommandLine(int argc, const char* const* argv);

}  // namespace zv::logger
