#pragma once
// Button faces: pictures as the host takes them (PNG bytes, base64 encoded).

#include <string>

#include "platform/com/bstr.h"

namespace zv::frontpage {

// The face of one of the add-in's own icons; empty when it has none by that id.
Bstr IconFace(int id);
// The face drawn by a picture file (the engine's icons); empty when the file is not a PNG.
Bstr PictureFace(const std::string& path);

}  // namespace zv::frontpage
