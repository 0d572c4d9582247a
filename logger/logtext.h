#pragma once
// The texts the logger writes: normalised message texts, log file lines, the
// log file's path and the texts of error codes.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"

namespace zv::logger {

// CR removed and LF made CR LF, so that a text of several lines keeps its
// breaks and the file has no lone CR. Other control characters (C0, DEL, C1)
// are written as "\xNN": a log that is read in a terminal must not carry its
// control sequences. Input is UTF-8; invalid sequences become U+FFFD.
std::string normaliseText(std::string_view utf8);
// The same for a client's UTF-16 text (lone surrogates become U+FFFD).
std::string normaliseBstr(const Bstr& text);

// "HH:MM:SS | module | text" and CR LF, the time on the 24-hour clock.
std::string formatLogLine(const std::tm& localTime, std::string_view module, std::string_view text);

// logger.log inside folder; a trailing "/" or "\" of the folder is not doubled.
std::filesystem::path logFilePath(std::string_view folder);

// The code's text from section "Logger" of the INI file (key: the code in
// decimal), at most 1023 characters; the code's digits when the file or key is missing.
std::string errorCodeText(const std::filesystem::path& iniFile, int code);

}  // namespace zv::logger
