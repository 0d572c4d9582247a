/*
 * Reads and writes values under HKEY_CURRENT_USER keys with caller-chosen buffer sizes. Both
 * readers open keys through openForReading, which creates a missing key and reports it as Created
 * so that nothing is read from a key known to be empty, and both build results with valueOf.
 */
#include "regvalues.h"

#include "platform/registry/registry.h"

namespace zv::frontpage {

namespace {

// Opens (creating when missing) an HKEY_CURRENT_USER key for reading; *h is set only for an existing key.
KeyOpen openForReading(const std::string& key, HKEY* h)
{
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, h,
                       &disposition) != ERROR_SUCCESS)
        return KeyOpen::Failed;
    // A key created just now holds no values, so it is closed and *h is cleared.
    if (disposition == REG_CREATED_NEW_KEY) {
        RegCloseKey(*h);
        *h = nullptr;
        return KeyOpen::Created;
    }
    return KeyOpen::Existing;
}

RegValue valueOf(std::string name, DWORD type, const std::vector<BYTE>& data, DWORD size)
{
    RegValue v;
    v.name = std::move(name);
    v.type = type;
    v.size = size;
    size_t len = size;
    // Only one trailing NUL is dropped from REG_SZ data while size keeps the stored count: "ab"
    // stored as 3 bytes gives data "ab" and size 3.
    if (type == REG_SZ && len > 0 && data[len - 1] == 0) --len;
    v.data.assign(reinterpret_cast<const char*>(data.data()), len);
    return v;
}

}  // namespace

KeyOpen ReadValues(const std::string& key, DWORD nameChars, DWORD dataBytes, std::vector<RegValue>* values)
{
    values->clear();
    HKEY h = nullptr;
    KeyOpen open = openForReading(key, &h);
    if (open != KeyOpen::Existing) return open;
    std::vector<char> name(nameChars);
    std::vector<BYTE> data(dataBytes);
    // The sizes are reset before each call because RegEnumValue overwrites them. Enumeration ends
    // at the first failure, whether the end of the values or a value too large for the buffers.
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = nameChars, dataSize = dataBytes, type = 0;
        if (RegEnumValue(h, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS) break;
        values->push_back(valueOf(std::string(name.data(), nameSize), type, data, dataSize));
    }
    RegCloseKey(h);
    return KeyOpen::Existing;
}

KeyOpen ReadValue(const std::string& key, const std::string& name, DWORD dataBytes, std::optional<RegValue>* value)
{
    value->reset();
    HKEY h = nullptr;
    KeyOpen open = openForReading(key, &h);
    if (open != KeyOpen::Existing) return open;
    std::vector<BYTE> data(dataBytes);
    DWORD type = 0, size = dataBytes;
    // A missing or too-large value leaves *value empty while the key still reports Existing.
    if (RegQueryValueEx(h, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
        *value = valueOf(name, type, data, size);
    RegCloseKey(h);
    return KeyOpen::Existing;
}

bool WriteString(const std::string& key, const std::string& name, const std::string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size includes the terminating NUL that c_str() provides.
    LONG rc = RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

}  // namespace zv::frontpage
