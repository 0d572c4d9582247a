#pragma once
// Late-bound calls through IDispatch, as script and VB clients make them.
// Each throws ComError on failure (DISP_E_EXCEPTION becomes the exception's
// own code, description and source).

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/com/comerror.h"
#include "platform/com/unknown.h"

namespace zv::disp {

DISPID idOf(IDispatch* obj, std::u16string_view name);  // throws DISP_E_UNKNOWNNAME
// Arguments in natural (declared) order.
Variant invoke(IDispatch* obj, DISPID id, WORD flags, std::vector<Variant> args);
Variant call(IDispatch* obj, std::u16string_view name, std::vector<Variant> args = {});
Variant get(IDispatch* obj, std::u16string_view name, std::vector<Variant> args = {});
void put(IDispatch* obj, std::u16string_view name, Variant value, std::vector<Variant> indexArgs = {});
void putRef(IDispatch* obj, std::u16string_view name, Variant value);

// Non-throwing form: the HRESULT, with *excep filled on DISP_E_EXCEPTION.
HRESULT tryInvoke(IDispatch* obj, DISPID id, WORD flags, std::vector<Variant> args, Variant* result,
                  EXCEPINFO* excep = nullptr);

}  // namespace zv::disp
