#pragma once
// IViewPort over the page view control's IZVView, for the frame to hand the
// router: view() answers the control's interface while it exists (null
// otherwise), hasFocus() whether the keyboard focus is inside the view.

#include <functional>

#include "common/zvviews.h"
#include "ports.h"

namespace zv::shell {

class CZVViewPort : public IViewPort {
public:
    CZVViewPort(std::function<IZVView*()> view, std::function<bool()> hasFocus)
        : view_(std::move(view)), focus_(std::move(hasFocus))
    {}

    bool available() override { return view() != nullptr; }
    HRESULT execCommand(LONG command, const Variant& in, Variant* out) override
    {
        IZVView* v = view();
        return v ? v->ExecCommand(command, DECMDEXECOPT_DODEFAULT, in, out) : E_UNEXPECTED;
    }
    HRESULT queryStatus(LONG command, LONG* status) override
    {
        IZVView* v = view();
        return v ? v->QueryStatus(command, status) : E_UNEXPECTED;
    }
    HRESULT canClose() override
    {
        IZVView* v = view();
        return v ? v->CanClose() : S_OK;
    }
    HRESULT closePage() override
    {
        IZVView* v = view();
        return v ? v->ClosePage() : S_OK;
    }
    HRESULT activate() override
    {
        IZVView* v = view();
        return v ? v->Activate(1) : S_OK;
    }
    bool hasFocus() override { return focus_ && focus_(); }

private:
    IZVView* view() { return view_ ? view_() : nullptr; }

    std::function<IZVView*()> view_;
    std::function<bool()> focus_;
};

}  // namespace zv::shell
