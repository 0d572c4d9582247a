#pragma once
// Readable Variants in test failures.

#include <ostream>

#include "platform/com/variant.h"

inline void PrintTo(const Variant& v, std::ostream* os)
{
    *os << "vt " << v.vt();
    Variant text;
    if (!v.isArray() && v.vt() != VT_DISPATCH && v.vt() != VT_UNKNOWN &&
        SUCCEEDED(Variant::ChangeType(&text, v, 0, VT_BSTR))) {
        std::string s = text.bstrVal().toUtf8();
        if (s.size() > 200) s = s.substr(0, 200) + "...";
        *os << " \"" << s << '"';
    }
}
