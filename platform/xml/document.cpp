/*
 * Loads XML documents from files or UTF-8 text through libxml2, and wraps each parsed xmlDoc in a
 * Document whose DocumentState owns it. Input is refused as TooLarge before parsing, and a failed
 * parse fills a ParseError with one message chosen from the captured ones, plus its quoted source
 * line. Nodes made by the create and import methods are recorded as orphans so that those never
 * attached are freed with the state. Serialising, atomic saving and the namespace text used for
 * selections all read the same state.
 */
#include "platform/xml/document.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/xmlsave.h>

#include "platform/paths/errors.h"
#include "platform/paths/files.h"
#include "platform/text/utf.h"
#include "platform/xml/libxml_p.h"

namespace fs = std::filesystem;

namespace zv::xml {

using namespace detail;

namespace {

constexpr size_t kMaxSourceLine = 300;

// Invalid UTF-8 goes through UTF-16 and back so that messages built from it are always valid
// UTF-8.
std::string validUtf8(std::string_view s)
{
    if (zv::text::isValidUtf8(s)) return std::string(s);
    return zv::text::utf16ToUtf8(zv::text::utf8ToUtf16(s));
}

// The text of one line (1-based) of the input, for the error report.
std::string sourceLine(std::string_view bytes, int line)
{
    // libxml lines count from 1; zero or less means the position is unknown.
    if (line <= 0) return {};
    size_t pos = 0;
    for (int i = 1; i < line; ++i) {
        size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) return {};
        pos = nl + 1;
    }
    size_t end = bytes.find('\n', pos);
    std::string_view text = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // Drops the carriage return of a CRLF line ending.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::string valid = validUtf8(text);
    return std::string(zv::text::truncateUtf8(valid, kMaxSourceLine));
}

// Preference order: a fatal error when the text is not well-formed, then any error outside the
// namespace domain, then any error, then the first message even if only a warning; null only when
// nothing was captured.
const Message* pickError(const std::vector<Message>& messages, bool wellFormed)
{
    if (!wellFormed) {
        for (const Message& m : messages)
            if (m.level == XML_ERR_FATAL) return &m;
    }
    // Namespace complaints do not fail a load; do not let them hide the real cause.
    for (const Message& m : messages)
        if (m.level >= XML_ERR_ERROR && m.domain != XML_FROM_NAMESPACE) return &m;
    for (const Message& m : messages)
        if (m.level >= XML_ERR_ERROR) return &m;
    return messages.empty() ? nullptr : &messages.front();
}

std::string folderOf(const std::string& url)
{
    // Text parsed from a string has no URL, so no folder is given.
    if (url.empty()) return {};
    return fs::path(url).parent_path().string();
}

std::shared_ptr<Document> parseInput(std::string_view bytes, const std::string& url, bool fromText,
                                     const LoadOptions& options, ParseError* error)
{
    // The caller's ParseError, or a local one when none is given, is reset so that no field from
    // an earlier failure survives.
    ParseError local;
    ParseError& err = error ? *error : local;
    err = ParseError();
    err.url = url;
    // xmlCtxtReadMemory takes an int length, so anything beyond INT_MAX is refused even under a
    // larger maxBytes.
    if (bytes.size() > options.maxBytes || bytes.size() > size_t(INT_MAX)) {
        err.kind = ParseError::Kind::TooLarge;
        err.reason = "The document is larger than " + std::to_string(options.maxBytes) + " bytes.";
        return nullptr;
    }

    // Collects libxml's messages for as long as this function runs; pickError reads them after the
    // parse.
    ErrorCapture capture;
    LoadPolicy policy(options.validate ? folderOf(url) : std::string());

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        err.kind = ParseError::Kind::Syntax;
        err.code = XML_ERR_NO_MEMORY;
        err.reason = "Out of memory.";
        return nullptr;
    }
    // NONET forbids network fetches; BIG_LINES keeps line numbers above 65535 right for the error
    // report.
    int flags = XML_PARSE_NONET | XML_PARSE_BIG_LINES;
    if (!options.preserveWhitespace) flags |= XML_PARSE_NOBLANKS;
    // Validation loads the DTD, checks against it and fills in its default attributes.
    if (options.validate) flags |= XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID | XML_PARSE_DTDATTR;
    // Text handed over as a string is already decoded: a declared encoding does not apply.
    if (fromText) flags |= XML_PARSE_IGNORE_ENC;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()),
                                      url.empty() ? nullptr : url.c_str(), fromText ? "UTF-8" : nullptr, flags);
    // Both flags are read before the context is freed; a null doc never counts as well-formed.
    bool wellFormed = ctxt->wellFormed != 0 && doc;
    bool valid = ctxt->valid != 0;
    xmlFreeParserCtxt(ctxt);

    // With nothing to conform to, a document conforms.
    if (doc && options.validate && !valid && !doc->intSubset && !doc->extSubset) valid = true;

    // Only an accepted document is wrapped; one that parsed but failed validation is freed here
    // and reported below.
    if (doc && (!options.validate || valid)) return Access::adopt(doc, options.preserveWhitespace, url);
    if (doc) xmlFreeDoc(doc);

    const Message* m = pickError(capture.messages(), wellFormed);
    // Text that parsed but did not conform is a Validity error; anything else is Syntax.
    err.kind = wellFormed ? ParseError::Kind::Validity : ParseError::Kind::Syntax;
    // A missing message or a zero code becomes XML_ERR_INTERNAL_ERROR, so a failure never reports
    // code 0.
    err.code = m && m->code ? m->code : XML_ERR_INTERNAL_ERROR;
    err.reason = validUtf8(m && !m->text.empty() ? m->text : std::string("The document could not be parsed."));
    if (m) {
        err.line = m->line;
        err.column = m->column;
        // Quoted from the original bytes, so the line matches what the user wrote.
        err.srcText = sourceLine(bytes, m->line);
    }
    return nullptr;
}

