/*
 * A sunken frame whose ControlHost holds the page view control. Create makes the registered view
 * class, requires both IZVView and IControlWindow, puts the control in the host, keeps both
 * interfaces and hands the view the application. Destroy undoes these steps in reverse, and the
 * destructor calls it. Keys reach the view's accelerators only while that interface is held.
 */
#include "zvviewhelper.h"

#include <QVBoxLayout>

#include "frameworkapp.h"
#include "platform/com/classregistry.h"
#include "platform/control/controlhost.h"
#include "platform/control/controlwindowqt.h"
#include "shellcodes.h"

namespace zv::shell {

CZVViewHelper::CZVViewHelper(QWidget* parent) : QFrame(parent), host_(new zv::ControlHost(this))
{
    setObjectName(QStringLiteral("ZVViewHelper"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);  // the client edge
    auto* layout = new QVBoxLayout(this);
    // Margins equal to the frame width keep the host inside the drawn edge.
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->addWidget(host_);
    host_->setObjectName(QStringLiteral("ZVView"));
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the frame passes on to the hosted control.
    setFocusProxy(host_);
}

CZVViewHelper::~CZVViewHelper() { Destroy(); }

CZVViewHelper::Created CZVViewHelper::Create(CZVFrameworkApp& app)
{
    ComPtr<IUnknown> control;
    HRESULT hr = CoCreateInstance(CLSID_ZVView, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.putVoid());
    if (FAILED(hr) || !control) {
        app.TraceCode(0, kCodeViewNotCreated);
        // Only REGDB_E_CLASSNOTREG answers NotInstalled; any other failure, including success with
        // a null pointer, answers No.
        return hr == REGDB_E_CLASSNOTREG ? Created::NotInstalled : Created::No;
    }
    ComPtr<IZVView> view = control.as<IZVView>();
    if (!view) {
        app.TraceCode(0, kCodeViewNoInterface);
        return Created::No;
    }
    ComPtr<IControlWindow> accelerators = control.as<IControlWindow>();
    if (!accelerators) {
        app.TraceCode(0, kCodeViewNoAccelerators);
        return Created::No;
    }
    if (!host_->createControl(control.get())) {
        app.TraceCode(0, kCodeViewNotCreated);
        return Created::No;
    }
    // Both interfaces are kept before SetApplication, so that Destroy can release and detach them
    // if that call fails.
    view_ = view;
    accelerators_ = accelerators;
    // A view that refuses the engine cannot serve the frame: no frame without it.
    if (!app.guarded(kCodeViewCreateRaised, [&] { ZV_CHECK(view_->SetApplication(app.application())); })) {
        Destroy();
        return Created::No;
    }
    return Created::Yes;
}

void CZVViewHelper::Destroy()
{
    accelerators_.reset();
    if (view_) {
        // view_ is emptied before the call, so hasView already answers false while the view
        // detaches.
        ComPtr<IZVView> view = std::move(view_);
        view->SetApplication(nullptr);
    }
    host_->destroyControl();
}

bool CZVViewHelper::TranslateAccelerator(const QKeyEvent& event)
{
    // Only S_OK counts as used; S_FALSE or an error leaves the key to the frame.
    return accelerators_ && accelerators_->TranslateAccelerator(zv::control::handleOf(&event)) == S_OK;
}

}  // namespace zv::shell
