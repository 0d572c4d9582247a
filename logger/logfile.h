#pragma once
// Appending one line to the log file.

#include <filesystem>
#include <string_view>

namespace zv::logger {

// Opens the file for writing (created when missing, locked against other
// writers for the duration), appends data at its end and closes it. False when
// the file cannot be opened or locked, or the line cannot be written whole.
bool appendToLogFile(const std::filesystem::path& file, std::string_view data);

}  // namespace zv::logger
