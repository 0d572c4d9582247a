// libxml2 and libxslt set-up: reports go to the capture of the calling thread
// (never to standard error), and every external resource goes through our loader.

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/paths/paths.h"
#include "platform/xml/libxml_p.h"

namespace fs = std::filesystem;

namespace zv::xml::detail {

namespace {

// Per thread, the innermost live capture and policy. Each object saves the previous pointer in
// outer_, so objects must end innermost first.
thread_local ErrorCapture* tCapture = nullptr;
thread_local LoadPolicy* tPolicy = nullptr;

// Past 100 messages, add only counts the rest in dropped_.
constexpr size_t kMaxMessages = 100;

// One line of text: libxml2 ends reports with a newline and puts details on more lines.
std::string trimmed(std::string s)
{
    // Inner line breaks become spaces before the end is cut, e.g. "bad\n  detail\n" gives "bad
    // detail".
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    size_t start = s.find_first_not_of(" \t\r\n");
    return start == std::string::npos ? std::string() : s.substr(start);
}

std::string formatted(const char* format, va_list args)
{
    char buffer[1024];
    // vsnprintf answers the full length even when cut, hence the min: longer texts keep their
    // first 1023 bytes.
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // An encoding failure gives empty text, which both callers drop.
    if (n < 0) return {};
    return std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// libxslt's reports outside a transform context go through one process-wide
// function; it hands them to the capture of the thread that made them.
void xsltReport(void*, const char* format, ...)
{
    // Reports from a thread with no capture are discarded.
    ErrorCapture* c = tCapture;
    if (!c) return;
    va_list args;
    va_start(args, format);
    std::string text = trimmed(formatted(format, args));
    va_end(args);
    if (!text.empty()) c->add({0, 0, XML_ERR_ERROR, 0, 0, std::move(text)});
}

// libxslt's debug output is dropped entirely.
void silent(void*, const char*, ...) {}

std::string unescapeUri(std::string_view s)
{
    std::string z(s);
    // Decodes %XX escapes into a buffer owned by libxml2, freed here; a failure reads as empty,
    // which the policy refuses.
    char* raw = xmlURIUnescapeString(z.c_str(), 0, nullptr);
    if (!raw) return {};
    std::string out(raw);
    xmlFree(raw);
    return out;
}

xmlParserInputPtr entityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    (void)id;
    // With no policy on this thread, every load is refused.
    std::string file = tPolicy ? tPolicy->allowedFile(url, ctxt) : std::string();
    if (file.empty()) {
        if (tCapture) {
            bool at = ctxt && ctxt->input;
            // A refusal is recorded as an IO error at the parser's current line and column when it
            // has an input.
            tCapture->add({XML_FROM_IO, XML_IO_LOAD_ERROR, XML_ERR_ERROR, at ? ctxt->input->line : 0,
                           at ? ctxt->input->col : 0,
                           std::string("The external resource \"") + (url ? url : "") + "\" was not read."});
        }
        return nullptr;
    }
    // Read whole, so that a pipe or device named like a DTD is refused instead of waited on.
    std::string bytes;
    if (int err = zv::paths::readWholeFile(file, bytes); err != 0) {
        if (tCapture) {
            bool at = ctxt && ctxt->input;
            tCapture->add({XML_FROM_IO, XML_IO_LOAD_ERROR, XML_ERR_ERROR, at ? ctxt->input->line : 0,
                           at ? ctxt->input->col : 0,
                           std::string("The external resource \"") + file + "\" cannot be read: " +
                               (err == EINVAL ? "it is not a regular file" : zv::paths::systemErrorWords(err)) + "."});
        }
        return nullptr;
    }
    // The memory buffer takes an int length, so larger files are refused.
    if (bytes.size() > size_t(INT_MAX)) return nullptr;
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buffer) return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
    // The stream did not take the buffer, so it is freed here.
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    // Names the resolved file, so reports made while reading it point at that file.
    input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(file.c_str())));
    return input;
}

}  // namespace

void ensureInitialised()
{
    static std::once_flag once;
    // Runs once per process even when first reached from several threads at once. The loader and
    // libxslt's functions set here are process-wide; libxml2's report functions are set by each
    // ErrorCapture.
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        xmlSetExternalEntityLoader(entityLoader);
        xsltSetGenericErrorFunc(nullptr, xsltReport);
        xsltSetGenericDebugFunc(nullptr, silent);
    });
}

// ---------------------------------------------------------------------------

