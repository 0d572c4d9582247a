#pragma once
// Texts of the dialogs' data shown in Qt widgets.

#include <QString>
#include <string>

namespace zv::dialogs {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace zv::dialogs
