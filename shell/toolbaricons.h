#pragma once
// The toolbar buttons' images: 16 by 16 pixels, drawn by the program itself.

#include <QIcon>

namespace zv::shell {

// The image of a command's button; a null icon for a command without one.
QIcon commandIcon(int command);
bool hasCommandIcon(int command);

}  // namespace zv::shell
