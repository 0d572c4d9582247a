/*
 * Supplies the model's name rules and child-element helpers, and the ObjectCache bookkeeping that
 * keeps one binding object per element. The cache holds each object through a COM reference,
 * either in objects_ (keyed by element) or in keyed_ (keyed by element and a string). forgetTree,
 * rebind and detachAll move or drop these entries. forgetTree and detachAll detach each dropped
 * binding only after both maps have been updated.
 */
#include "model.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zv::engine {

namespace {

// The order in which structural children stand inside their parent.
int rank(std::string_view name)
{
    // Unlisted names rank 8, after all of these. As a result, ensureChild places a new listed
    // child before the first unlisted element, and appends a new unlisted one at the end.
    static const char* const kOrder[] = {"Html",       "SiteLanguages", "Connections",  "Pages",
                                         "Collection", "Components",    "ServerEvents", "ClientEvents"};
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (name == kOrder[i]) return int(i);
    return int(std::size(kOrder));
}

// Bytes at or above 0x80 pass as name characters, so UTF-8 multibyte letters are accepted without
// being decoded.
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }

}  // namespace

bool isReservedElementName(std::string_view name)
{
    static const char* const kReserved[] = {
        "Page",  "Project", "Html",        "Components", "Collection", "Item",          "ServerEvents", "ClientEvents",
        "Event", "Action",  "Connections", "Connection", "Pages",      "SiteLanguages", "Language",     "Code"};
    for (const char* r : kReserved)
        if (name == r) return true;
    return false;
}

bool isXmlName(std::string_view name)
{
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0]))) return false;
    // Names beginning with "xml" in any case are refused, for example "XmlData" or "xmlns".
    if (name.size() >= 3 && (name[0] == 'x' || name[0] == 'X') && (name[1] == 'm' || name[1] == 'M') &&
        (name[2] == 'l' || name[2] == 'L'))
        return false;
    for (unsigned char c : name) {
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80)) return false;
    }
    return true;
}

bool isIdentifier(std::string_view name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_')) return false;
    // Length is checked last, so a 65-character name made only of valid characters is still
    // refused.
    return name.size() <= 64;
}

Node childElement(const Node& parent, std::string_view name)
{
    for (const Node& c : parent.children())
        if (c.type() == zv::xml::NodeType::Element && c.name() == name) return c;
    return {};
}

std::vector<Node> childElements(const Node& parent, std::string_view name)
{
    std::vector<Node> out;
    for (const Node& c : parent.children())
        if (c.type() == zv::xml::NodeType::Element && (name.empty() || c.name() == name)) out.push_back(c);
    return out;
}

Node ensureChild(const Node& constParent, std::string_view name)
{
    Node parent = constParent;
    // Several Collection elements may stand side by side, told apart by their name attribute, so a
    // new one is always created instead of returning the first.
    if (name != "Collection") {
        if (Node existing = childElement(parent, name)) return existing;
    }
    Node created = parent.document()->createElement(name);
    int r = rank(name);
    // Example: a parent holds Html and Components, and Pages (rank 3) is created. The loop stops
    // at Components (rank 5) and inserts before it. When no later-ranked child exists, the element
    // is appended.
    for (const Node& c : parent.children()) {
        if (c.type() == zv::xml::NodeType::Element && rank(c.name()) > r) return parent.insertBefore(created, c);
    }
    return parent.appendChild(created);
}

ElementBinding* ObjectCache::existing(const Node& node) const
{
    auto it = objects_.find(node.raw());
    return it == objects_.end() ? nullptr : it->second.binding;
}

void ObjectCache::forgetTree(const Node& top)
{
    // Collect the raw pointers of top and everything below it.
    std::vector<_xmlNode*> inside;
    std::vector<Node> work{top};
    while (!work.empty()) {
        Node n = work.back();
        work.pop_back();
        inside.push_back(n.raw());
        // Only element children are walked, so text and attribute nodes never enter the list.
        for (const Node& c : n.children())
            if (c.type() == zv::xml::NodeType::Element) work.push_back(c);
    }
    // The list is sorted once so each map entry can be tested by binary search.
    std::sort(inside.begin(), inside.end());
    auto within = [&](_xmlNode* p) { return std::binary_search(inside.begin(), inside.end(), p); };
    std::vector<Entry> dropped;
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (within(it->first)) {
            // Entries are moved out rather than detached in place. Each binding is detached only
            // after both maps are cleaned, and its COM reference stays alive in dropped until the
            // function returns.
            dropped.push_back(std::move(it->second));
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = keyed_.begin(); it != keyed_.end();) {
        if (within(it->first.first)) {
            dropped.push_back(std::move(it->second));
            it = keyed_.erase(it);
        } else {
            ++it;
        }
    }
    for (Entry& e : dropped) e.binding->detach();
}

void ObjectCache::rebind(const Node& from, const Node& to)
{
    auto it = objects_.find(from.raw());
    if (it != objects_.end()) {
        // The entry is taken out and erased before it is stored under to, so calling with from
        // equal to to still leaves exactly one entry.
        Entry e = std::move(it->second);
        objects_.erase(it);
        e.binding->rebind(to);
        objects_[to.raw()] = std::move(e);
    }
    // Keyed entries are collected and reinserted after the loop, because the element pointer is
    // part of their map key and cannot be changed in place.
    std::vector<std::pair<std::string, Entry>> moved;
    for (auto k = keyed_.begin(); k != keyed_.end();) {
        if (k->first.first == from.raw()) {
            k->second.binding->rebind(to);
            moved.emplace_back(k->first.second, std::move(k->second));
            k = keyed_.erase(k);
        } else {
            ++k;
        }
    }
    // An entry already stored under to with the same key is overwritten, which releases its
    // reference.
    for (auto& m : moved) keyed_[std::make_pair(to.raw(), m.first)] = std::move(m.second);
}

void ObjectCache::detachAll()
{
    std::vector<Entry> all;
    for (auto& [k, e] : objects_) all.push_back(std::move(e));
    for (auto& [k, e] : keyed_) all.push_back(std::move(e));
    // Both maps are emptied before any detach runs, so no binding is still listed while it is
    // being detached.
    objects_.clear();
    keyed_.clear();
    for (Entry& e : all) e.binding->detach();
}

}  // namespace zv::engine
