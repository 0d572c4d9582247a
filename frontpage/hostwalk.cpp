/*
 * Finds host objects by walking the host's COM collections of webs, web windows and page windows.
 * walk goes through one web window's page windows and stops when visit answers true, setting a
 * flag that the caller owns. The host-wide ForEachPageWindow shares that one flag across every web
 * window, so the first true ends the whole walk. PageWindowOfDocument is built on these walks.
 */
#include "hostwalk.h"

namespace zv::frontpage {

namespace {

// Walks window's page windows; *stop is set when visit asked to stop.
HRESULT walk(IHostWebWindow* window, const std::function<bool(IHostPageWindow*)>& visit, bool* stop)
{
    ComPtr<IHostPageWindows> pages;
    HRESULT hr = window ? window->get_PageWindows(pages.put()) : E_POINTER;
    // A null window answers E_POINTER, and a call that succeeds but gives no collection answers
    // E_FAIL.
    if (FAILED(hr) || !pages) return FAILED(hr) ? hr : E_FAIL;
    LONG n = 0;
    if (FAILED(hr = pages->get_Count(&n))) return hr;
    // The flag is checked before the first item, so a flag that is already set visits nothing and
    // still answers S_OK.
    for (LONG i = 0; i < n && !*stop; ++i) {
        ComPtr<IHostPageWindow> pw;
        if (FAILED(hr = pages->get_Item(i, pw.put()))) return hr;
        if (pw && visit(pw.get())) *stop = true;
    }
    return S_OK;
}

}  // namespace

ComPtr<IHostWebWindow> WebWindowOfUrl(IHostApplication* host, const std::u16string& url)
{
    ComPtr<IHostWebs> webs;
    LONG n = 0;
    if (!host || FAILED(host->get_Webs(webs.put())) || !webs || FAILED(webs->get_Count(&n))) return nullptr;
    for (LONG i = 0; i < n; ++i) {
        ComPtr<IHostWeb> web;
        ComPtr<IHostWebWindow> window;
        Bstr webUrl;
        // URLs are compared exactly, case included. A match whose window cannot be fetched is
        // passed over, and the search goes on.
        if (SUCCEEDED(webs->get_Item(i, web.put())) && web && SUCCEEDED(web->get_Url(&webUrl)) && webUrl.str() == url &&
            SUCCEEDED(web->get_WebWindow(window.put())))
            return window;
    }
    return nullptr;
}

HRESULT ForEachPageWindow(IHostWebWindow* window, const std::function<bool(IHostPageWindow*)>& visit)
{
    bool stop = false;
    return walk(window, visit, &stop);
}

HRESULT ForEachPageWindow(IHostApplication* host, const std::function<bool(IHostPageWindow*)>& visit)
{
    ComPtr<IHostWebWindows> windows;
    HRESULT hr = host ? host->get_WebWindows(windows.put()) : E_POINTER;
    if (FAILED(hr) || !windows) return FAILED(hr) ? hr : E_FAIL;
    LONG n = 0;
    if (FAILED(hr = windows->get_Count(&n))) return hr;
    bool stop = false;
    for (LONG i = 0; i < n && !stop; ++i) {
        ComPtr<IHostWebWindow> w;
        // A window that cannot be fetched is skipped and walk's failures are ignored, so one
        // broken window does not stop the others.
        if (FAILED(windows->get_Item(i, w.put())) || !w) continue;
        walk(w.get(), visit, &stop);
    }
    return S_OK;
}

ComPtr<IHostPageWindow> PageWindowOfDocument(IHostApplication* host, IHostWebWindow* window, IUnknown* document)
{
    ComPtr<IHostPageWindow> found;
    auto visit = [&](IHostPageWindow* pw) {
        ComPtr<IHostPageDocument> doc;
        // Documents are matched by COM identity, not by pointer value. A page window whose
        // document cannot be read is passed over.
        if (FAILED(pw->get_Document(doc.put())) || !IsSameObject(doc.get(), document)) return false;
        found = pw;
        return true;
    };
    // A given window limits the search to it; otherwise every web window of the host is searched.
    // The walk's HRESULT is dropped, and found stays null when nothing matched.
    if (window)
        ForEachPageWindow(window, visit);
    else
        ForEachPageWindow(host, visit);
    return found;
}

}  // namespace zv::frontpage
