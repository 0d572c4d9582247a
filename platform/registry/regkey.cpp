/*
 * Implements the hive tree's key node and the path walk over it. Each key owns its subkeys in a
 * vector kept in creation order, and a map from the case-folded name to the same object gives
 * lookups that ignore case. Values sit in a vector too, but their map holds positions, so every
 * removal has to rebuild it. findKey walks a handle's path and then a subkey path below it, one
 * segment at a time.
 */
#include "platform/registry/regkey_p.h"

#include <algorithm>

#include "platform/text/text.h"

namespace zv::reg::detail {

namespace {

// Folds into a per-thread buffer, so that lookups allocate nothing once warm.
const std::string& folded(std::string_view name)
{
    // The returned reference is only good until the next folded call on this thread, so callers
    // use it at once for a single lookup.
    thread_local std::string buf;
    buf.clear();
    text::appendFoldCase(buf, name);
    return buf;
}

}  // namespace

const RegKey* RegKey::child(std::string_view name) const
{
    auto it = childIndex_.find(folded(name));
    return it == childIndex_.end() ? nullptr : it->second;
}

RegKey* RegKey::child(std::string_view name)
{
    auto it = childIndex_.find(folded(name));
    return it == childIndex_.end() ? nullptr : it->second;
}

RegKey& RegKey::childOrAdd(std::string_view name, bool* created)
{
    if (RegKey* existing = child(name)) {
        if (created) *created = false;
        return *existing;
    }
    children_.push_back(std::make_unique<RegKey>(std::string(name)));
    RegKey* k = children_.back().get();
    // The map key must be its own folded copy, because the shared buffer is overwritten by the
    // next lookup.
    childIndex_.emplace(text::foldCase(name), k);
    if (created) *created = true;
    return *k;
}

bool RegKey::removeChild(std::string_view name)
{
    auto it = childIndex_.find(folded(name));
    if (it == childIndex_.end()) return false;
    RegKey* k = it->second;
    childIndex_.erase(it);
    // The map holds only a raw pointer, so the owning slot is found by comparing pointers. Erasing
    // it destroys the whole subtree.
    children_.erase(std::find_if(children_.begin(), children_.end(), [k](const auto& c) { return c.get() == k; }));
    return true;
}

void RegKey::clearChildren()
{
    childIndex_.clear();
    children_.clear();
}

const RegValue* RegKey::value(std::string_view name) const
{
    auto it = valueIndex_.find(folded(name));
    // The pointer is invalidated by a later append or removal in values_.
    return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

void RegKey::setValue(std::string_view name, DWORD type, std::vector<BYTE> data)
{
    auto it = valueIndex_.find(folded(name));
    if (it != valueIndex_.end()) {
        values_[it->second].type = type;
        values_[it->second].data = std::move(data);
        return;
    }
    valueIndex_.emplace(text::foldCase(name), values_.size());
    values_.push_back(RegValue{std::string(name), type, std::move(data)});
}

bool RegKey::removeValue(std::string_view name)
{
    auto it = valueIndex_.find(folded(name));
    if (it == valueIndex_.end()) return false;
    // Erasing shifts later values down by one. Removing B from [A,B,C] moves C from position 2 to
    // 1, so every stored position is rebuilt.
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindexValues();
    return true;
}

void RegKey::clearValues()
{
    values_.clear();
    valueIndex_.clear();
}

void RegKey::reindexValues()
{
    valueIndex_.clear();
    for (size_t i = 0; i < values_.size(); ++i) valueIndex_.emplace(text::foldCase(values_[i].name), i);
}

std::unique_ptr<RegKey> RegKey::clone() const
{
    auto copy = std::make_unique<RegKey>(name_);
    copy->mergeFrom(*this);
    return copy;
}

void RegKey::mergeFrom(const RegKey& src)
{
    for (const RegValue& v : src.values_) setValue(v.name, v.type, v.data);
    // The merge recurses into each subkey, so clone yields a deep copy.
    for (const auto& c : src.children_) childOrAdd(c->name()).mergeFrom(*c);
}

const RegKey* findKey(const RegKey* from, std::string_view a, std::string_view b)
{
    const RegKey* k = from;
    auto step = [&k](std::string_view seg) {
        k = k->child(seg);
        return k != nullptr;
    };
    // A missing segment makes step return false, which stops the walk and leaves k null, so the
    // second part is skipped.
    if (k) forEachSegment(a, step);
    if (k) forEachSegment(b, step);
    return k;
}

RegKey* findKey(RegKey* from, std::string_view a, std::string_view b)
{
    return const_cast<RegKey*>(findKey(static_cast<const RegKey*>(from), a, b));
}

}  // namespace zv::reg::detail
