#pragma once
// The help of the program: an HTML file beside the program, named after it.

#include <string>

#include "shell/commands/ports.h"

namespace zv::shell {

// The help file of the program at programPath: the same path with ".html" as its extension.
std::string helpFileFor(const std::string& programPath);
// Opens the help of the program at programPath; false when the file is missing or could not be opened.
bool openHelp(IUrlOpener& opener, const std::string& programPath);

}  // namespace zv::shell