// Only the four XML whitespace characters.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "xmlns:a='uri' xmlns:b=\"uri\"": nullopt when malformed.
std::optional<std::vector<std::pair<std::string, std::string>>> parseDeclarations(std::string_view s)
{
    // Example: "xmlns:a='u' xmlns='d'" yields the single pair ("a", "u"); the default declaration
    // is checked but not kept.
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    for (;;) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i == s.size()) return out;
        // Every declaration must start with xmlns; an empty or all-blank string yields an empty
        // list.
        if (s.substr(i, 5) != "xmlns") return std::nullopt;
        i += 5;
        std::string prefix;
        if (i < s.size() && s[i] == ':') {
            size_t start = ++i;
            while (i < s.size() && !isSpace(s[i]) && s[i] != '=') ++i;
            prefix = std::string(s.substr(start, i - start));
            std::string z = prefix;
            // An empty prefix, as in "xmlns:=..", or one that is not an NCName makes the whole
            // string malformed.
            if (prefix.empty() || xmlValidateNCName(xstr(z), 0) != 0) return std::nullopt;
        }
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i == s.size() || s[i] != '=') return std::nullopt;
        ++i;
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i == s.size() || (s[i] != '\'' && s[i] != '"')) return std::nullopt;
        char quote = s[i++];
        // The URI runs to the next matching quote; there is no escaping inside it.
        size_t end = s.find(quote, i);
        if (end == std::string_view::npos) return std::nullopt;
        std::string uri(s.substr(i, end - i));
        i = end + 1;
        // Declarations must be separated by whitespace: "xmlns:a='u'xmlns:b='v'" is rejected.
        if (i < s.size() && !isSpace(s[i])) return std::nullopt;
        // A default namespace means nothing to XPath 1.0; it is accepted and kept as text only.
        if (!prefix.empty()) out.emplace_back(std::move(prefix), std::move(uri));
    }
}

}  // namespace

// ---------------------------------------------------------------------------

