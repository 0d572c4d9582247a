/*
 * Defines GUID with member-wise comparison, a constexpr parser for the braced form, a consteval
 * wrapper that checks constants at compile time, and a std::hash. parse accepts upper or lower
 * case, while toString always writes upper case. IID and CLSID are the same type, so they share
 * the parser and the hash.
 */
#pragma once
// GUIDs: parsed from and formatted to "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/types.h"

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    // The defaulted ordering compares Data1, then Data2, then Data3, then the bytes of Data4 in
    // turn.
    friend constexpr auto operator<=>(const GUID&, const GUID&) = default;

    // Parses the registry form with braces; nullopt for anything else.
    static constexpr std::optional<GUID> parse(std::string_view s)
    {
        if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
            s[24] != '-')
            return std::nullopt;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Reads n hex digits from pos into out, so "1A" gives 0x1A. At most 8 digits are read,
        // which fits easily in 64 bits.
        auto read = [&](size_t pos, size_t n, uint64_t& out) {
            out = 0;
            for (size_t i = 0; i < n; ++i) {
                int h = hex(s[pos + i]);
                if (h < 0) return false;
                out = (out << 4) | static_cast<uint64_t>(h);
            }
            return true;
        };
        GUID g;
        uint64_t v = 0;
        if (!read(1, 8, v)) return std::nullopt;
        g.Data1 = static_cast<uint32_t>(v);
        if (!read(10, 4, v)) return std::nullopt;
        g.Data2 = static_cast<uint16_t>(v);
        if (!read(15, 4, v)) return std::nullopt;
        g.Data3 = static_cast<uint16_t>(v);
        // The first two Data4 bytes come before the hyphen at 24, and the other six start at 25.
        for (size_t i = 0; i < 2; ++i) {
            if (!read(20 + 2 * i, 2, v)) return std::nullopt;
            g.Data4[i] = static_cast<uint8_t>(v);
        }
        for (size_t i = 0; i < 6; ++i) {
            if (!read(25 + 2 * i, 2, v)) return std::nullopt;
            g.Data4[2 + i] = static_cast<uint8_t>(v);
        }
        return g;
    }

    // For GUID constants in headers: a malformed literal fails to compile.
    static consteval GUID fromLiteral(std::string_view s)
    {
        auto g = parse(s);
        // Throwing during consteval evaluation is a compile error, which is what rejects a
        // malformed ZV_GUID literal.
        if (!g) throw "malformed GUID literal";
        return *g;
    }

    std::string toString() const;  // upper-case, with braces
    bool isNull() const { return *this == GUID{}; }
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

// Declares a GUID constant: ZV_GUID(CLSID_Foo, "{...}");
#define ZV_GUID(name, text) inline constexpr GUID name = GUID::fromLiteral(text)

template <> struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept
    {
        // Data1, Data2 and Data3 fill exactly 64 bits, and Data4's eight bytes form a second word
        // that is multiplied by a fixed odd constant before the two are mixed.
        uint64_t a = (uint64_t(g.Data1) << 32) | (uint64_t(g.Data2) << 16) | g.Data3;
        uint64_t b = 0;
        for (auto x : g.Data4) b = (b << 8) | x;
        return std::hash<uint64_t>()(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};

// COM's string functions: "{...}" to GUID and back.
HRESULT IIDFromString(std::string_view text, IID* out);
HRESULT CLSIDFromString(std::string_view text, CLSID* out);
std::string StringFromGUID(const GUID& g);
