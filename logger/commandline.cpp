#include "commandline.h"

#include <string>

#include "platform/text/text.h"

namespace zv::logger {

StartMode parseCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    size_t start = line.find_first_of("-/");
    if (start == std::string::npos) return StartMode::Serve;
    std::string_view rest = text::trim(std::string_view(line).substr(start + 1));
    if (text::equalsNoCase(rest, "RegServer")) return StartMode::RegServer;
    if (text::equalsNoCase(rest, "UnregServer")) return StartMode::UnregServer;
    if (text::equalsNoCase(rest, "Setup")) return StartMode::Setup;
    if (text::equalsNoCase(rest, "Embedding")) return StartMode::Embedding;
    return StartMode::Serve;
}

}  // namespace zv::logger
