#pragma once
// Document: one XML document, always shared-owned (its nodes keep it alive).
//
// Loading never touches the network and never expands external entities. With
// validation asked for, the document's DTD (and parameter entities of it) is
// read from the document's own folder only, and a document that does not
// conform fails to load; a document without a DOCTYPE has nothing to conform to.
// Whitespace-only text between elements is dropped unless preserveWhitespace.
//
// A document may be read from several threads at once; while anyone changes it,
// one thread at a time uses it. Parser reports never reach standard error.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/node.h"

struct _xmlDoc;

namespace zv::xml {

namespace detail {
struct DocumentState;
}

struct LoadOptions {
    bool validate = false;
    bool preserveWhitespace = false;
    // Larger input is refused before parsing.
    size_t maxBytes = size_t(256) << 20;
};

struct ParseError {
    enum class Kind {
        None,      // loaded
        Io,        // the file could not be read (code: errno)
        TooLarge,  // more than LoadOptions::maxBytes
        Syntax,    // not well-formed (code: libxml2's error number)
        Validity,  // well-formed but does not conform to its DTD (code: libxml2's error number)
    };
    Kind kind = Kind::None;
    int code = 0;
    int line = 0;         // 1-based; 0 when unknown
    int column = 0;       // 1-based; 0 when unknown
    std::string reason;   // the parser's own wording, one line
    std::string srcText;  // the source line the error is on (at most a few hundred bytes)
    std::string url;      // the file; empty for text

    bool failed() const { return kind != Kind::None; }
};

class Document : public std::enable_shared_from_this<Document> {
public:
    // An empty document (no document element yet).
    static std::shared_ptr<Document> create();
    // Null on failure, with *error (when given) saying why; *error is reset on success.
    static std::shared_ptr<Document> load(const std::filesystem::path& file, const LoadOptions& options = {},
                                          ParseError* error = nullptr);
    static std::shared_ptr<Document> parse(std::string_view utf8, const LoadOptions& options = {},
                                           ParseError* error = nullptr);

    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The document node (type Document) and its root element (null when none).
    Node node();
    Node documentElement();
    // The file it was loaded from; empty for parsed text and new documents.
    const std::string& url() const;
    bool preservesWhitespace() const;

    // New nodes of this document, not yet in the tree. Throws Error(Argument)
    // for a name that is not an XML name.
    Node createElement(std::string_view qualifiedName);
    Node createTextNode(std::string_view text);
    Node createCDataSection(std::string_view data);
    Node createComment(std::string_view text);
    // A copy of a node of any document, owned by this one and not yet in the tree.
    Node importNode(const Node& node, bool deep);

    // The whole document as UTF-8 with an XML declaration; indented unless
    // whitespace is preserved.
    std::string toString() const;
    // Writes toString() to a temporary file beside file, fsyncs it and renames it
    // over file: a crash leaves the old or the new file. Throws Error(Io).
    void save(const std::filesystem::path& file) const;

    // Extra prefixes for XPath, as declarations: "xmlns:a='uri1' xmlns:b='uri2'".
    // False (and nothing changed) when the text is not such a list.
    bool setSelectionNamespaces(std::string_view declarations);
    std::string selectionNamespaces() const;

    _xmlDoc* raw() const;

private:
    friend struct detail::Access;
    explicit Document(std::unique_ptr<detail::DocumentState> state);

    std::unique_ptr<detail::DocumentState> d_;
};

}  // namespace zv::xml
