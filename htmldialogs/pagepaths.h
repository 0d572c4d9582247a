#pragma once
// Where dialog pages live: the components folder, and the page file that a
// caller's path names. Callers write paths the Windows way (the components
// folder followed by "\Dialogs\..."), with any letter case inside the folder.

#include <string>

#include "platform/com/bstr.h"

namespace zv::htmldialogs {

// The components folder the options store names; the installation's own
// Components folder when there is no store. Empty when neither exists.
std::string componentsFolder();

enum class PageKind { Missing, File, NotAFile };

struct PageFile {
    PageKind kind = PageKind::Missing;
    std::string path;  // the file found (for File and NotAFile)
};

// The file a caller's path names. Inside the components folder names are
// matched without regard to case. Whether a page found outside the folder may
// use native objects is not decided here.
PageFile findPage(const Bstr& path, const std::string& components);

}  // namespace zv::htmldialogs
