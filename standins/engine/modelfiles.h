#pragma once
// Reading and checking the project file (.zvs) and the page files (.zvp).
// Every check says what is wrong in one sentence; nothing here writes a file.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/xml/document.h"

namespace zv::engine {

namespace fs = std::filesystem;

inline constexpr int kFormatVersion = 1;
inline constexpr size_t kMaxModelFileBytes = size_t(32) << 20;

// Parses a model file; null with *error saying why (missing, unreadable, not well-formed).
std::shared_ptr<zv::xml::Document> readModelFile(const fs::path& file, std::string* error);
std::shared_ptr<zv::xml::Document> parseModelText(const std::string& text, std::string* error);

// Checks a page document: structure, attributes, identifiers. Fixes nextId
// when it is not above every identifier in use.
bool checkPage(const zv::xml::Node& root, std::string* error);

struct ProjectCheck {
    std::vector<std::string> pages;  // relative paths with "/" separators, in file order
};
// Checks a project document; the page paths must stay inside folder.
bool checkProject(const zv::xml::Node& root, const fs::path& folder, ProjectCheck* out, std::string* error);

// The document of a page with nothing but HTML.
std::shared_ptr<zv::xml::Document> newPageDocument(const std::string& html);

}  // namespace zv::engine
