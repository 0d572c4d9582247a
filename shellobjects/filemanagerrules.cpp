/*
 * Turns the file manager's inputs into decisions that need no window. It maps errno values to
 * start-failure codes and to the texts that Run and the XML file calls report. It reads an XML
 * declaration's encoding name and tests it against the alias sets SaveXMLFile checks. It turns
 * help paths, parameter strings and paths into a RunPlan of program and arguments, and
 * NUL-separated ODBC attribute text into key/value pairs. planRun relies on splitParameters and a
 * private PATH search, and nothing here keeps state between calls.
 */
#include "filemanagerrules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/paths/errors.h"
#include "platform/paths/replace.h"
#include "platform/text/text.h"
#include "textfiles.h"

namespace zv::shellobjects {

// Run passes planRun's failure code here, or 11 when the process does not start; any code outside
// the listed ones yields an empty string.
std::string runErrorText(int code)
{
    switch (code) {
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied access to the specified file. ";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .exe file is invalid (non-Win32\u00AE .exe or error in .exe image).";
    case 26: return "A sharing violation occurred.";
    case 27: return "The file name association is incomplete or invalid.";
    case 28: return "The DDE transaction could not be completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31:
        return "There is no application associated with the given file name extension. This error will also be "
               "returned if you attempt to print a file that is not printable.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "";
    }
}

// Several errno values can share one code, e.g. both EACCES and EPERM give 5; any errno not listed
// gives 0, for which runErrorText has no text.
int runErrorCodeOf(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOEXEC: return 11;
    case ETXTBSY: return 26;
    default: return 0;
    }
}

// EACCES and EISDIR share one text, which is why the callers turn EINVAL into EISDIR before
// calling; any value not listed falls back to the system's own wording.
std::string openErrorText(int err)
{
    switch (err) {
    case ENOENT: return "File or path not found.";
    case EACCES:
    case EISDIR:
        return "Tried to open read-only file for writing, or file\u2019s sharing mode does not allow specified "
               "operations, or given path is directory.";
    case EEXIST: return "_O_CREAT and _O_EXCL flags specified, but filename already exists.";
    case EINVAL: return "Invalid oflag or pmode argument.";
    case EMFILE: return "No more file handles available (too many open files).";
    default: return zv::paths::systemErrorText(err);
    }
}

int writeTextFile(const std::string& path, std::string_view bytes, bool* partStays)
{
    return zv::paths::replaceFile(path, bytes, 0644, partStays);
}

// Only a text starting with "<?xml" (after an optional byte order mark) is searched, and only up
// to "?>", or to its end when there is none. An "encoding" counts only after a blank and before
// optional blanks, "=", optional blanks and a quote, so a name such as "myencoding" is skipped and
// the search goes on.
std::string declaredEncoding(std::u16string_view text)
{
    if (text.starts_with(u'\uFEFF')) text.remove_prefix(1);
    if (!text.starts_with(u"<?xml")) return "";
    const size_t end = text.find(u"?>");
    const std::u16string_view decl = text.substr(0, end);
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    for (size_t at = decl.find(u"encoding"); at != std::u16string_view::npos; at = decl.find(u"encoding", at + 1)) {
        // at is at least 5 here because decl starts with "<?xml", so looking one character back
        // stays inside decl.
        if (!blank(decl[at - 1])) continue;
        size_t i = at + 8;
        while (i < decl.size() && blank(decl[i])) ++i;
        if (i >= decl.size() || decl[i] != u'=') continue;
        ++i;
        while (i < decl.size() && blank(decl[i])) ++i;
        if (i >= decl.size() || (decl[i] != u'"' && decl[i] != u'\'')) continue;
        // The value ends at the same quote character that opened it; a value that is never closed
        // gives "" rather than a partial name.
        const size_t close = decl.find(decl[i], i + 1);
        if (close == std::u16string_view::npos) return "";
        std::string name;
        // A non-ASCII character becomes '?', so such a name matches no alias: encoding="UTF‑8"
        // written with a non-ASCII hyphen yields "UTF?8", which SaveXMLFile refuses.
        for (char16_t c : decl.substr(i + 1, close - i - 1)) name += c < 0x80 ? static_cast<char>(c) : '?';
        return name;
    }
    return "";
}

