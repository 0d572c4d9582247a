/*
 * Implements a Windows-style registry API, plus a convenience layer, over the two hive files of
 * hivestore. A handle is a heap HKEY__ holding a root, a path and the granted access, registered
 * in a shared live set. Each call resolves a handle or predefined root into a Target, checks
 * access, and builds a View from fresh hive snapshots to answer reads and existence checks.
 * Changes go through writeHive transactions that find the key again in the hive's current tree.
 * HKEY_CLASSES_ROOT has no file of its own: it shows the user hive's Software\Classes over the
 * machine hive's.
 */
#include "platform/registry/registry.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/registry/hivestore_p.h"
#include "platform/registry/regkey_p.h"

using namespace zv::reg::detail;

// Classes is a merged view of the other two, never a hive by itself.
enum class RootId { Classes, User, Machine };

// An opened key: the root and path it names (not the key itself, which other
// processes may delete meanwhile) and the access it was opened with.
struct HKEY__ {
    RootId root;
    // Full path below the root, segments joined by single backslashes as joinPath builds it; empty
    // for a root.
    std::string path;
    // Access after normalizeAccess, checked by later calls on this handle.
    REGSAM access;
};

namespace {

// Where each hive keeps the keys seen through HKEY_CLASSES_ROOT.
constexpr std::string_view kClasses = "Software\\Classes";
constexpr REGSAM kDelete = 0x00010000;
constexpr REGSAM kWriteDac = 0x00040000;
constexpr REGSAM kWriteOwner = 0x00080000;
constexpr REGSAM kMaximumAllowed = 0x02000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericRead = 0x80000000;
// Longest key segment and longest value name that validName accepts.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

// Every handle handed out and not yet closed. resolve looks a pointer up here before reading
// through it, so a closed or unknown handle gives ERROR_INVALID_HANDLE.
struct Handles {
    std::mutex mutex;
    std::unordered_set<const HKEY__*> live;
};

Handles& handles()
{
    static Handles* h = new Handles;  // never destroyed: handles may be closed from static destructors
    return *h;
}

// Expands the generic and maximum-allowed bits into key rights and drops every bit outside
// KEY_ALL_ACCESS; kGenericRead | kGenericWrite, for instance, becomes KEY_READ | KEY_WRITE, masked
// to KEY_ALL_ACCESS.
REGSAM normalizeAccess(REGSAM sam)
{
    if (sam & (kGenericAll | kMaximumAllowed)) sam |= KEY_ALL_ACCESS;
    if (sam & kGenericRead) sam |= KEY_READ;
    if (sam & kGenericWrite) sam |= KEY_WRITE;
    return sam & KEY_ALL_ACCESS;
}

// Rights that could change the key; opening with any of them requires the hive that writes would
// go to to be writable.
bool wantsWrite(REGSAM sam)
{
    return (sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kDelete | kWriteDac | kWriteOwner)) != 0;
}

// A resolved handle. path refers into the handle's own string rather than to a copy of it.
struct Target {
    RootId root = RootId::User;
    std::string_view path;
    REGSAM access = KEY_ALL_ACCESS;
};

// A predefined root resolves to an empty path with full access; any other handle must be in the
// live set.
LONG resolve(HKEY key, Target& t)
{
    if (key == HKEY_CLASSES_ROOT)
        t = {RootId::Classes, {}, KEY_ALL_ACCESS};
    else if (key == HKEY_CURRENT_USER)
        t = {RootId::User, {}, KEY_ALL_ACCESS};
    else if (key == HKEY_LOCAL_MACHINE)
        t = {RootId::Machine, {}, KEY_ALL_ACCESS};
    else {
        Handles& h = handles();
        std::lock_guard lock(h.mutex);
        if (!key || !h.live.count(key)) return ERROR_INVALID_HANDLE;
        t = {key->root, key->path, key->access};
    }
    return ERROR_SUCCESS;
}

// Allocates and registers a handle, which stays live until RegCloseKey removes and frees it.
HKEY newHandle(RootId root, std::string path, REGSAM access)
{
    auto* k = new HKEY__{root, std::move(path), access};
    Handles& h = handles();
    std::lock_guard lock(h.mutex);
    h.live.insert(k);
    return k;
}

