#pragma once
// The class registry: creation by CLSID or ProgID through HKEY_CLASSES_ROOT.
// In-process servers are lib<Name>.so modules loaded with dlopen on first use
// and kept; local servers are programs reached over a Unix socket.

#include <string>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
void CoUninitialize();

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* reserved, REFIID riid, void** ppv);
// "Lib.Class" or "Lib.Class.1" (following CurVer) or "{...}"; CO_E_CLASSSTRING when unknown.
HRESULT CLSIDFromProgID(std::u16string_view progid, CLSID* out);
HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out);
HRESULT ProgIDFromCLSID(REFCLSID clsid, Bstr* out);

namespace zv {

template <class T> HRESULT createInstance(REFCLSID clsid, ComPtr<T>* out, DWORD clsctx = CLSCTX_ALL)
{
    return CoCreateInstance(clsid, nullptr, clsctx, uuidof<T>(), out->putVoid());
}
template <class T> HRESULT createInstance(std::string_view progidOrClsid, ComPtr<T>* out, DWORD clsctx = CLSCTX_ALL)
{
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progidOrClsid, &clsid);
    if (FAILED(hr)) return hr;
    return createInstance(clsid, out, clsctx);
}

// Class facts read from the registry: the flags that hosts and pages check.
bool isControlClass(REFCLSID clsid);        // registered with the Control key
bool isCreatableFromPages(REFCLSID clsid);  // registered in the safe-for-scripting category

}  // namespace zv
