/*
 * Wraps each view call. Without a view control, status answers -1, exec an empty VARIANT, canClose
 * true, and closePage and activate do nothing, none of them calling the view. A failed HRESULT is
 * reported and turned into that same answer.
 */
#include "viewcalls.h"

#include "shell/commandids.h"
#include "shell/shellcodes.h"

namespace zv::shell {

void CViewCalls::report(HRESULT hr, int code)
{
    try {
        zv::check(hr);
    } catch (const ComError& e) {
        shell_.reportComError(e, code);
    }
}

LONG CViewCalls::status(LONG command)
{
    if (!view_.available()) return -1;
    LONG s = 0;
    HRESULT hr = view_.queryStatus(command, &s);
    if (FAILED(hr)) {
        // A run of failing status queries reports only its first failure; the next success clears
        // the flag, so a later failure is reported again.
        if (!statusReported_) {
            statusReported_ = true;
            report(hr, kCodeViewStatus);
        }
        return -1;
    }
    statusReported_ = false;
    return s;
}

bool CViewCalls::isEnabled(LONG command) { return view::statusEnabled(status(command)); }

bool CViewCalls::isChecked(LONG command) { return view::statusChecked(status(command)); }

Variant CViewCalls::exec(LONG command, const Variant& in, int errorCode)
{
    if (!view_.available()) return Variant();
    Variant out;
    HRESULT hr = view_.execCommand(command, in, &out);
    if (FAILED(hr)) {
        report(hr, errorCode ? errorCode : kCodeViewCommand);
        return Variant();
    }
    return out;
}

Variant CViewCalls::execQuietly(LONG command, const Variant& in)
{
    if (!view_.available()) return Variant();
    Variant out;
    HRESULT hr = view_.execCommand(command, in, &out);
    if (FAILED(hr)) {
        // Keeps its own flag, apart from status, so timer updates and status queries each report
        // their own first failure.
        if (!updateReported_) {
            updateReported_ = true;
            report(hr, kCodeViewCommand);
        }
        return Variant();
    }
    updateReported_ = false;
    return out;
}

bool CViewCalls::canClose()
{
    // Without a view nothing holds the page.
    if (!view_.available()) return true;
    HRESULT hr = view_.canClose();
    if (FAILED(hr)) {
        report(hr, kCodeViewCanClose);
        // A failing question keeps the page; among the successes only S_OK lets it go, so S_FALSE
        // keeps it too.
        return false;
    }
    return hr == S_OK;
}

void CViewCalls::closePage()
{
    if (!view_.available()) return;
    HRESULT hr = view_.closePage();
    if (FAILED(hr)) report(hr, kCodeViewClosePage);
}

void CViewCalls::activate()
{
    if (!view_.available()) return;
    HRESULT hr = view_.activate();
    if (FAILED(hr)) report(hr, kCodeViewActivate);
}

}  // namespace zv::shell
