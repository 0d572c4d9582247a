#pragma once
// UTF-8 and UTF-16 strings of the component model, converted through Bstr.

#include "platform/com/bstr.h"

#include <string>

namespace zv {

inline std::u16string u16(const std::string& s) { return Bstr(s).str(); }
inline std::string u8(const std::u16string& s) { return Bstr(s).toUtf8(); }

}  // namespace zv
