#pragma once
// Running a dialog page for a caller: checks, the external object, the modal
// dialog and the result rules (S_OK with the page's returnValue, "" for an
// empty or null one; S_FALSE with an empty result when cancelled; a failure,
// with error info, when the page cannot be shown).

#include "dialoglink.h"

class QWidget;

namespace zv::htmldialogs {

class CHTMLDialog;

// owner: the window the dialog belongs to (null: the active window). result is
// always written, except with kWebCallMustWait, which asks the page to repeat
// the call once the browser is free.
HRESULT runDialog(const DialogRequest& request, QWidget* owner, Variant* result);

// The dialog that opened last and has not ended, process-wide.
CHTMLDialog* currentDialog();
void setCurrentDialog(CHTMLDialog* dialog);

}  // namespace zv::htmldialogs
