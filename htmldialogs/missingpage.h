#pragma once
// The error box for a dialog page that does not exist, and the failure for a
// path that names something other than a file.

#include "platform/com/unknown.h"

namespace zv::htmldialogs {

// Shows the translated "TAMSIN_HTML_NOFILE" text under the "OM_ERROR_TITLE"
// caption, taken from customObject when it is the translation service; without
// one (or without the texts) the box still names the missing page, in English.
void showMissingPageBox(IDispatch* customObject, const Bstr& path);

// E_INVALIDARG with error info naming the path, from source (a versioned ProgID).
HRESULT pageNotAFile(const Bstr& path, const char* source);

}  // namespace zv::htmldialogs