// True when a or b has at least one segment. The callback answers false after the first segment it
// sees, and b is scanned only when a had none, so two empty paths mean the root itself.
bool hasSegments(std::string_view a, std::string_view b = {})
{
    bool any = false;
    auto found = [&any](std::string_view) {
        any = true;
        return false;
    };
    forEachSegment(a, found);
    if (!any) forEachSegment(b, found);
    return any;
}

// Joins the segments of a, then those of b, with one backslash between each, so Software and A\B
// give Software\A\B.
std::string joinPath(std::string_view a, std::string_view b)
{
    std::string out;
    auto add = [&out](std::string_view seg) {
        if (!out.empty()) out += '\\';
        out += seg;
        return true;
    };
    forEachSegment(a, add);
    forEachSegment(b, add);
    return out;
}

// The size 3 is passed explicitly because the literal starts with NUL and would otherwise be read
// as an empty set of characters.
bool validName(std::string_view name, size_t max)
{
    return name.size() <= max && name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// Checks each segment against kMaxKeyName and the forbidden characters, stopping at the first bad
// one; a path with no segments is valid.
bool validKeyPath(std::string_view path)
{
    bool ok = true;
    forEachSegment(path, [&ok](std::string_view seg) {
        ok = validName(seg, kMaxKeyName);
        return ok;
    });
    return ok;
}

// What a key looks like through one root: for HKEY_CLASSES_ROOT the user's key over
// the machine's, otherwise one hive's key.
struct View {
    // The snapshots keep both trees alive, so primary and secondary, which point into them, stay
    // valid as long as the View does, whatever writers do meanwhile.
    HiveSnapshot user, machine;
    // primary is the key in the root's only hive, or the user's for Classes; secondary is the
    // machine's Classes key and stays null for the other roots.
    const RegKey* primary = nullptr;
    const RegKey* secondary = nullptr;
    // Set when both paths name no segment; a root exists even when its hive is empty or missing.
    bool isRoot = false;
    // The status of a bad snapshot; when it is set, primary and secondary stay null.
    LONG status = ERROR_SUCCESS;

    bool exists() const { return isRoot || primary || secondary; }

    // A value in primary hides a same-named one in secondary.
    const RegValue* value(std::string_view name) const
    {
        if (primary) {
            if (const RegValue* v = primary->value(name)) return v;
        }
        return secondary ? secondary->value(name) : nullptr;
    }

    // Counts primary's children plus those of secondary's not hidden by a same-named primary
    // child: primary {A, B} and secondary {B, C} give 3.
    size_t subKeyCount() const
    {
        size_t n = primary ? primary->children().size() : 0;
        if (secondary) {
            for (const auto& c : secondary->children()) {
                if (!primary || !primary->child(c->name())) ++n;
            }
        }
        return n;
    }

    // Orders the merged children as primary's first, then secondary's unhidden ones; in the
    // example above index 2 is C and index 3 is null. Each call counts again from the start.
    const RegKey* subKeyAt(size_t index) const
    {
        if (primary) {
            if (index < primary->children().size()) return primary->children()[index].get();
            index -= primary->children().size();
        }
        if (secondary) {
            for (const auto& c : secondary->children()) {
                if (primary && primary->child(c->name())) continue;
                if (index-- == 0) return c.get();
            }
        }
        return nullptr;
    }

    // Same merge rule as subKeyCount, applied to value names.
    size_t valueCount() const
    {
        size_t n = primary ? primary->values().size() : 0;
        if (secondary) {
            for (const RegValue& v : secondary->values()) {
                if (!primary || !primary->value(v.name)) ++n;
            }
        }
        return n;
    }

    // Same order as subKeyAt: primary's values first, then secondary's unhidden ones.
    const RegValue* valueAt(size_t index) const
    {
        if (primary) {
            if (index < primary->values().size()) return &primary->values()[index];
            index -= primary->values().size();
        }
        if (secondary) {
            for (const RegValue& v : secondary->values()) {
                if (primary && primary->value(v.name)) continue;
                if (index-- == 0) return &v;
            }
        }
        return nullptr;
    }
};

// Reads only the hives the root needs and records a failing status from either of them, after
// which no key is looked up. For Classes, a and b are looked up under Software\Classes in each
// hive.
View makeView(RootId root, std::string_view a, std::string_view b = {})
{
    View v;
    v.isRoot = !hasSegments(a, b);
    if (root == RootId::User || root == RootId::Classes) {
        v.user = readHive(HiveId::User);
        if (v.user.status != ERROR_SUCCESS) v.status = v.user.status;
    }
    if (root == RootId::Machine || root == RootId::Classes) {
        v.machine = readHive(HiveId::Machine);
        if (v.machine.status != ERROR_SUCCESS) v.status = v.machine.status;
    }
    if (v.status != ERROR_SUCCESS) return v;
    switch (root) {
    case RootId::User: v.primary = findKey(v.user.root.get(), a, b); break;
    case RootId::Machine: v.primary = findKey(v.machine.root.get(), a, b); break;
    case RootId::Classes:
        v.primary = findKey(findKey(v.user.root.get(), kClasses), a, b);
        v.secondary = findKey(findKey(v.machine.root.get(), kClasses), a, b);
        break;
    }
    return v;
}

// The hive a write through a root goes to. Through HKEY_CLASSES_ROOT: the user's
// when the key already exists there, else the machine's (new keys included), as
// the merged view does on Windows.
HiveId writeHiveFor(RootId root, const View& v, std::string_view a, std::string_view b)
{
    if (root == RootId::User) return HiveId::User;
    if (root == RootId::Machine) return HiveId::Machine;
    // Decided on the View's user snapshot, before the transaction reads the fresh tree.
    return findKey(findKey(v.user.root.get(), kClasses), a, b) ? HiveId::User : HiveId::Machine;
}

// The key of a write transaction, in the hive's fresh tree; the Classes prefix is
// created when a write goes to the root of HKEY_CLASSES_ROOT.
RegKey* writableKey(RegKey& root, RootId id, std::string_view a, std::string_view b, bool createPrefix)
{
    RegKey* base = &root;
    if (id == RootId::Classes) {
        base = findKey(&root, kClasses);
        // The prefix is created only on request; otherwise a hive without it gives null.
        if (!base && createPrefix) base = &root.childOrAdd("Software").childOrAdd("Classes");
        if (!base) return nullptr;
    }
    return findKey(base, a, b);
}

// Creates base\sub in a hive's tree. The base (a handle's key) must exist: in the
// same hive for HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, so that a key deleted
// meanwhile is not brought back; through HKEY_CLASSES_ROOT it may be the other
// hive's, and is then created in this one (callers check the merged view first).
LONG createPath(RegKey& root, RootId id, std::string_view base, std::string_view sub, bool* created)
{
    // k starts at the base in this hive's fresh tree, and each segment is descended through
    // childOrAdd, whose flag records whether it added anything. created is true when at least one
    // segment was new, and RegCreateKeyEx turns that into its disposition.
    RegKey* k = nullptr;
    bool any = false;
    auto add = [&](std::string_view seg) {
        bool c = false;
        k = &k->childOrAdd(seg, &c);
        any = any || c;
        return true;
    };
    if (id == RootId::Classes) {
        // For Classes the prefix is made if missing and the handle's own path is walked segment by
        // segment, adding what this hive lacks; making the prefix alone does not count as created.
        k = writableKey(root, id, {}, {}, true);
        forEachSegment(base, add);
    } else {
        k = writableKey(root, id, base, {}, false);
        // A handle's key deleted from this hive since it was opened fails here instead of being
        // made again.
        if (!k) return ERROR_FILE_NOT_FOUND;
    }
    forEachSegment(sub, add);
    if (created) *created = any;
    return ERROR_SUCCESS;
}

// Null data gives no bytes whatever the size says; RegSetValueEx rejects null data with a nonzero
// size before calling this.
std::vector<BYTE> bytesOf(const BYTE* data, DWORD size)
{
    return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}

// Appends the terminating NUL of REG_SZ data, so "ab" is 3 bytes.
std::vector<BYTE> stringBytes(const std::string& s)
{
    std::vector<BYTE> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

// With data, *size is the buffer's size on input: a 6-byte value with *size 4 sets *size to 6,
// copies nothing and answers ERROR_MORE_DATA. Without data only the type and size are reported,
// and data without size is an invalid parameter.
LONG copyData(const RegValue& v, DWORD* type, BYTE* data, DWORD* size)
{
    if (type) *type = v.type;
    DWORD needed = static_cast<DWORD>(v.data.size());
    if (data) {
        if (!size) return ERROR_INVALID_PARAMETER;
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed) std::memcpy(data, v.data.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

// A name into a caller's buffer: *size is the buffer's size (room for the NUL
// included) on input and the name's length on output; when the name does not fit
// it is the size needed, NUL included.
LONG copyName(const std::string& name, char* buffer, DWORD* size)
{
    if (!buffer || !size) return ERROR_INVALID_PARAMETER;
    // For "Run", a size of 3 answers ERROR_MORE_DATA and sets 4; a size of 4 copies the name and
    // sets 3.
    if (name.size() + 1 > *size) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The text up to the first NUL, or all the bytes when there is none.
std::string stringOf(const RegValue& v)
{
    auto begin = reinterpret_cast<const char*>(v.data.data());
    std::string_view s(begin, v.data.size());
    return std::string(s.substr(0, s.find('\0')));
}

// Sets one value, creating the key and its parents.
LONG setValueAt(const Target& t, std::string_view path, std::string_view name, DWORD type, std::vector<BYTE> data)
{
    if (!validKeyPath(path) || !validName(name, kMaxValueName)) return ERROR_INVALID_PARAMETER;
    // The view covers the full target key, so it also decides which hive the write goes to.
    View v = makeView(t.root, t.path, path);
    if (v.status != ERROR_SUCCESS) return v.status;
    // The handle's own key is checked only when the target is missing; a missing target below an
    // existing handle key is created.
    if (!v.exists() && !makeView(t.root, t.path).exists()) return ERROR_FILE_NOT_FOUND;  // the handle's key is gone
    return writeHive(writeHiveFor(t.root, v, t.path, path), [&](RegKey& root) {
        bool dummy;
        // createPath makes the whole path, so writableKey finds the key right after; whether the
        // key was new does not matter here.
        LONG e = createPath(root, t.root, t.path, path, &dummy);
        if (e != ERROR_SUCCESS) return e;
        writableKey(root, t.root, t.path, path, false)->setValue(name, type, std::move(data));
        return ERROR_SUCCESS;
    });
}

// The hives a deletion through a root touches: through HKEY_CLASSES_ROOT both,
// so that the key or value is gone from the merged view.
std::vector<HiveId> hivesOf(RootId root)
{
    if (root == RootId::User) return {HiveId::User};
    if (root == RootId::Machine) return {HiveId::Machine};
    return {HiveId::User, HiveId::Machine};
}

// Whether the View found the key in the given hive: for Classes the user hive is primary and the
// machine hive secondary.
bool presentIn(HiveId hive, const View& v, RootId root)
{
    if (root != RootId::Classes) return v.primary != nullptr;
    return hive == HiveId::User ? v.primary != nullptr : v.secondary != nullptr;
}

// Runs a deletion on every hive where the key is present. The machine hive is
// checked first, so that a refused machine hive leaves the user's untouched.
LONG deleteAt(const Target& t, std::string_view path, const std::function<LONG(RegKey& key, RegKey* parent)>& del)
{
    View v = makeView(t.root, t.path, path);
    if (v.status != ERROR_SUCCESS) return v.status;
    if (!v.primary && !v.secondary) return ERROR_FILE_NOT_FOUND;
    std::vector<HiveId> targets;
    for (HiveId h : hivesOf(t.root)) {
        if (presentIn(h, v, t.root)) targets.push_back(h);
    }
    // Every target hive is checked for writability before any is written, so a refusal found up
    // front changes nothing.
    for (HiveId h : targets) {
        if (!hiveWritable(h)) return ERROR_ACCESS_DENIED;
    }
    LONG result = ERROR_SUCCESS;
    // A failure in one hive does not stop the other; the last failing status is returned.
    for (HiveId h : targets) {
        LONG e = writeHive(h, [&](RegKey& root) {
            RegKey* key = writableKey(root, t.root, t.path, path, false);
            if (!key) return ERROR_FILE_NOT_FOUND;
            // The parent, found again by walking all but the last segment.
            RegKey* parent = nullptr;
            std::string full = joinPath(t.path, path);
            // The full path is cut at its last backslash: A\B has parent A, a single segment A has
            // the base as parent, and an empty path, naming the base itself, has none.
            if (auto slash = full.rfind('\\'); slash != std::string::npos) {
                parent = writableKey(root, t.root, std::string_view(full).substr(0, slash), {}, false);
            } else if (!full.empty()) {
                parent = writableKey(root, t.root, {}, {}, false);
            }
            return del(*key, parent);
        });
        if (e != ERROR_SUCCESS) result = e;
    }
    return result;
}

LONG deleteValueAt(const Target& t, std::string_view path, std::string_view name)
{
    View v = makeView(t.root, t.path, path);
    if (v.status != ERROR_SUCCESS) return v.status;
    std::vector<HiveId> targets;
    for (HiveId h : hivesOf(t.root)) {
        // Through Classes the machine hive's key is secondary; in every other case it is primary.
        const RegKey* k = (t.root == RootId::Classes && h == HiveId::Machine) ? v.secondary : v.primary;
        // Only hives that hold the value are written, so a value present in just one hive leaves
        // the other file untouched.
        if (k && k->value(name)) targets.push_back(h);
    }
    if (targets.empty()) return ERROR_FILE_NOT_FOUND;
    for (HiveId h : targets) {
        if (!hiveWritable(h)) return ERROR_ACCESS_DENIED;
    }
    LONG result = ERROR_SUCCESS;
    for (HiveId h : targets) {
        LONG e = writeHive(h, [&](RegKey& root) {
            RegKey* key = writableKey(root, t.root, t.path, path, false);
            return key && key->removeValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
        if (e != ERROR_SUCCESS) result = e;
    }
    return result;
}

// Deletes path and everything below it through deleteAt, in every hive that holds the key.
LONG deleteTreeAt(const Target& t, std::string_view path)
{
    bool whole = !hasSegments(path);
    return deleteAt(t, path, [&](RegKey& key, RegKey* parent) {
        if (whole) {
            // No subkey named: empty the key itself, as RegDeleteTree does.
            key.clearChildren();
            key.clearValues();
            return ERROR_SUCCESS;
        }
        if (!parent) return ERROR_ACCESS_DENIED;
        parent->removeChild(key.name());
        return ERROR_SUCCESS;
    });
}

// Copies the merged key into a new tree owned by the caller, named after primary when there is
// one, else after secondary.
std::unique_ptr<RegKey> mergedCopy(const RegKey* primary, const RegKey* secondary)
{
    auto copy = std::make_unique<RegKey>(primary ? primary->name() : secondary ? secondary->name() : "");
    if (secondary) copy->mergeFrom(*secondary);
    if (primary) copy->mergeFrom(*primary);  // the user's values win
    return copy;
}

}  // namespace

// Opens an existing key only. *result is cleared first, so every failure leaves it null. Write
// rights are checked against the hive at open time, so a handle asking for them on a read-only
// hive is refused here.
LONG RegOpenKeyEx(HKEY key, const std::string& subKey, DWORD, REGSAM sam, HKEY* result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Target t;
    if (LONG e = resolve(key, t)) return e;
    View v = makeView(t.root, t.path, subKey);
    if (v.status != ERROR_SUCCESS) return v.status;
    if (!v.exists()) return ERROR_FILE_NOT_FOUND;
    sam = normalizeAccess(sam);
    if (wantsWrite(sam) && !hiveWritable(writeHiveFor(t.root, v, t.path, subKey))) return ERROR_ACCESS_DENIED;
    *result = newHandle(t.root, joinPath(t.path, subKey), sam);
    return ERROR_SUCCESS;
}

// Opens subKey, creating it and any missing parents when the merged view lacks it. Creating needs
// KEY_CREATE_SUB_KEY on the parent handle, while opening an existing key only checks the requested
// write rights against its hive.
LONG RegCreateKeyEx(HKEY key, const std::string& subKey, DWORD, const char*, DWORD, REGSAM sam, void*, HKEY* result,
                    DWORD* disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!validKeyPath(subKey)) return ERROR_INVALID_PARAMETER;
    sam = normalizeAccess(sam);
    View v = makeView(t.root, t.path, subKey);
    if (v.status != ERROR_SUCCESS) return v.status;
    HiveId hive = writeHiveFor(t.root, v, t.path, subKey);
    bool created = false;
    if (!v.exists()) {
        if (!(t.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        if (!makeView(t.root, t.path).exists()) return ERROR_FILE_NOT_FOUND;  // the handle's key is gone
        // created stays false if another writer made the key between the view and this
        // transaction, and the disposition then reports an opened key.
        LONG e = writeHive(hive, [&](RegKey& root) { return createPath(root, t.root, t.path, subKey, &created); });
        if (e != ERROR_SUCCESS) return e;
    } else if (wantsWrite(sam) && !hiveWritable(hive)) {
        return ERROR_ACCESS_DENIED;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(t.root, joinPath(t.path, subKey), sam);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Predefined roots are not in the live set, and closing one does nothing.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    Handles& h = handles();
    {
        std::lock_guard lock(h.mutex);
        // Erasing under the lock makes a second close of the same handle fail with
        // ERROR_INVALID_HANDLE; the delete happens after the lock is released.
        if (!key || !h.live.erase(key)) return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const std::string& valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // No existence check is needed: a key gone from the hives simply has no value, which gives
    // ERROR_FILE_NOT_FOUND.
    View v = makeView(t.root, t.path);
    if (v.status != ERROR_SUCCESS) return v.status;
    const RegValue* value = v.value(valueName);
    if (!value) return ERROR_FILE_NOT_FOUND;
    return copyData(*value, type, data, size);
}

LONG RegSetValueEx(HKEY key, const std::string& valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!(t.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // A null buffer is accepted only with size 0, which stores an empty value.
    if (!data && size) return ERROR_INVALID_PARAMETER;
    if (!validName(valueName, kMaxValueName)) return ERROR_INVALID_PARAMETER;
    View v = makeView(t.root, t.path);
    if (v.status != ERROR_SUCCESS) return v.status;
    if (!v.exists()) return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> bytes = bytesOf(data, size);
    return writeHive(writeHiveFor(t.root, v, t.path, {}), [&](RegKey& root) {
        // The Classes prefix is created only when the handle names the root itself, so a value can
        // be set at the top of HKEY_CLASSES_ROOT in a hive that has no prefix yet.
        RegKey* k = writableKey(root, t.root, t.path, {}, !hasSegments(t.path));
        if (!k) return ERROR_FILE_NOT_FOUND;  // deleted meanwhile: not brought back
        k->setValue(valueName, type, std::move(bytes));
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, const std::string& valueName)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!(t.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // With an empty subpath the value is deleted from the handle's own key, in each hive that
    // holds it.
    return deleteValueAt(t, {}, valueName);
}

LONG RegDeleteKey(HKEY key, const std::string& subKey)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!hasSegments(t.path, subKey)) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
    View v = makeView(t.root, t.path, subKey);
    if (v.status != ERROR_SUCCESS) return v.status;
    // Refused when the merged view has subkeys, even if they all sit in a hive other than the one
    // the key is deleted from.
    if (v.exists() && v.subKeyCount() > 0) return ERROR_ACCESS_DENIED;
    return deleteAt(t, subKey, [](RegKey& k, RegKey* parent) {
        // Checked again in each hive's fresh tree, since a subkey may have been added after the
        // view was taken.
        if (!k.children().empty()) return ERROR_ACCESS_DENIED;
        if (!parent) return ERROR_ACCESS_DENIED;
        parent->removeChild(k.name());
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteTree(HKEY key, const std::string& subKey)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    return deleteTreeAt(t, subKey);
}

LONG RegCopyTree(HKEY source, const std::string& subKey, HKEY destination)
{
    Target s;
    if (LONG e = resolve(source, s)) return e;
    Target d;
    if (LONG e = resolve(destination, d)) return e;
    // Either right on the destination handle is enough.
    if (!(d.access & (KEY_CREATE_SUB_KEY | KEY_SET_VALUE))) return ERROR_ACCESS_DENIED;
    View sv = makeView(s.root, s.path, subKey);
    if (sv.status != ERROR_SUCCESS) return sv.status;
    if (!sv.exists()) return ERROR_FILE_NOT_FOUND;
    // A copy taken first, so that copying a key into its own subkey terminates.
    std::unique_ptr<RegKey> copy = mergedCopy(sv.primary, sv.secondary);
    View dv = makeView(d.root, d.path);
    if (dv.status != ERROR_SUCCESS) return dv.status;
    if (!dv.exists()) return ERROR_FILE_NOT_FOUND;
    // The copy goes to the hive chosen for the destination key and is merged into it by mergeFrom;
    // the Classes prefix is made when the destination is that root itself.
    return writeHive(writeHiveFor(d.root, dv, d.path, {}), [&](RegKey& root) {
        RegKey* k = writableKey(root, d.root, d.path, {}, !hasSegments(d.path));
        if (!k) return ERROR_FILE_NOT_FOUND;
        k->mergeFrom(*copy);
        return ERROR_SUCCESS;
    });
}

// Names the subkey at index in the merged order; an index past the last gives ERROR_NO_MORE_ITEMS.
// Keys carry no class here, so the class buffer is set to empty and its size to 0.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* cls, DWORD* clsSize, void*)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!(t.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    View v = makeView(t.root, t.path);
    if (v.status != ERROR_SUCCESS) return v.status;
    if (!v.exists()) return ERROR_FILE_NOT_FOUND;
    const RegKey* k = v.subKeyAt(index);
    if (!k) return ERROR_NO_MORE_ITEMS;
    if (LONG e = copyName(k->name(), name, nameSize)) return e;
    if (cls && clsSize && *clsSize) cls[0] = '\0';
    if (clsSize) *clsSize = 0;
    return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    View v = makeView(t.root, t.path);
    if (v.status != ERROR_SUCCESS) return v.status;
    if (!v.exists()) return ERROR_FILE_NOT_FOUND;
    const RegValue* value = v.valueAt(index);
    if (!value) return ERROR_NO_MORE_ITEMS;
    // The name is copied first; when it does not fit, the data is not copied at all.
    if (LONG e = copyName(value->name, name, nameSize)) return e;
    return copyData(*value, type, data, dataSize);
}

// Counts follow the merged view, with a name present in both hives counted once; requires
// KEY_QUERY_VALUE.
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values)
{
    Target t;
    if (LONG e = resolve(key, t)) return e;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    View v = makeView(t.root, t.path);
    if (v.status != ERROR_SUCCESS) return v.status;
    if (!v.exists()) return ERROR_FILE_NOT_FOUND;
    if (subKeys) *subKeys = static_cast<DWORD>(v.subKeyCount());
    if (values) *values = static_cast<DWORD>(v.valueCount());
    return ERROR_SUCCESS;
}

namespace zv::reg {

namespace {

// The convenience layer takes a root or an opened key; it does not check the
// handle's access, as it opens keys for itself.
std::optional<Target> targetOf(HKEY root)
{
    Target t;
    if (resolve(root, t) != ERROR_SUCCESS) return std::nullopt;
    // Full access replaces the handle's own, so no operation below is refused for the rights the
    // handle was opened with.
    t.access = KEY_ALL_ACCESS;
    return t;
}

// A bad hive reads as a missing value.
const RegValue* find(const View& v, const std::string& name)
{
    return v.status == ERROR_SUCCESS ? v.value(name) : nullptr;
}

}  // namespace

// Accepts REG_SZ and REG_EXPAND_SZ, cut at the first NUL; the expand form is returned as stored.
std::optional<std::string> getString(HKEY root, const std::string& path, const std::string& name)
{
    auto t = targetOf(root);
    if (!t) return std::nullopt;
    View v = makeView(t->root, t->path, path);
    const RegValue* value = find(v, name);
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    return stringOf(*value);
}

std::optional<DWORD> getDword(HKEY root, const std::string& path, const std::string& name)
{
    auto t = targetOf(root);
    if (!t) return std::nullopt;
    View v = makeView(t->root, t->path, path);
    const RegValue* value = find(v, name);
    // Only a REG_DWORD of exactly four bytes counts; the bytes 0a 00 00 00 give 10.
    if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
    const auto& d = value->data;
    return DWORD(d[0]) | DWORD(d[1]) << 8 | DWORD(d[2]) << 16 | DWORD(d[3]) << 24;
}

std::optional<std::vector<BYTE>> getBinary(HKEY root, const std::string& path, const std::string& name)
{
    auto t = targetOf(root);
    if (!t) return std::nullopt;
    View v = makeView(t->root, t->path, path);
    const RegValue* value = find(v, name);
    // A value of any type is returned as its raw bytes.
    if (!value) return std::nullopt;
    return value->data;
}

LONG setString(HKEY root, const std::string& path, const std::string& name, const std::string& value)
{
    auto t = targetOf(root);
    if (!t) return ERROR_INVALID_HANDLE;
    // setValueAt creates the key and its parents as needed, unlike RegSetValueEx.
    return setValueAt(*t, path, name, REG_SZ, stringBytes(value));
}

LONG setDword(HKEY root, const std::string& path, const std::string& name, DWORD value)
{
    auto t = targetOf(root);
    if (!t) return ERROR_INVALID_HANDLE;
    // Stored least significant byte first, the layout getDword reads.
    return setValueAt(*t, path, name, REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)});
}

LONG setBinary(HKEY root, const std::string& path, const std::string& name, const std::vector<BYTE>& value)
{
    auto t = targetOf(root);
    if (!t) return ERROR_INVALID_HANDLE;
    return setValueAt(*t, path, name, REG_BINARY, value);
}

LONG deleteValue(HKEY root, const std::string& path, const std::string& name)
{
    auto t = targetOf(root);
    if (!t) return ERROR_INVALID_HANDLE;
    return deleteValueAt(*t, path, name);
}

LONG deleteTree(HKEY root, const std::string& path)
{
    auto t = targetOf(root);
    if (!t) return ERROR_INVALID_HANDLE;
    return deleteTreeAt(*t, path);
}

// A malformed hive reads as no key.
bool keyExists(HKEY root, const std::string& path)
{
    auto t = targetOf(root);
    if (!t) return false;
    View v = makeView(t->root, t->path, path);
    return v.status == ERROR_SUCCESS && v.exists();
}

std::vector<std::string> subKeys(HKEY root, const std::string& path)
{
    std::vector<std::string> names;
    auto t = targetOf(root);
    if (!t) return names;
    View v = makeView(t->root, t->path, path);
    if (v.status != ERROR_SUCCESS) return names;
    // Calls subKeyAt until it answers null, giving the merged order: primary's names, then the
    // rest.
    for (size_t i = 0; const RegKey* k = v.subKeyAt(i); ++i) names.push_back(k->name());
    return names;
}

std::vector<std::string> valueNames(HKEY root, const std::string& path)
{
    std::vector<std::string> names;
    auto t = targetOf(root);
    if (!t) return names;
    View v = makeView(t->root, t->path, path);
    if (v.status != ERROR_SUCCESS) return names;
    for (size_t i = 0; const RegValue* value = v.valueAt(i); ++i) names.push_back(value->name);
    return names;
}

std::string hivePath(HKEY root)
{
    auto t = targetOf(root);
    if (!t) return {};
    // HKEY_CLASSES_ROOT spans two files, so it has no single path and gives an empty string, as an
    // unknown handle does.
    switch (t->root) {
    case RootId::User: return hiveFile(HiveId::User);
    case RootId::Machine: return hiveFile(HiveId::Machine);
    case RootId::Classes: break;
    }
    return {};
}

// The last malformed hive the store reported, empty when there is none or when that file has
// parsed since.
std::string lastHiveError() { return lastError(); }

}  // namespace zv::reg
