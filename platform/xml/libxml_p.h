#pragma once
// What the XML layer's sources share: libxml2 set-up, the capture of parser
// reports, the policy on external resources, and the document's inner state.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "platform/xml/document.h"
#include "platform/xml/node.h"

namespace zv::xml::detail {

// libxml2 (and libxslt) set up once per process: parser globals, our entity
// loader, error routing.
void ensureInitialised();

inline const char* cstr(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
inline std::string str(const xmlChar* s) { return s ? std::string(cstr(s)) : std::string(); }
// A NUL-terminated copy for libxml2 calls; embedded NULs cut the text.
inline std::string zstr(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }
inline const xmlChar* xstr(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

struct Message {
    int domain = 0;
    int code = 0;
    int level = 0;  // xmlErrorLevel
    int line = 0;
    int column = 0;
    std::string text;
};

// While alive, every report of libxml2 or libxslt made on this thread is
// collected here instead of going to standard error. Nests.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    const std::vector<Message>& messages() const { return messages_; }
    void add(Message m);
    // The text of the first error (or, failing that, of the first report); fallback when none.
    std::string firstErrorText(std::string_view fallback) const;

    static ErrorCapture* current();
    static void structured(void* ctx, xmlErrorPtr error);
    static void generic(void* ctx, const char* format, ...);

private:
    ErrorCapture* outer_ = nullptr;
    xmlStructuredErrorFunc oldStructured_ = nullptr;
    void* oldStructuredCtx_ = nullptr;
    xmlGenericErrorFunc oldGeneric_ = nullptr;
    void* oldGenericCtx_ = nullptr;
    std::vector<Message> messages_;
    size_t dropped_ = 0;
};

// What the parser may read on this thread while alive: nothing at all, or, for
// a validating parse, DTD files (and their parameter entities) in one folder.
// Nests; outside any policy our loader refuses everything too.
class LoadPolicy {
public:
    explicit LoadPolicy(std::string dtdFolder = {});
    ~LoadPolicy();
    LoadPolicy(const LoadPolicy&) = delete;
    LoadPolicy& operator=(const LoadPolicy&) = delete;

    static LoadPolicy* current();
    // The local file to read for url, or empty when refused.
    std::string allowedFile(const char* url, xmlParserCtxtPtr ctxt) const;

private:
    LoadPolicy* outer_;
    std::string folder_;  // canonical; empty: nothing allowed
};

struct DocumentState {
    xmlDocPtr doc = nullptr;
    bool preserveWhitespace = false;
    std::string url;
    // Nodes of this document that are in no tree (created, removed): freed with it.
    std::unordered_set<xmlNodePtr> orphans;
    // Bumped by every change of the tree.
    uint64_t generation = 0;

    std::string selectionText;
    std::vector<std::pair<std::string, std::string>> selectionNs;

    // Every namespace declaration of the document, first per prefix, for XPath.
    mutable std::mutex nsMutex;
    mutable uint64_t nsGeneration = UINT64_MAX;
    mutable std::vector<std::pair<std::string, std::string>> documentNs;

    ~DocumentState();
};

struct Access {
    static DocumentState& state(const Document& d) { return *d.d_; }
    static Node node(std::shared_ptr<Document> doc, xmlNodePtr n) { return n ? Node(std::move(doc), n) : Node(); }
    static std::shared_ptr<Document> adopt(xmlDocPtr doc, bool preserveWhitespace, std::string url);
};

// The DOM type of a libxml2 node; 0 for kinds the DOM does not show (declarations, XInclude markers).
int domType(const xmlNode* n);
// A node the DOM shows among children.
inline bool isShown(const xmlNode* n) { return domType(n) != 0; }

// Marks a change of the tree (caches of the document look again).
inline void touched(DocumentState& s) { ++s.generation; }

// The text of a node and its descendants (internal entity references followed).
std::string textOf(const xmlNode* n);
// The attribute of an element with this qualified name.
xmlAttrPtr findAttribute(const xmlNode* element, std::string_view name);
// The declaration an "xmlns" / "xmlns:p" attribute name stands for; *isDeclarationName
// says whether the name is such a name at all.
xmlNsPtr findDeclaration(const xmlNode* element, std::string_view name, bool* isDeclarationName);

// Serialises one node (outer XML), UTF-8, without an XML declaration.
std::string serialise(xmlNodePtr n, bool format);

}  // namespace zv::xml::detail
