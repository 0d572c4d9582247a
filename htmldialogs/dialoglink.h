#pragma once
// What a dialog page's window.external needs of the dialog that shows it, and
// what it takes to open a dialog.

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv::htmldialogs {

enum class DialogKind { Fixed, Resizable };

struct DialogRequest {
    DialogKind kind = DialogKind::Fixed;
    Bstr path;        // as the caller wrote it
    Variant args[3];  // the page's dialogArguments, 2 and 3 (empty for null pointers)
    Variant customData;
    ComPtr<IDispatch> customObject;
};

// The caller's argument pointers as the page sees them: a null pointer and an
// omitted script argument are both empty.
inline Variant argumentOf(const Variant* p)
{
    if (!p || p->isMissing()) return Variant();
    return p->isByRef() ? p->dereferenced() : *p;
}

// The dialog a page runs in, while it runs.
class DialogLink {
public:
    virtual void endDialog(int code) = 0;  // IDOK or IDCANCEL
    virtual void resizeByPage(LONG cx, LONG cy) = 0;
    virtual void setCaption(const Bstr& title) = 0;
    // Opens a dialog on top of this one and answers the dialog host's result.
    virtual HRESULT openNested(const DialogRequest& request, Variant* result) = 0;

protected:
    ~DialogLink() = default;
};

// The versioned ProgIDs the runtime reports its failures under.
inline constexpr const char* kDialogCtrlSource = "TamsinDialog.TamsinDialogCtrl.1";
inline constexpr const char* kExternalSource = "TamsinDialog.TamsinExternal.1";

}  // namespace zv::htmldialogs
