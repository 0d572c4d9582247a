#pragma once
// The page view's calls as the commands and the frame use them: a failure is reported with
// the view host's code and gives an empty or false answer. The enable and
// control updates run many times a second, so their failures are reported once
// until a call of the same kind succeeds again.

#include "ports.h"

namespace zv::shell {

class CViewCalls {
public:
    CViewCalls(IShellPort& shell, IViewPort& view) : shell_(shell), view_(view) {}

    bool available() { return view_.available(); }
    // The view's status of a command; -1 when it could not be had (reported with 52).
    LONG status(LONG command);
    bool isEnabled(LONG command);
    bool isChecked(LONG command);
    // Runs a command; a failure is reported with errorCode (51 when 0) and gives an empty result.
    Variant exec(LONG command, const Variant& in = Variant(), int errorCode = 0);
    // As exec, for the updates that run on a timer.
    Variant execQuietly(LONG command, const Variant& in = Variant());
    bool canClose();
    void closePage();
    void activate();
    bool hasFocus() { return view_.available() && view_.hasFocus(); }

private:
    void report(HRESULT hr, int code);

    IShellPort& shell_;
    IViewPort& view_;
    bool statusReported_ = false;
    bool updateReported_ = false;
};

}  // namespace zv::shell
