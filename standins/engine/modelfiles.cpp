/*
 * Reads page and project files into XML documents and checks them against the model's layout.
 * readModelFile and parseModelText load or parse with a size cap and turn a failure into a short
 * reason phrase. checkPage and checkProject then walk the tree with one Checker, which stores the
 * broken rule as text in the caller's string and collects the numeric identifiers it meets.
 * checkPage also sets the root's nextId above the largest identifier found. newPageDocument builds
 * a new page with a Page root, nextId 1 and one Html element.
 */
#include "modelfiles.h"

#include <cstring>
#include <set>

#include "component.h"
#include "engine.h"
#include "model.h"
#include "pathutil.h"

#include "platform/paths/errors.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace zv::engine {

using zv::xml::Node;
using zv::xml::NodeType;

namespace {

// Turns a parse failure into a lower-case phrase about the file. A missing file (ENOENT) gets its
// own words, and other read errors use the system's wording for the code. Kind::None falls through
// to the generic phrase.
std::string describe(const zv::xml::ParseError& e)
{
    switch (e.kind) {
    case zv::xml::ParseError::Kind::Io:
        return e.code == ENOENT ? std::string("the file does not exist")
                                : std::string("it cannot be read: ") + zv::paths::systemErrorWords(e.code);
    case zv::xml::ParseError::Kind::TooLarge: return "it is too large";
    case zv::xml::ParseError::Kind::Syntax:
    case zv::xml::ParseError::Kind::Validity:
        return "it is not well-formed XML (line " + std::to_string(e.line) + ": " + e.reason + ")";
    case zv::xml::ParseError::Kind::None: break;
    }
    return "it cannot be read";
}

bool isDigits(std::string_view s)
{
    // At most nine digits are allowed, so the std::stol calls later cannot overflow, since
    // 999999999 fits in a long. Empty strings, signs and spaces are refused.
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Holds the rule checks shared by both file kinds. fail stores the message and returns false, and
// each caller passes that false straight up, so the walk stops at the first broken rule. ids and
// maxId accumulate over the whole walk.
struct Checker {
    explicit Checker(std::string* e) : error(e) {}
    std::string* error;
    std::set<std::string> ids;
    long maxId = 0;

    bool fail(std::string text)
    {
        if (error) *error = std::move(text);
        return false;
    }

    // Only whitespace text and comments besides the elements.
    bool onlyElements(const Node& n)
    {
        for (const Node& c : n.children()) {
            NodeType t = c.type();
            if (t == NodeType::Element || t == NodeType::Comment) continue;
            // Text or CDATA made only of spaces, tabs and line breaks counts as layout, and a node
            // with no value counts as empty. Any other node kind fails.
            if ((t == NodeType::Text || t == NodeType::CData) &&
                c.value().value_or("").find_first_not_of(" \t\r\n") == std::string::npos)
                continue;
            return fail("the element <" + n.name() + "> holds text where only elements may stand");
        }
        return true;
    }

    // An empty list refuses every attribute.
    bool allowOnly(const Node& n, std::initializer_list<const char*> names)
    {
        for (const Node& a : n.attributes()) {
            bool ok = false;
            for (const char* name : names)
                if (a.name() == name) ok = true;
            if (!ok) return fail("the element <" + n.name() + "> has an unknown attribute \"" + a.name() + "\"");
        }
        return true;
    }

    bool useId(const std::string& id, const std::string& what)
    {
        // A component's zvid and an action's id share this one set, so zvid 5 and action id 5
        // clash.
        if (!isDigits(id)) return fail(what + " has no valid identifier (\"" + id + "\")");
        if (!ids.insert(id).second) return fail("two objects of the page have the identifier " + id);
        // Example: identifiers 3, 12 and 7 leave maxId at 12.
        maxId = std::max(maxId, std::stol(id));
        return true;
    }

    // A collection takes only a name attribute and holds only Item elements. Each item may hold
    // neither child elements nor non-blank text, and item attributes are not checked.
    bool collection(const Node& c)
    {
        if (!allowOnly(c, {"name"}) || !onlyElements(c)) return false;
        std::string name = c.attribute("name").value_or("");
        if (!isXmlName(name)) return fail("a <Collection> has no valid name");
        for (const Node& item : childElements(c)) {
            if (item.name() != "Item")
                return fail("the collection \"" + name + "\" holds an unknown element <" + item.name() + ">");
            if (!childElements(item).empty() || !onlyElements(item))
                return fail("an item of the collection \"" + name + "\" holds elements or text");
        }
        return true;
    }

    bool eventsSide(const Node& side)
    {
        if (!allowOnly(side, {}) || !onlyElements(side)) return false;
        std::set<std::string> names;
        for (const Node& ev : childElements(side)) {
            if (ev.name() != "Event") return fail("<" + side.name() + "> holds an unknown element <" + ev.name() + ">");
            if (!allowOnly(ev, {"name"}) || !onlyElements(ev)) return false;
            std::string name = ev.attribute("name").value_or("");
            if (!isXmlName(name)) return fail("an <Event> has no valid name");
            // Event names are compared after foldCase, so "Click" and "click" count as the same
            // event.
            if (!names.insert(zv::text::foldCase(name)).second)
                return fail("the event \"" + name + "\" is listed twice");
            for (const Node& a : childElements(ev)) {
                if (a.name() != "Action")
                    return fail("the event \"" + name + "\" holds an unknown element <" + a.name() + ">");
                if (!onlyElements(a) || !childElements(a).empty())
                    return fail("an action of the event \"" + name + "\" holds elements or text");
                // Action attributes other than name and id are not checked; the id must be new and
                // numeric.
                if (a.attribute("name").value_or("").empty()) return fail("an action of \"" + name + "\" has no name");
                if (!useId(a.attribute("id").value_or(""), "an action of the event \"" + name + "\"")) return false;
            }
        }
        return true;
    }

    // The structural children every component-like element may hold.
    bool holderChildren(const Node& n, bool page)
    {
        if (!onlyElements(n)) return false;
        std::set<std::string> seen;
        std::set<std::string> collections;
        for (const Node& c : childElements(n)) {
            const std::string name = c.name();
            if (name == "Collection") {
                if (!collection(c)) return false;
                if (!collections.insert(zv::text::foldCase(c.attribute("name").value_or(""))).second)
                    return fail("the collection \"" + c.attribute("name").value_or("") + "\" is listed twice");
                continue;
            }
            // Collections may repeat under different names, while each other structural child may
            // appear only once; a second ServerEvents fails at the seen check.
            bool single =
                name == "Components" || name == "ServerEvents" || name == "ClientEvents" || (page && name == "Html");
            if (!single) return fail("the element <" + n.name() + "> holds an unknown element <" + name + ">");
            if (!seen.insert(name).second) return fail("the element <" + n.name() + "> holds two <" + name + ">");
            if (name == "Html") {
                if (!allowOnly(c, {})) return false;
                // Comments are refused inside Html, although onlyElements lets them pass
                // elsewhere.
                for (const Node& t : c.children())
                    if (t.type() != NodeType::Text && t.type() != NodeType::CData)
                        return fail("<Html> holds something other than text");
            } else if (name == "Components") {
                if (!allowOnly(c, {}) || !onlyElements(c)) return false;
                for (const Node& comp : childElements(c))
                    if (!component(comp)) return false;
            } else if (!eventsSide(c)) {
                return false;
            }
        }
        return true;
    }

    bool component(const Node& comp)
    {
        // The element name itself is the component type. The name attribute must be an identifier,
        // and the zvid must be a new numeric identifier.
        if (!components::isComponentType(comp.name())) return fail("<" + comp.name() + "> cannot be a component");
        std::string name = comp.attribute("name").value_or("");
        if (!isIdentifier(name)) return fail("a <" + comp.name() + "> component has no valid name (\"" + name + "\")");
        if (!useId(comp.attribute("zvid").value_or(""), "the component \"" + name + "\"")) return false;
        return holderChildren(comp, false);
    }

    // A root without a format attribute passes. Otherwise the number may not exceed
    // kFormatVersion.
    bool format(const Node& root)
    {
        std::optional<std::string> f = root.attribute("format");
        if (!f) return true;
        if (!isDigits(*f)) return fail("its format \"" + *f + "\" is not a number");
        if (std::stol(*f) > kFormatVersion) return fail("it was written by a newer version (format " + *f + ")");
        return true;
    }
};

}  // namespace

// The size cap is passed to the loader. The error text is set only when the caller supplied a
// string, and the null document is returned either way.
std::shared_ptr<zv::xml::Document> readModelFile(const fs::path& file, std::string* error)
{
    zv::xml::LoadOptions options;
    options.maxBytes = kMaxModelFileBytes;
    zv::xml::ParseError e;
    auto doc = zv::xml::Document::load(file, options, &e);
    if (!doc && error) *error = describe(e);
    return doc;
}

// Works like readModelFile, but for text already in memory.
std::shared_ptr<zv::xml::Document> parseModelText(const std::string& text, std::string* error)
{
    zv::xml::LoadOptions options;
    options.maxBytes = kMaxModelFileBytes;
    zv::xml::ParseError e;
    auto doc = zv::xml::Document::parse(text, options, &e);
    if (!doc && error) *error = describe(e);
    return doc;
}

bool checkPage(const Node& root, std::string* error)
{
    Checker k{error};
    if (root.isNull() || root.name() != "Page")
        return k.fail("it is not a page file (its root element is <" + root.name() + ">, not <Page>)");
    // The format is checked before the tree, so a file from a newer format is reported as such
    // rather than by whatever element it does not know.
    if (!k.format(root)) return false;
    // A missing nextId counts as 1.
    std::string next = root.attribute("nextId").value_or("1");
    if (!isDigits(next)) return k.fail("its nextId \"" + next + "\" is not a number");
    // The extension attribute is optional; when present, it must pass isPlainFileName.
    if (root.attribute("extension") && !isPlainFileName(*root.attribute("extension")))
        return k.fail("its extension \"" + *root.attribute("extension") + "\" is not a plain name");
    if (!k.holderChildren(root, true)) return false;
    Node writable = root;
    // This runs only after the whole tree has passed. Example: nextId 4 with identifiers up to 9
    // is set to 10, while nextId 20 stays.
    if (std::stol(next) <= k.maxId) writable.setAttribute("nextId", std::to_string(k.maxId + 1));
    return true;
}

// Unlike checkPage, this neither checks identifiers nor changes nextId. The page paths found are
// appended to out->pages when out is given, each relative to folder with forward slashes.
bool checkProject(const Node& root, const fs::path& folder, ProjectCheck* out, std::string* error)
{
    Checker k{error};
    if (root.isNull() || root.name() != "Project")
        return k.fail("it is not a project file (its root element is <" + root.name() + ">, not <Project>)");
    if (!k.format(root)) return false;
    std::string next = root.attribute("nextId").value_or("1");
    if (!isDigits(next)) return k.fail("its nextId \"" + next + "\" is not a number");
    if (!k.onlyElements(root)) return false;
    std::set<std::string> seen;
    std::set<std::string> collections;
    for (const Node& c : childElements(root)) {
        const std::string name = c.name();
        if (name == "Collection") {
            if (!k.collection(c)) return false;
            if (!collections.insert(zv::text::foldCase(c.attribute("name").value_or(""))).second)
                return k.fail("the collection \"" + c.attribute("name").value_or("") + "\" is listed twice");
            continue;
        }
        if (name != "Connections" && name != "Pages" && name != "ServerEvents" && name != "ClientEvents")
            return k.fail("the element <Project> holds an unknown element <" + name + ">");
        if (!seen.insert(name).second) return k.fail("the element <Project> holds two <" + name + ">");
        // The event lists use the same rules as on a page; Connections and Pages are handled by
        // the loop below.
        if (name == "ServerEvents" || name == "ClientEvents") {
            if (!k.eventsSide(c)) return false;
            continue;
        }
        if (!k.allowOnly(c, {}) || !k.onlyElements(c)) return false;
        std::set<std::string> names;
        for (const Node& e : childElements(c)) {
            if (name == "Connections") {
                if (e.name() != "Connection")
                    return k.fail("<Connections> holds an unknown element <" + e.name() + ">");
                if (!k.onlyElements(e) || !childElements(e).empty()) return false;
                // Connection attributes other than name are not checked, and names must be unique
                // ignoring case.
                std::string n = e.attribute("name").value_or("");
                if (n.empty()) return k.fail("a connection has no name");
                if (!names.insert(zv::text::foldCase(n)).second)
                    return k.fail("two connections are named \"" + n + "\"");
            } else {  // Pages
                if (e.name() != "Page") return k.fail("<Pages> holds an unknown element <" + e.name() + ">");
                if (!k.allowOnly(e, {"path"}) || !k.onlyElements(e) || !childElements(e).empty()) return false;
                std::string p = e.attribute("path").value_or("");
                // Backslashes become slashes first, so "sub\a.zvp" and "sub/a.zvp" are handled
                // alike.
                std::string slashed = p;
                for (char& ch : slashed)
                    if (ch == '\\') ch = '/';
                // Page paths are relative: a leading separator or a drive names another place.
                bool absolute = !slashed.empty() && (slashed[0] == '/' || (slashed.size() > 1 && slashed[1] == ':'));
                // An absolute path is refused before joining. Otherwise joinInside must yield a
                // path, and that path must also pass isInside against folder.
                auto inside = absolute ? std::nullopt : zv::paths::joinInside(folder, slashed);
                if (p.empty() || !inside || !isInside(folder, *inside))
                    return k.fail("the page path \"" + p + "\" leaves the project folder");
                // The extension is compared ignoring case, so "A.ZVP" passes.
                if (!zv::text::equalsNoCase(fs::path(slashed).extension().string(), ".zvp"))
                    return k.fail("the page path \"" + p + "\" does not name a page file (.zvp)");
                // The key is the normalized path relative to folder, folded for case, so "B.zvp"
                // and "b.zvp" count as the same page.
                std::string rel =
                    inside->lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
                if (!names.insert(zv::text::foldCase(rel)).second)
                    return k.fail("the page \"" + p + "\" is listed twice");
                if (out) out->pages.push_back(rel);
            }
        }
    }
    return true;
}

std::shared_ptr<zv::xml::Document> newPageDocument(const std::string& html)
{
    auto doc = zv::xml::Document::create();
    Node root = doc->node().appendChild(doc->createElement("Page"));
    // The new page starts at the current format with nextId 1 and no components, holding only the
    // given markup in Html.
    root.setAttribute("format", std::to_string(kFormatVersion));
    root.setAttribute("nextId", "1");
    Node h = root.appendChild(doc->createElement("Html"));
    h.setText(html);
    return doc;
}

}  // namespace zv::engine
