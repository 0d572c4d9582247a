#pragma once
// The stand-in code generator: plain pages, not a web application. A page's
// code file is its server code (one generated block per component and per
// server action) followed by its HTML, with client actions as blocks in a
// script before </body>. The common file holds a block per connection and per
// project action. Every value lands in a string literal of the language,
// escaped, so no project data can change what the generated code does.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generatedblock.h"

#include "platform/xml/node.h"

namespace zv::engine {

struct CodeLanguage {
    std::string name;  // "PHP"
    std::string caption;
    std::string comment;    // the line-comment token of generated blocks
    std::string extension;  // of generated files, without the dot
    std::string open;       // what starts server code in a page ("<?php")
    std::string close;      // what ends it ("?>")
};

// The language of that name: the components folder's CodeTemplates/<name>.xml
// (attributes name, caption, comment, extension) over the built-in table;
// unknown names get the PHP conventions under their own name.
CodeLanguage codeLanguage(const std::filesystem::path& componentsFolder, const std::string& name);
std::vector<std::string> builtInLanguages();

struct ConnectionInfo {
    std::string id;  // "C1", "C2", ...: the block identifier
    std::string name;
    std::vector<std::pair<std::string, std::string>> settings;  // without the password
};

// The SELECT statement of a data component ("" for none); its initialization block sets it as "sql".
using SelectStatement = std::function<std::string(const zv::xml::Node& component)>;

std::string generatePageCode(const zv::xml::Node& pageRoot, const std::string& pageName, const std::string& html,
                             const CodeLanguage& language, const SelectStatement& selectOf = {});
std::string generateCommonCode(const zv::xml::Node& projectRoot, const std::string& projectName,
                               const std::vector<ConnectionInfo>& connections, const CodeLanguage& language);

// Where the generator of language puts blocks in a page's code file.
CodeLayout codeLayout(const CodeLanguage& language);

// The name of the generated block of target's event: the one place a block's name is made.
std::string blockName(const std::string& target, const std::string& event);
// The name of the generated block of an action (for navigation); rootName: the name the generator gives root,
// the page's element (its file's stem) or the project's.
std::string actionBlockName(const zv::xml::Node& action, const zv::xml::Node& root, const std::string& rootName);

}  // namespace zv::engine