bool isWindows1252CodePageName(std::string_view name)
{
    for (const char* alias : {"windows-1252", "cp1252", "x-cp1252"})
        if (zv::text::equalsNoCase(name, alias)) return true;
    return false;
}

// The ISO-8859-1 aliases are checked case-insensitively, then the code page names; SaveXMLFile
// treats all of them as one byte per character and uses isWindows1252CodePageName to tell the two
// apart.
bool isWindows1252Name(std::string_view name)
{
    for (const char* alias : {"ISO-8859-1", "ISO_8859-1", "ISO8859-1", "ISO_8859-1:1987", "latin1", "l1", "iso-ir-100",
                              "IBM819", "CP819", "csISOLatin1"})
        if (zv::text::equalsNoCase(name, alias)) return true;
    return isWindows1252CodePageName(name);
}

bool isUtf8Name(std::string_view name)
{
    return zv::text::equalsNoCase(name, "UTF-8") || zv::text::equalsNoCase(name, "utf8");
}

// Only the exact sequence "%20" is decoded and other escapes stay as written, e.g. "a%20b%41"
// becomes "a b%41".
std::string helpPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path.substr(i, 3) == "%20") {
            out += ' ';
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

// Quotes toggle grouping and are dropped, and have records that an argument was begun, so ""
// yields an empty argument while runs of blanks yield none. E.g. a  "b c" "" gives a, b c and an
// empty string; an unclosed quote groups to the end.
std::vector<std::string> splitParameters(std::string_view parameters)
{
    std::vector<std::string> out;
    std::string current;
    bool inQuotes = false, have = false;
    for (char c : parameters) {
        if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (have) out.push_back(std::move(current));
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    if (have) out.push_back(std::move(current));
    return out;
}

namespace {

// An empty PATH entry is skipped rather than taken as the current folder, and an unset PATH gives
// no result; the first regular, executable match wins.
std::optional<std::string> findInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    for (const std::string& dir : zv::text::split(path, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace

// Cases are tried in order: an empty path fails with 2, a name without '/' is looked up in PATH, a
// missing file fails with 3 or 2, a folder fails with 2, and then the executable test decides.
RunPlan planRun(const std::string& path, const std::string& parameters, const std::string& opener)
{
    RunPlan plan;
    if (path.empty()) {
        plan.failure = 2;
        return plan;
    }
    std::string file = path;
    if (file.find('/') == std::string::npos) {
        if (std::optional<std::string> found = findInPath(file)) file = *found;
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // ENOTDIR means a part of the path is not a folder, reported as 3; every other stat
        // failure is reported as 2.
        plan.failure = errno == ENOTDIR ? 3 : 2;
        return plan;
    }
    if (S_ISDIR(st.st_mode)) {
        plan.failure = 2;
        return plan;
    }
    // Only an executable file receives the split parameters; for a document they are dropped and
    // the file is the opener's only argument.
    if (::access(file.c_str(), X_OK) == 0) {
        plan.program = file;
        plan.arguments = splitParameters(parameters);
        return plan;
    }
    // A document: its associated program opens it. A leading "-" would read as an option.
    std::optional<std::string> program;
    // An opener that contains '/' is used as it stands without checking that it exists, while a
    // bare name must be found in PATH.
    if (!opener.empty()) program = opener.find('/') == std::string::npos ? findInPath(opener) : opener;
    if (!program) {
        plan.failure = 31;
        return plan;
    }
    plan.program = *program;
    // A name found in PATH is already a full path, so only a relative path beginning with '-' gets
    // "./" and is not read as an option.
    plan.arguments = {file[0] == '-' ? "./" + file : file};
    return plan;
}

// Each NUL ends a pair, an empty pair stops parsing and a pair without '=' is skipped. Keys are
// trimmed and values kept exactly, so "DSN = x\0A=b\0\0C=d" gives DSN with " x" and A with "b",
// and C is never read.
std::vector<DsnAttribute> parseDsnAttributes(std::string_view attributes)
{
    std::vector<DsnAttribute> out;
    size_t start = 0;
    while (start < attributes.size()) {
        size_t end = attributes.find('\0', start);
        if (end == std::string_view::npos) end = attributes.size();
        const std::string_view pair = attributes.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) break;  // the double NUL ends the list
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        out.push_back({std::string(zv::text::trim(pair.substr(0, eq))), std::string(pair.substr(eq + 1))});
    }
    return out;
}

}  // namespace zv::shellobjects
