#pragma once
// Conversions between the component model's strings and Qt's.

#include "platform/com/bstr.h"

#include <QString>
#include <string>

namespace zv {

inline QString qstr(const Bstr& b) { return QString::fromStdU16String(std::u16string(b.view())); }
inline Bstr bstr(const QString& s) { return Bstr(s.toStdU16String()); }

}  // namespace zv
