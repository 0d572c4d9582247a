#pragma once
// A Win32-shaped registry over hive files in regedit's text format
// ("Windows Registry Editor Version 5.00", UTF-8).
//   HKEY_CURRENT_USER:  $ZV_USER_HIVE, else $XDG_CONFIG_HOME/zorvane/user.reg (~/.config/...)
//   HKEY_LOCAL_MACHINE: $ZV_MACHINE_HIVE, else <installation root>/registry/machine.reg
//   HKEY_CLASSES_ROOT:  Software\Classes of both, the user's first.
// The hive paths are resolved on every call (tests switch them with the
// environment). Key and value names compare without case and keep the case
// they were written with; enumeration keeps the order of creation. Several
// processes share the hives: writes lock, re-read when changed, and replace the
// file atomically; reads re-read only when the file changed.
//
// Names are UTF-8. Results are Win32 error codes (ERROR_SUCCESS, ...).
//
// Writes through HKEY_CLASSES_ROOT go to the user's hive when the key exists there,
// else to the machine's; deletions through it remove the key or value from both.
// Writing a hive needs write access to its file and folder (ERROR_ACCESS_DENIED).
// A malformed hive file is never overwritten: every call on its root answers
// ERROR_BADDB and lastHiveError() says where the file is broken.
// An opened key names a root and a path; when the key is deleted meanwhile, calls
// through the handle answer ERROR_FILE_NOT_FOUND and never bring it back.

#include <optional>
#include <string>
#include <vector>

#include "platform/com/types.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// Predefined roots (the Windows values, so they never collide with opened keys).
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_OUTOFMEMORY = 14;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_CANTWRITE = 1013;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The Win32 functions. subKey may be empty or use "\" separators. Value name ""
// is the key's default value.
LONG RegOpenKeyEx(HKEY key, const std::string& subKey, DWORD options, REGSAM sam, HKEY* result);
LONG RegCreateKeyEx(HKEY key, const std::string& subKey, DWORD reserved, const char* cls, DWORD options, REGSAM sam,
                    void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// data may be null to ask for the size; *size is in bytes (REG_SZ includes the terminating NUL).
LONG RegQueryValueEx(HKEY key, const std::string& valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, const std::string& valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, const std::string& valueName);
LONG RegDeleteKey(HKEY key, const std::string& subKey);   // only a key without subkeys
LONG RegDeleteTree(HKEY key, const std::string& subKey);  // the key with everything below it
LONG RegCopyTree(HKEY source, const std::string& subKey, HKEY destination);
// name receives the subkey's (or value's) name. *nameSize is the buffer's size in
// characters, room for the NUL included, on input, and the name's length without
// the NUL on output; when the name does not fit: ERROR_MORE_DATA, and *nameSize
// is the size needed (NUL included). Past the last item: ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* cls, DWORD* clsSize,
                  void* lastWrite);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* dataSize);
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values);

// A convenient C++ layer over the same store, used by most code.
namespace zv::reg {

std::optional<std::string> getString(HKEY root, const std::string& path, const std::string& name);
std::optional<DWORD> getDword(HKEY root, const std::string& path, const std::string& name);
std::optional<std::vector<BYTE>> getBinary(HKEY root, const std::string& path, const std::string& name);
LONG setString(HKEY root, const std::string& path, const std::string& name, const std::string& value);
LONG setDword(HKEY root, const std::string& path, const std::string& name, DWORD value);
LONG setBinary(HKEY root, const std::string& path, const std::string& name, const std::vector<BYTE>& value);
LONG deleteValue(HKEY root, const std::string& path, const std::string& name);
LONG deleteTree(HKEY root, const std::string& path);
bool keyExists(HKEY root, const std::string& path);
std::vector<std::string> subKeys(HKEY root, const std::string& path);
std::vector<std::string> valueNames(HKEY root, const std::string& path);

// The file behind a root, as resolved now; and the last parse error of a hive
// ("<file>:<line>: <reason>"), empty when none.
std::string hivePath(HKEY root);
std::string lastHiveError();

}  // namespace zv::reg
