#pragma once
// Finding the installation root and the components folder when a store is
// created: the configured folders first, then the root's own Components
// folder, then the user, asked through the platform's message boxes and folder
// browser.

#include <filesystem>
#include <optional>
#include <string>

namespace zv::options {

// A folder that holds Site.xml, Translations\IDE\English.txt and CodeTemplates\.
bool isComponentsFolder(const std::string& folder);

struct Folders {
    std::string root;
    std::string components;
};

// libraryFile: the options library's own file. nullopt when no components
// folder is found or chosen; the failure is then logged.
std::optional<Folders> discoverFolders(const std::filesystem::path& libraryFile);

}  // namespace zv::options