namespace detail {

DocumentState::~DocumentState()
{
    // A created node that was later attached has a parent and is freed with the tree, so only
    // those still loose are freed here, before the document.
    for (xmlNodePtr n : orphans)
        if (!n->parent) xmlFreeNode(n);
    if (doc) xmlFreeDoc(doc);
}

// Returned as a shared_ptr because Node handles are made from shared_from_this.
std::shared_ptr<Document> Access::adopt(xmlDocPtr doc, bool preserveWhitespace, std::string url)
{
    auto state = std::make_unique<DocumentState>();
    state->doc = doc;
    state->preserveWhitespace = preserveWhitespace;
    state->url = std::move(url);
    return std::shared_ptr<Document>(new Document(std::move(state)));
}

// W3C DOM nodeType numbers; 0 for null and for libxml kinds without one, such as namespace
// declarations.
int domType(const xmlNode* n)
{
    if (!n) return 0;
    switch (n->type) {
    case XML_ELEMENT_NODE: return 1;
    case XML_ATTRIBUTE_NODE: return 2;
    case XML_TEXT_NODE: return 3;
    case XML_CDATA_SECTION_NODE: return 4;
    case XML_ENTITY_REF_NODE: return 5;
    case XML_ENTITY_NODE: return 6;
    case XML_PI_NODE: return 7;
    case XML_COMMENT_NODE: return 8;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return 9;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return 10;
    case XML_DOCUMENT_FRAG_NODE: return 11;
    case XML_NOTATION_NODE: return 12;
    default: return 0;
    }
}

std::string serialise(xmlNodePtr n, bool format)
{
    if (!n) return {};
    ErrorCapture capture;
    // A subtree that uses namespaces declared above it is copied first, so that
    // the copy carries the declarations it needs.
    xmlNodePtr copy = nullptr;
    // A copy is made only if some ancestor element declares namespaces; it is freed once written.
    if (n->type == XML_ELEMENT_NODE) {
        for (xmlNodePtr a = n->parent; a && a->type == XML_ELEMENT_NODE; a = a->parent) {
            if (a->nsDef) {
                copy = xmlDocCopyNode(n, n->doc, 1);
                break;
            }
        }
    }
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) {
        if (copy) xmlFreeNode(copy);
        return {};
    }
    // No XML declaration, and indentation only when asked for.
    int options = XML_SAVE_NO_DECL | XML_SAVE_AS_XML | (format ? XML_SAVE_FORMAT : 0);
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buffer, "UTF-8", options);
    if (ctx) {
        // A document node is saved whole, declaration rules as above.
        if (n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE)
            xmlSaveDoc(ctx, reinterpret_cast<xmlDocPtr>(n));
        else
            xmlSaveTree(ctx, copy ? copy : n);
        xmlSaveClose(ctx);
    }
    std::string out(cstr(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    if (copy) xmlFreeNode(copy);
    // An attribute is written with a leading space, as in ' a="1"'; it becomes 'a="1"'.
    if (n->type == XML_ATTRIBUTE_NODE && !out.empty() && out.front() == ' ') out.erase(0, 1);
    return out;
}

}  // namespace detail

// ---------------------------------------------------------------------------

Document::Document(std::unique_ptr<DocumentState> state) : d_(std::move(state)) {}

Document::~Document() = default;

std::shared_ptr<Document> Document::create()
{
    // libxml is set up before its first use here.
    ensureInitialised();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc) throw std::bad_alloc();
    return Access::adopt(doc, false, {});
}

std::shared_ptr<Document> Document::load(const fs::path& file, const LoadOptions& options, ParseError* error)
{
    ParseError local;
    ParseError& err = error ? *error : local;
    err = ParseError();
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    // Example: "a/../b.xml" becomes "<working folder>/b.xml"; if the absolute form fails, the
    // given path is only normalised.
    std::string url = (ec ? file : absolute).lexically_normal().string();
    err.url = url;

    auto ioFailure = [&](int code) {
        err.kind = ParseError::Kind::Io;
        err.code = code;
        err.reason = "The file \"" + validUtf8(url) + "\" cannot be read: " + zv::paths::systemErrorWords(code) + ".";
        return nullptr;
    };
    // Non-blocking, so that a pipe nobody writes to is refused instead of waited on.
    int fd = ::open(url.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Each error path below closes fd before returning.
    if (fd < 0) return ioFailure(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int code = errno;
        ::close(fd);
        return ioFailure(code);
    }
    // Opening a directory read-only succeeds, so it is caught by its mode.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ioFailure(EISDIR);
    }
    // FIFOs, devices and sockets are refused after opening.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        err.kind = ParseError::Kind::Io;
        err.code = EINVAL;
        err.reason = "The file \"" + validUtf8(url) + "\" cannot be read: it is not a regular file.";
        return nullptr;
    }
    std::string bytes;
    // Checked against the reported size first and again while reading, since the file may hold
    // more than fstat said.
    bool tooLarge = uint64_t(st.st_size) > options.maxBytes;
    if (!tooLarge) {
        bytes.reserve(size_t(st.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                // A read interrupted by a signal is retried.
                if (errno == EINTR) continue;
                int code = errno;
                ::close(fd);
                return ioFailure(code);
            }
            if (n == 0) break;
            bytes.append(buffer, size_t(n));
            if (bytes.size() > options.maxBytes) {
                tooLarge = true;
                break;
            }
        }
    }
    ::close(fd);
    if (tooLarge) {
        err.kind = ParseError::Kind::TooLarge;
        err.reason = "The document is larger than " + std::to_string(options.maxBytes) + " bytes.";
        return nullptr;
    }
    // The bytes are raw file content, so a declared encoding applies.
    return parseInput(bytes, url, false, options, &err);
}

std::shared_ptr<Document> Document::parse(std::string_view utf8, const LoadOptions& options, ParseError* error)
{
    // Text has no URL, and any encoding it declares is ignored.
    return parseInput(utf8, std::string(), true, options, error);
}

