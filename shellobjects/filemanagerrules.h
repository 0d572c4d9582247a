#pragma once
// The file manager's rules that need no window: error texts, help paths,
// program lookup and data source attributes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::shellobjects {

// The description of a program start failure (an SE_ERR_ code); "" for a code without one.
std::string runErrorText(int code);
// The start failure code an errno value stands for (0: none of the table's).
int runErrorCodeOf(int err);
// The description of a failure to open a file for LoadXMLFile and SaveXMLFile.
std::string openErrorText(int err);
// Writes a whole text file for SaveXMLFile; 0 or an errno value. A read-only
// file (the caller may not write it, or its mode lets nobody write) is refused
// with EACCES, a folder with EISDIR and anything else that is not a regular
// file (a pipe, a device) with EINVAL, without waiting on it. A regular file
// of the caller's own in a folder the caller may write is replaced through a
// temporary file, so that a failed write leaves it as it was; any other file
// is written in place. A link that names no file yet makes that file (the link stays).
// partStays tells whether part of a write in place that failed stays, as another program wrote
// to the file after it.
int writeTextFile(const std::string& path, std::string_view bytes, bool* partStays = nullptr);

// The encoding an XML text's declaration names ("" without one).
std::string declaredEncoding(std::u16string_view text);
// Whether an encoding name is one of those whose bytes are read as Windows-1252
// (ISO-8859-1 and its aliases, Windows-1252).
bool isWindows1252Name(std::string_view name);
// Whether it names the Windows-1252 code page itself (not ISO-8859-1, which lacks its
// characters at 0x80-0x9F).
bool isWindows1252CodePageName(std::string_view name);
// Whether an encoding name names UTF-8.
bool isUtf8Name(std::string_view name);
// A help path as pages write it: every "%20" is a blank.
std::string helpPath(std::string_view path);

// What Run starts: a program with its arguments (never a shell command line).
struct RunPlan {
    std::string program;
    std::vector<std::string> arguments;
    int failure = 0;  // a start failure code; the plan is empty then
};
// A path naming an executable file runs it with the parameters split as a
// command line is (quotes group, nothing is expanded); any other existing file
// opens with its associated program; a name without a folder is looked up in
// PATH. opener is the program that opens documents (31 when there is none).
RunPlan planRun(const std::string& path, const std::string& parameters, const std::string& opener);
// The parameters split into arguments: blanks separate, double quotes group.
std::vector<std::string> splitParameters(std::string_view parameters);

// ODBC installer attributes: "key=value" pairs each ended by a NUL.
struct DsnAttribute {
    std::string key;
    std::string value;
};
std::vector<DsnAttribute> parseDsnAttributes(std::string_view attributes);

}  // namespace zv::shellobjects
