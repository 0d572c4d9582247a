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
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->addWidget(host_);
    host_->setObjectName(QStringLiteral("ZVView"));
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(host_);
}

CZVViewHelper::~CZVViewHelper() { Destroy(); }

CZVViewHelper::Created CZVViewHelper::Create(CZVFrameworkApp& app)
{
    app_ = &app;
    ComPtr<IUnknown> control;
    HRESULT hr = CoCreateInstance(CLSID_ZVView, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.putVoid());
    if (FAILED(hr) || !control) {
        app.TraceCode(0, kCodeViewNotCreated);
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
        ComPtr<IZVView> view = std::move(view_);
        view->SetApplication(nullptr);
    }
    host_->destroyControl();
}

Variant CZVViewHelper::Exec(LONG command, const Variant& in)
{
    Variant out;
    if (!view_ || !app_) return out;
    if (!app_->guarded(kCodeViewCommand,
                       [&] { ZV_CHECK(view_->ExecCommand(command, DECMDEXECOPT_DODEFAULT, in, &out)); }))
        return Variant();
    return out;
}

bool CZVViewHelper::queryStatus(LONG command, LONG* status)
{
    *status = DECMDF_NOTSUPPORTED;
    if (!view_ || !app_) return false;
    return app_->guarded(kCodeViewStatus, [&] { ZV_CHECK(view_->QueryStatus(command, status)); });
}

bool CZVViewHelper::IsEnabled(LONG command)
{
    LONG status = 0;
    return queryStatus(command, &status) && zvViewStatusEnabled(status);
}

bool CZVViewHelper::IsChecked(LONG command)
{
    LONG status = 0;
    return queryStatus(command, &status) && zvViewStatusChecked(status);
}

bool CZVViewHelper::CanClose()
{
    if (!view_ || !app_) return true;
    HRESULT hr = S_OK;
    if (!app_->guarded(kCodeViewCanClose, [&] { ZV_CHECK(hr = view_->CanClose()); })) return false;
    return hr == S_OK;
}

void CZVViewHelper::ClosePage()
{
    if (!view_ || !app_) return;
    app_->guarded(kCodeViewClosePage, [&] { ZV_CHECK(view_->ClosePage()); });
}

void CZVViewHelper::Activate()
{
    if (!view_ || !app_) return;
    app_->guarded(kCodeViewActivate, [&] { ZV_CHECK(view_->Activate(1)); });
}

bool CZVViewHelper::TranslateAccelerator(const QKeyEvent& event)
{
    return accelerators_ && accelerators_->TranslateAccelerator(zv::control::handleOf(&event)) == S_OK;
}

}  // namespace zv::shell
