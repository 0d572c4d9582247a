#pragma once
// The in-memory tree of one hive: keys and values in creation order, looked up
// without regard to case through indexes keyed by the folded name.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/types.h"

namespace zv::reg::detail {

struct FoldHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct RegValue {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

class RegKey {
public:
    explicit RegKey(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<RegKey>>& children() const { return children_; }
    const std::vector<RegValue>& values() const { return values_; }

    const RegKey* child(std::string_view name) const;
    RegKey* child(std::string_view name);
    // The existing child of that name, or a new one appended.
    RegKey& childOrAdd(std::string_view name, bool* created = nullptr);
    bool removeChild(std::string_view name);
    void clearChildren();

    const RegValue* value(std::string_view name) const;
    // Replaces the data of an existing value (keeping its name's case) or appends one.
    void setValue(std::string_view name, DWORD type, std::vector<BYTE> data);
    bool removeValue(std::string_view name);
    void clearValues();

    std::unique_ptr<RegKey> clone() const;
    // Copies src's values and subkeys into this key, replacing values of the same name.
    void mergeFrom(const RegKey& src);

private:
    void reindexValues();

    std::string name_;
    std::vector<std::unique_ptr<RegKey>> children_;
    std::unordered_map<std::string, RegKey*, FoldHash, std::equal_to<>> childIndex_;
    std::vector<RegValue> values_;
    std::unordered_map<std::string, size_t, FoldHash, std::equal_to<>> valueIndex_;
};

// The segments of a key path ("\" separated; empty segments are skipped).
template <typename F> void forEachSegment(std::string_view path, F&& f)
{
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!f(path.substr(start, end - start))) return;
        }
        start = end + 1;
    }
}

// Walks a path given in two parts (a handle's path and a subkey below it).
const RegKey* findKey(const RegKey* from, std::string_view a, std::string_view b = {});
RegKey* findKey(RegKey* from, std::string_view a, std::string_view b = {});

}  // namespace zv::reg::detail
