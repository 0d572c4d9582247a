#pragma once
// Per-thread error info (SetErrorInfo/GetErrorInfo) and the helpers servers use
// to report a failure with a source and a description.

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
// Hands out the thread's error info and clears the slot; S_FALSE when there is none.
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);

namespace zv {

ComPtr<IErrorInfo> makeErrorInfo(const Bstr& source, const Bstr& description, const GUID& iid = GUID_NULL);
// Sets the thread's error info and answers hr, for `return zv::reportError(E_FAIL, "Lib.Class.1", text);`
HRESULT reportError(HRESULT hr, const Bstr& source, const Bstr& description, const GUID& iid = GUID_NULL);
// Clears the thread's error info (a successful call leaves none behind).
void clearErrorInfo();

}  // namespace zv
