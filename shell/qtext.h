#pragma once
// UTF-8 texts of the shell shown in Qt widgets.

#include <QString>
#include <string_view>

namespace zv::shell {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace zv::shell
