#pragma once
// The text the container shows when no code view can be: a translation of the
// key when the engine's translation service has one, else the English text.

#include <string>

#include "common/zvom.h"

namespace zv::codecontainer {

inline constexpr const char* kUnableShowCode = "FP_T_UnableShowCode";
inline constexpr const char* kUnableShowCodeText = "View is empty. Unable to show the code for this page.";
inline constexpr const char* kPageNotSelected = "FP_T_PageNotSelected";
inline constexpr const char* kPageNotSelectedText = "View is empty. Please select a page.";
// What the area says before anything was selected.
inline constexpr const char* kInitialText = "View is empty. Please, select page.";

// E_FAIL without an application or a translation service (*text is then english).
HRESULT emptyViewText(IZVApplication* application, const char* key, const char* english, std::string* text);

}  // namespace zv::codecontainer
