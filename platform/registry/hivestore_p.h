#pragma once
// The two hive files behind the registry: where they are, a cache of their
// parsed trees checked against the file's stamp on every read, and locked
// read-modify-write transactions for changes.

#include <functional>
#include <memory>
#include <string>

#include "platform/com/types.h"
#include "platform/registry/regkey_p.h"

namespace zv::reg::detail {

enum class HiveId { User, Machine };

struct HiveSnapshot {
    std::shared_ptr<const RegKey> root;  // null when the file is malformed
    LONG status = 0;                     // ERROR_SUCCESS or ERROR_BADDB
};

// The file behind a hive, as the environment says now.
std::string hiveFile(HiveId id);

// The current tree of a hive: the cached one unless the file changed.
HiveSnapshot readHive(HiveId id);

// True when this process may replace the hive's file (the file and its folder are writable).
bool hiveWritable(HiveId id);

// Runs change on the hive's current tree under the hive's lock and, when it answers
// ERROR_SUCCESS, replaces the file with the changed tree. The change must leave
// the tree untouched when it fails.
LONG writeHive(HiveId id, const std::function<LONG(RegKey& root)>& change);

// "<file>:<line>: <reason>" of the last malformed hive met, empty when none.
std::string lastError();

}  // namespace zv::reg::detail
