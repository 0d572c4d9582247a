#pragma once
// Keeping the FTP password out of sight: off the process's visible command
// line, read from standard input without echo for "/W:-", wiped after use.

#include <string>

namespace zv::uploader {

// Overwrites the value of /W: and the password of a /S: address
// ("ftp://user:password@host") in the program's arguments (what other local
// users see of the process), including the words of a value with blanks.
void hideSecretArguments(int argc, char** argv);

// One line from standard input, without its line end. On a terminal the prompt
// goes to standard error and the typed characters are not echoed.
std::string readPasswordFromStdin();

void wipe(std::string& s);

}  // namespace zv::uploader
