#pragma once
// Walks over the host's web windows and their page windows.

#include <functional>
#include <string>

#include "common/zvfphost.h"
#include "platform/com/comptr.h"

namespace zv::frontpage {

// The window the host gives for its web at url; null when it has no such web.
ComPtr<IHostWebWindow> WebWindowOfUrl(IHostApplication* host, const std::u16string& url);

// Calls visit for each page window of window, in the host's order, until visit
// answers true. The host's first failure ends the walk and is answered.
HRESULT ForEachPageWindow(IHostWebWindow* window, const std::function<bool(IHostPageWindow*)>& visit);

// The same over the page windows of every web window of the host.
HRESULT ForEachPageWindow(IHostApplication* host, const std::function<bool(IHostPageWindow*)>& visit);

// The page window that shows document, in window or (without window) anywhere in the host.
ComPtr<IHostPageWindow> PageWindowOfDocument(IHostApplication* host, IHostWebWindow* window, IUnknown* document);

}  // namespace zv::frontpage
