#pragma once
// File dialog filters written the Windows way: pairs of description and
// patterns separated by "|" ("Text (*.txt)|*.txt;*.text|All files (*.*)|*.*|").

#include <string>
#include <string_view>
#include <vector>

namespace zv::ui {

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;  // "*.txt"; "*.*" becomes "*" (names need no dot here)
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// Pairs without patterns are dropped; a trailing "|" and blanks around patterns are ignored.
std::vector<FileFilter> parseFileFilter(std::string_view filter);

// The toolkit's form of one filter: "Text (*.txt *.text)". A description that
// already ends with its own pattern list in parentheses is kept as it stands.
std::string nameFilterOf(const FileFilter& filter);

}  // namespace zv::ui
