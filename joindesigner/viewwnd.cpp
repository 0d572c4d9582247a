#include "viewwnd.h"

#include "basewnd.h"
#include "geometry.h"
#include "platform/com/errorinfo.h"
#include "platform/com/outparam.h"

namespace zv::joindesigner {

namespace {

QString toQString(const Bstr& b) { return QString::fromStdU16String(b.str()); }

}  // namespace

CViewWnd::CViewWnd() : fields_(CFields::create()) { fields_->setOwner(this); }

void CViewWnd::finalRelease() { fields_->setOwner(nullptr); }

QString CViewWnd::name() const { return toQString(name_); }

QString CViewWnd::caption() const { return labelOf(toQString(name_), toQString(alias_)); }

void CViewWnd::fieldsChanged()
{
    if (canvas_) canvas_->tableChanged(this, false);
}

HRESULT CViewWnd::changeRect(const QRect& r)
{
    rect_ = r;
    if (canvas_) canvas_->tableChanged(this, true);
    return S_OK;
}

HRESULT CViewWnd::get_alias(Bstr* pVal) { return zv::copyOut(alias_, pVal); }

HRESULT CViewWnd::put_alias(const Bstr& newVal)
{
    alias_ = newVal.isNull() ? Bstr::empty() : newVal;
    if (canvas_) canvas_->tableChanged(this, false);
    return S_OK;
}

HRESULT CViewWnd::get_fields(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<IFields*>(fields_.get());
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CViewWnd::put_fields(IDispatch*)
{
    // The standard refusal of a read-only property.
    return zv::reportError(static_cast<HRESULT>(0x800A017Fu), Bstr("JoinDesigner"), Bstr("Set not supported."));
}

HRESULT CViewWnd::get_name(Bstr* pVal) { return zv::copyOut(name_, pVal); }

HRESULT CViewWnd::put_name(const Bstr& newVal)
{
    name_ = newVal.isNull() ? Bstr::empty() : newVal;
    if (canvas_) canvas_->tableChanged(this, false);
    return S_OK;
}

HRESULT CViewWnd::get_x(LONG* pVal) { return zv::copyOut(rect_.x(), pVal); }
HRESULT CViewWnd::get_y(LONG* pVal) { return zv::copyOut(rect_.y(), pVal); }
HRESULT CViewWnd::get_cx(LONG* pVal) { return zv::copyOut(rect_.width(), pVal); }
HRESULT CViewWnd::get_cy(LONG* pVal) { return zv::copyOut(rect_.height(), pVal); }

HRESULT CViewWnd::put_x(LONG newVal) { return changeRect(QRect(newVal, rect_.y(), rect_.width(), rect_.height())); }
HRESULT CViewWnd::put_y(LONG newVal) { return changeRect(QRect(rect_.x(), newVal, rect_.width(), rect_.height())); }
HRESULT CViewWnd::put_cx(LONG newVal)
{
    return changeRect(QRect(rect_.x(), rect_.y(), std::max<LONG>(newVal, 0), rect_.height()));
}
HRESULT CViewWnd::put_cy(LONG newVal)
{
    return changeRect(QRect(rect_.x(), rect_.y(), rect_.width(), std::max<LONG>(newVal, 0)));
}

HRESULT CViewWnd::get_condition(Bstr* pVal) { return zv::copyOut(condition_, pVal); }

HRESULT CViewWnd::put_condition(const Bstr& newVal)
{
    condition_ = newVal.isNull() ? Bstr::empty() : newVal;
    if (canvas_) canvas_->setModified();
    return S_OK;
}

}  // namespace zv::joindesigner
