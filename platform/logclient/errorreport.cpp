/*
 * Reads the description from the calling thread's error info, and shows a given text in an error
 * box or, when that text is empty, calls the caller's trace callback instead.
 */
#include "errorreport.h"

#include "platform/com/comptr.h"
#include "platform/com/errorinfo.h"
#include "platform/ui/messagebox.h"

namespace zv {

Bstr threadErrorText()
{
    Bstr message;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(&message);
    return message;
}

void showErrorOrTrace(const Bstr& text, const std::function<void()>& trace)
{
    if (!text.isEmpty())
        MessageBox(GetActiveWindow(), text.toUtf8(), "Error", MB_OK | MB_ICONERROR);
    else if (trace)
        trace();
}

}  // namespace zv