ErrorCapture::ErrorCapture()
{
    ensureInitialised();
    outer_ = tCapture;
    // Saves the handlers in place, possibly an outer capture's, so the destructor can restore
    // them.
    oldStructured_ = xmlStructuredError;
    oldStructuredCtx_ = xmlStructuredErrorContext;
    oldGeneric_ = xmlGenericError;
    oldGenericCtx_ = xmlGenericErrorContext;
    tCapture = this;
    xmlSetStructuredErrorFunc(this, &ErrorCapture::structured);
    xmlSetGenericErrorFunc(this, &ErrorCapture::generic);
}

ErrorCapture::~ErrorCapture()
{
    // Restores in reverse order of the constructor and pops to the outer capture.
    xmlSetGenericErrorFunc(oldGenericCtx_, oldGeneric_);
    xmlSetStructuredErrorFunc(oldStructuredCtx_, oldStructured_);
    tCapture = outer_;
}

ErrorCapture* ErrorCapture::current() { return tCapture; }

void ErrorCapture::add(Message m)
{
    // Once full, later reports are counted, not stored.
    if (messages_.size() >= kMaxMessages) {
        ++dropped_;
        return;
    }
    messages_.push_back(std::move(m));
}

std::string ErrorCapture::firstErrorText(std::string_view fallback) const
{
    // Errors and fatal errors win over warnings; a warning's text is used only when no error has
    // any text.
    for (const Message& m : messages_)
        if (m.level >= XML_ERR_ERROR && !m.text.empty()) return m.text;
    for (const Message& m : messages_)
        if (!m.text.empty()) return m.text;
    return std::string(fallback);
}

void ErrorCapture::structured(void*, xmlErrorPtr e)
{
    // ctx is ignored; the thread's innermost capture gets the report.
    ErrorCapture* c = tCapture;
    if (!c || !e) return;
    Message m;
    m.domain = e->domain;
    m.code = e->code;
    m.level = e->level;
    m.line = e->line;
    m.column = e->int2;
    m.text = trimmed(e->message ? e->message : "");
    // XPath reports name the expression and the place apart from the message.
    if (e->domain == XML_FROM_XPATH && e->str1)
        m.text += " in \"" + std::string(e->str1) + "\" at character " + std::to_string(e->int1 + 1);
    c->add(std::move(m));
}

void ErrorCapture::generic(void*, const char* format, ...)
{
    ErrorCapture* c = tCapture;
    if (!c || !format) return;
    va_list args;
    va_start(args, format);
    std::string text = trimmed(formatted(format, args));
    va_end(args);
    // Unstructured reports carry no domain or position and count as errors.
    if (!text.empty()) c->add({0, 0, XML_ERR_ERROR, 0, 0, std::move(text)});
}

// ---------------------------------------------------------------------------

LoadPolicy::LoadPolicy(std::string dtdFolder) : outer_(tPolicy)
{
    ensureInitialised();
    if (!dtdFolder.empty()) {
        std::error_code ec;
        // On failure folder_ stays empty, and the policy allows nothing.
        fs::path canonical = fs::weakly_canonical(fs::path(dtdFolder), ec);
        if (!ec) folder_ = canonical.string();
    }
    tPolicy = this;
}

LoadPolicy::~LoadPolicy() { tPolicy = outer_; }

LoadPolicy* LoadPolicy::current() { return tPolicy; }

std::string LoadPolicy::allowedFile(const char* url, xmlParserCtxtPtr ctxt) const
{
    // Only a validating parse reads anything, and then only what its DTD is
    // made of: never a general entity of the content.
    if (folder_.empty() || !url || !ctxt || ctxt->inSubset == 0) return {};
    std::string_view u(url);
    if (u.starts_with("file://")) {
        u.remove_prefix(7);
        if (u.starts_with("localhost/")) u.remove_prefix(9);
    } else if (u.find("://") != std::string_view::npos) {
        return {};
    }
    std::string file = unescapeUri(u);
    // An escaped NUL would cut the path short, so it is refused.
    if (file.empty() || file.find('\0') != std::string::npos) return {};
    fs::path p(file);
    if (!p.is_absolute()) return {};
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(p, ec);
    // The file must sit directly in the folder: "/dtds/sub/a.dtd" has parent "/dtds/sub", not
    // "/dtds", and is refused.
    if (ec || canonical.parent_path().string() != folder_) return {};
    if (!fs::exists(canonical, ec)) {
        // Definitions written elsewhere may name their DTD in another case.
        auto found = zv::paths::resolveInside(folder_, canonical.filename().string());
        if (!found) return {};
        canonical = *found;
    }
    // Only regular files pass, so a directory or device with a DTD-like name is refused.
    if (!fs::is_regular_file(canonical, ec)) return {};
    return canonical.string();
}

}  // namespace zv::xml::detail
