#pragma once
// The uploader's command line: switches " /S:", " /P:", " /L:", " /W:", " /F:",
// " /D:", " /V:" and " /R:" in one string. A pure function, so that every rule
// is a row of a table test.

#include <string>
#include <string_view>

#include "uploadsettings.h"

namespace zv::uploader {

// The value of switch letter (matched with its case) in line, trimmed; empty when
// the switch is missing, has nothing after its colon, or a blank right after it.
std::string switchValue(std::string_view line, char letter);

// Host and port of a server value: "ftp://" is put in front unless the value
// holds it; a URL that parses gives its host and its port, else /P:, else 21. A
// value that does not parse is kept as the host.
struct ServerAddress {
    std::string host;
    int port = 21;
};
ServerAddress parseServer(std::string_view server, std::string_view portSwitch);

UploadSettings parseCommandLine(std::string_view line);

// The program's arguments as one line, the way the switches are written.
std::string joinArguments(int argc, char** argv);

}  // namespace zv::uploader
