#pragma once
// The tag reference (Tags/Reference.xml of the components folder): which
// attributes and events each HTML tag offers on the Format tab, their help
// texts and editors, and the enumerations that list attribute values.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "proplist.h"

namespace zv::properties {

struct TagAttribute {
    std::string name;
    std::string description;  // HTML
    std::string type;
};

struct TagEntry {
    std::string name;
    std::vector<TagAttribute> attributes;
    std::vector<std::string> events;
};

// How an attribute's value cell looks.
struct AttributeCell {
    bool present = false;  // false: the row stays read-only without a value cell
    int kind = ckReadOnly;
    std::string dialog;  // "color" for the colour rows
    std::vector<std::string> choices;
};

std::string upperAscii(std::string text);

class TagReference {
public:
    // Reads the file; false (and an empty reference) when it cannot be read.
    bool load(const std::filesystem::path& file);
    void clear();
    bool empty() const { return tags_.empty(); }

    // Keys are upper case and compared exactly.
    const TagEntry* find(const std::string& key) const;
    const std::vector<std::string>* enumeration(const std::string& name) const;
    AttributeCell cellFor(const std::string& type) const;

    // The entry key of a tag: its upper-case name, for INPUT with "_" and the
    // upper-case type ("text" when none).
    static std::string keyFor(const std::string& tagName, const std::string& inputType);

    // Empties the list and fills it with the rows of key; rowNames gets every caption in order.
    void buildRows(PropertyList& list, const std::string& key, const std::function<std::string(const char*)>& tr,
                   std::vector<std::string>& rowNames) const;

private:
    std::map<std::string, TagEntry> tags_;
    std::map<std::string, std::vector<std::string>> enums_;
};

}  // namespace zv::properties
