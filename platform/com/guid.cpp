/*
 * Formats a GUID as upper-case hex in braces and builds COM's string-to-GUID functions on
 * GUID::parse. The two parsing functions differ only in the HRESULT they return for malformed
 * text.
 */
#include "platform/com/guid.h"

#include <cstdio>

std::string GUID::toString() const
{
    // The text is 38 characters (braces, 32 hex digits and 4 hyphens), and the buffer has one more
    // byte for the null that snprintf writes.
    char buf[39];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(Data1),
                  static_cast<unsigned>(Data2), static_cast<unsigned>(Data3), Data4[0], Data4[1], Data4[2], Data4[3],
                  Data4[4], Data4[5], Data4[6], Data4[7]);
    return std::string(buf, 38);
}

namespace {

// Both functions write GUID_NULL on failure so that callers never read a stale value.
HRESULT fromString(std::string_view text, GUID* out, HRESULT malformed)
{
    if (!out) return E_INVALIDARG;
    auto g = GUID::parse(text);
    *out = g.value_or(GUID_NULL);
    return g ? S_OK : malformed;
}

}  // namespace

HRESULT IIDFromString(std::string_view text, IID* out) { return fromString(text, out, E_INVALIDARG); }

HRESULT CLSIDFromString(std::string_view text, CLSID* out) { return fromString(text, out, CO_E_CLASSSTRING); }

std::string StringFromGUID(const GUID& g) { return g.toString(); }
