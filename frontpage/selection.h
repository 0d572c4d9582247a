#pragma once
// The rules of selection tracking: the caret marker, the position it gives in
// a page's HTML, and the generated block comments trimmed from a selection's edges.

#include <string>

#include "common/zvfphost.h"
#include "platform/com/comptr.h"

namespace zv::frontpage {

inline constexpr char16_t kCaretMarker[] = u"7B4ECA3E578D";

// The caret's position: where the marker sits in html, 3 characters further for
// a form control (its tag name as the document reports it, exactly); -1 without marker.
long CaretPosition(const std::u16string& htmlWithMarker, const std::u16string& selectedTag);

// Counts the whitespace-separated "&nbsp;" entities and comments at both edges of
// a selection's HTML; true when one of them is a generated block comment
// (its text begins with BEGIN or END).
bool TrimSelectionMarkers(const std::u16string& html, long* leading, long* trailing);

// The element a selection stands for: the active element when the selection's
// parent holds it; else a drop-down list child ("select", exactly) whose text
// range is the selection; else the parent. outerStep: an element whose outer
// HTML has no "<" (text only) gives way to its parent. Null without a parent.
ComPtr<IHostElement> SelectedElement(IHostElement* parent, IHostElement* active, bool outerStep);

}  // namespace zv::frontpage
