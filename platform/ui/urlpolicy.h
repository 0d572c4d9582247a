#pragma once
// Which addresses a program hands to the user's browser. Addresses come from
// project data and from servers, so only web pages and local HTML files are
// opened, and always as a URL with its scheme, never as a command.

#include <optional>
#include <string>

namespace zv::ui {

// An http or https address with a host; the URL to open, or nullopt.
std::optional<std::string> webAddress(const std::string& address);
// A web address as above, or a local HTML file (a file: URL or an absolute
// path of an existing regular file ending in .html or .htm); the URL to open.
std::optional<std::string> pageAddress(const std::string& address);

}  // namespace zv::ui
