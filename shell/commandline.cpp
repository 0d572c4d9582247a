/*
 * Turns the program's arguments into the path of the project to open at startup.
 */
#include "commandline.h"

#include "platform/text/text.h"

namespace zv::shell {

std::string startupProjectPath(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& a : arguments) {
        if (!line.empty()) line += ' ';
        line += a;
    }
    std::string_view text = zv::text::trim(line);
    // Both ends must be quotes, and the text inside is trimmed again.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = zv::text::trim(text.substr(1, text.size() - 2));
    return std::string(text);
}

}  // namespace zv::shell
