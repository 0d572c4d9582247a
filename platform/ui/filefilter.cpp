#include "platform/ui/filefilter.h"

#include "platform/text/text.h"

namespace zv::ui {

std::vector<FileFilter> parseFileFilter(std::string_view filter)
{
    std::vector<FileFilter> out;
    std::vector<std::string> parts = text::split(filter, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = std::string(text::trim(parts[i]));
        for (const std::string& p : text::split(parts[i + 1], ';')) {
            std::string pattern(text::trim(p));
            if (pattern.empty()) continue;
            // On Windows "*.*" matches names without a dot too.
            f.patterns.push_back(pattern == "*.*" ? "*" : pattern);
        }
        if (!f.patterns.empty()) out.push_back(std::move(f));
    }
    return out;
}

std::string nameFilterOf(const FileFilter& filter)
{
    std::string patterns;
    for (const std::string& p : filter.patterns) {
        if (!patterns.empty()) patterns += ' ';
        patterns += p;
    }
    // The toolkit reads the patterns from the description's last parenthesised
    // group, so a group of patterns there ("All files (*.*)") is replaced by ours.
    std::string description = filter.description;
    if (!description.empty() && description.back() == ')') {
        size_t open = description.rfind('(');
        if (open != std::string::npos && description.find_first_of("*?", open) != std::string::npos)
            description = std::string(text::trim(description.substr(0, open)));
    }
    if (description.empty()) return patterns;
    return description + " (" + patterns + ")";
}

}  // namespace zv::ui
