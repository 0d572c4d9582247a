#pragma once
// The project named on the command line.

#include <string>
#include <vector>

namespace zv::shell {

// The text after the program name (the arguments joined by blanks), trimmed,
// without one pair of quotes around it: a quoted path names the file inside the
// quotes. Empty when no project is named.
std::string startupProjectPath(const std::vector<std::string>& arguments);

}  // namespace zv::shell