Node Document::node() { return Access::node(shared_from_this(), reinterpret_cast<xmlNodePtr>(d_->doc)); }

Node Document::documentElement() { return Access::node(shared_from_this(), xmlDocGetRootElement(d_->doc)); }

const std::string& Document::url() const { return d_->url; }

bool Document::preservesWhitespace() const { return d_->preserveWhitespace; }

_xmlDoc* Document::raw() const { return d_->doc; }

Node Document::createElement(std::string_view qualifiedName)
{
    std::string name(qualifiedName);
    // The NUL check comes first because the name is passed on as a C string; "p:x" passes with no
    // namespace bound to it.
    if (name.empty() || name.find('\0') != std::string::npos || xmlValidateQName(xstr(name), 0) != 0)
        throw Error(Error::Kind::Argument, "\"" + validUtf8(name) + "\" is not a valid element name.");
    xmlNodePtr n = xmlNewDocNode(d_->doc, nullptr, xstr(name), nullptr);
    if (!n) throw std::bad_alloc();
    // Kept as an orphan until attached; freed with the state otherwise.
    d_->orphans.insert(n);
    return Access::node(shared_from_this(), n);
}

Node Document::createTextNode(std::string_view text)
{
    xmlNodePtr n = xmlNewDocTextLen(d_->doc, reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
    if (!n) throw std::bad_alloc();
    d_->orphans.insert(n);
    return Access::node(shared_from_this(), n);
}

Node Document::createCDataSection(std::string_view data)
{
    xmlNodePtr n = xmlNewCDataBlock(d_->doc, reinterpret_cast<const xmlChar*>(data.data()), int(data.size()));
    if (!n) throw std::bad_alloc();
    d_->orphans.insert(n);
    return Access::node(shared_from_this(), n);
}

Node Document::createComment(std::string_view text)
{
    // XML forbids "--" inside a comment, and a final "-" would form "--->" at its end.
    if (text.find("--") != std::string_view::npos || (!text.empty() && text.back() == '-'))
        throw Error(Error::Kind::Argument, "A comment cannot contain \"--\" or end with \"-\".");
    // A NUL-terminated copy, as xmlNewDocComment takes a C string.
    std::string z = zstr(text);
    xmlNodePtr n = xmlNewDocComment(d_->doc, xstr(z));
    if (!n) throw std::bad_alloc();
    d_->orphans.insert(n);
    return Access::node(shared_from_this(), n);
}

Node Document::importNode(const Node& node, bool deep)
{
    xmlNodePtr n = node.raw();
    if (!n) return {};
    // Documents, DTDs and kinds without a DOM type cannot be imported.
    if (domType(n) == 0 || n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE || n->type == XML_DTD_NODE)
        throw Error(Error::Kind::Hierarchy, "This kind of node cannot be copied into a document.");
    ErrorCapture capture;
    // Mode 1 copies children too; mode 2 copies attributes and namespaces only.
    xmlNodePtr copy = xmlDocCopyNode(n, d_->doc, deep ? 1 : 2);
    if (!copy) throw std::bad_alloc();
    d_->orphans.insert(copy);
    return Access::node(shared_from_this(), copy);
}

std::string Document::toString() const
{
    ErrorCapture capture;
    xmlChar* out = nullptr;
    int size = 0;
    // Indented only when blanks were dropped at load, so preserved whitespace is written as it
    // was.
    xmlDocDumpFormatMemoryEnc(d_->doc, &out, &size, "UTF-8", d_->preserveWhitespace ? 0 : 1);
    std::string s = out ? std::string(cstr(out), size_t(size)) : std::string();
    xmlFree(out);
    return s;
}

void Document::save(const fs::path& file) const
{
    std::string content = toString();
    // Empty output is treated as a failure, not written out as an empty file.
    if (content.empty()) throw Error(Error::Kind::Io, "The document could not be serialised.");
    // A non-zero result is an errno-style code, put into words for the message.
    int err = zv::paths::writeFileAtomically(file.string(), content, 0666);
    if (err != 0)
        throw Error(Error::Kind::Io, "The file \"" + validUtf8(file.string()) +
                                         "\" cannot be written: " + zv::paths::systemErrorWords(err) + ".");
}

bool Document::setSelectionNamespaces(std::string_view declarations)
{
    auto parsed = parseDeclarations(declarations);
    // Malformed text leaves the earlier declarations in place.
    if (!parsed) return false;
    d_->selectionText = std::string(declarations);
    d_->selectionNs = std::move(*parsed);
    return true;
}

// Answers the text as given, including any default declaration that the parsed list leaves out.
std::string Document::selectionNamespaces() const { return d_->selectionText; }

}  // namespace zv::xml
