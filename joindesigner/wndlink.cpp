#include "wndlink.h"

#include "basewnd.h"
#include "platform/com/outparam.h"

namespace zv::joindesigner {

CWndLink::CWndLink(CBaseWnd* canvas, CViewWnd* left, int leftField, CViewWnd* right, int rightField, LONG type,
                   const Bstr& condition)
    : canvas_(canvas),
      left_(left),
      right_(right),
      leftField_(leftField),
      rightField_(rightField),
      type_(type),
      condition_(condition.isNull() ? Bstr::empty() : condition)
{}

void CWndLink::changed()
{
    if (canvas_) {
        canvas_->setModified();
        canvas_->redraw();
    }
}

HRESULT CWndLink::fieldOut(const CViewWnd* table, int index, Bstr* out) const
{
    if (!out) return E_POINTER;
    // The stored index may no longer name a field once the table was replaced by a smaller one.
    *out = table && table->fields()->valid(index) ? table->fields()->at(index).name : Bstr::empty();
    return S_OK;
}

HRESULT CWndLink::putField(CViewWnd* table, int* index, const Bstr& name)
{
    const int found = table ? table->fields()->find(name) : -1;
    if (found < 0) return raiseError(kJoinErrInvalidField);
    *index = found;
    changed();
    return S_OK;
}

HRESULT CWndLink::putTable(ComPtr<CViewWnd>* table, IDispatch* value)
{
    CViewWnd* found = canvas_ && value ? canvas_->tableOf(value) : nullptr;
    if (!found) return raiseError(kJoinErrInvalidTable);
    *table = found;
    changed();
    return S_OK;
}

HRESULT CWndLink::get_LeftField(Bstr* pVal) { return fieldOut(left_.get(), leftField_, pVal); }
HRESULT CWndLink::get_RightField(Bstr* pVal) { return fieldOut(right_.get(), rightField_, pVal); }
HRESULT CWndLink::put_LeftField(const Bstr& newVal) { return putField(left_.get(), &leftField_, newVal); }
HRESULT CWndLink::put_RightField(const Bstr& newVal) { return putField(right_.get(), &rightField_, newVal); }

HRESULT CWndLink::get_LinkType(LONG* pVal) { return zv::copyOut(type_, pVal); }

HRESULT CWndLink::put_LinkType(LONG newVal)
{
    type_ = newVal;
    changed();
    return S_OK;
}

HRESULT CWndLink::get_LeftTable(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = left_->dispatch();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CWndLink::get_RightTable(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = right_->dispatch();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CWndLink::put_LeftTable(IDispatch* newVal) { return putTable(&left_, newVal); }
HRESULT CWndLink::put_RightTable(IDispatch* newVal) { return putTable(&right_, newVal); }

HRESULT CWndLink::get_condition(Bstr* pVal) { return zv::copyOut(condition_, pVal); }

HRESULT CWndLink::put_condition(const Bstr& newVal)
{
    condition_ = newVal.isNull() ? Bstr::empty() : newVal;
    if (canvas_) canvas_->setModified();
    return S_OK;
}

}  // namespace zv::joindesigner
