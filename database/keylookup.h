#pragma once
// The key rule every collection of the library shares: a number selects by
// 0-based position; a text selects the first item whose name equals it,
// trimmed and without regard to case.

#include <functional>
#include <optional>
#include <string>

#include "platform/com/variant.h"

namespace zv::database {

// The position a key selects, or nullopt. keyRule (may be empty) rewrites a
// text key before the names are compared.
std::optional<size_t> lookupKey(const Variant& key, size_t count, const std::function<std::string(size_t)>& nameOf,
                                const std::function<std::string(const std::string&)>& keyRule = {});

}  // namespace zv::database
