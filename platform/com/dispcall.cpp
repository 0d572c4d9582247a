/*
 * Wraps IDispatch late binding. idOf turns a member name into a DISPID, and tryInvoke reverses the
 * arguments into DISPPARAMS and calls Invoke. invoke turns a failing HRESULT into a thrown
 * ComError. call, get, put and putRef each resolve the name first and then go through invoke, so
 * every named call costs one GetIDsOfNames and one Invoke.
 */
#include "platform/com/dispcall.h"

#include <iterator>
#include <string>

#include "platform/com/errorinfo.h"

namespace zv::disp {

DISPID idOf(IDispatch* obj, std::u16string_view name)
{
    if (!obj) throw ComError(E_POINTER);
    // The name is copied into a string because a string_view need not end in a null and
    // GetIDsOfNames reads C strings.
    std::u16string n(name);
    const char16_t* names[] = {n.c_str()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = obj->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) throw ComError(hr);
    return id;
}

HRESULT tryInvoke(IDispatch* obj, DISPID id, WORD flags, std::vector<Variant> args, Variant* result, EXCEPINFO* excep)
{
    if (!obj) return E_POINTER;
    // COM wants the arguments last first.
    std::vector<Variant> reversed(std::make_move_iterator(args.rbegin()), std::make_move_iterator(args.rend()));
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS dp;
    dp.rgvarg = reversed.empty() ? nullptr : reversed.data();
    dp.cArgs = static_cast<UINT>(reversed.size());
    // A put names its value as DISPID_PROPERTYPUT, and after the reversal that value (last in
    // args) sits at rgvarg[0], where the named argument is expected.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.rgdispidNamedArgs = &putId;
        dp.cNamedArgs = 1;
    }
    // These give Invoke somewhere to write its result and exception when the caller passes null;
    // both are discarded.
    Variant local;
    UINT argErr = 0;
    EXCEPINFO ex;
    HRESULT hr = obj->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result ? result : &local,
                             excep ? excep : &ex, &argErr);
    return hr;
}

Variant invoke(IDispatch* obj, DISPID id, WORD flags, std::vector<Variant> args)
{
    Variant result;
    EXCEPINFO ex;
    HRESULT hr = tryInvoke(obj, id, flags, std::move(args), &result, &ex);
    // On DISP_E_EXCEPTION the real code is in EXCEPINFO, and a zero scode becomes E_FAIL so the
    // thrown error still reads as a failure.
    if (hr == DISP_E_EXCEPTION) throw ComError(ex.scode ? ex.scode : E_FAIL, ex.bstrDescription, ex.bstrSource);
    if (FAILED(hr)) throw ComError(hr);
    return result;
}

Variant call(IDispatch* obj, std::u16string_view name, std::vector<Variant> args)
{
    // Both flags are set, so the name may be either a method or a readable property.
    return invoke(obj, idOf(obj, name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args));
}

Variant get(IDispatch* obj, std::u16string_view name, std::vector<Variant> args)
{
    return invoke(obj, idOf(obj, name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args));
}

void put(IDispatch* obj, std::u16string_view name, Variant value, std::vector<Variant> indexArgs)
{
    // The value goes after the index arguments: put(obj, u"Item", v, {2}) sends {2, v}, which
    // becomes rgvarg {v, 2}.
    indexArgs.push_back(std::move(value));
    invoke(obj, idOf(obj, name), DISPATCH_PROPERTYPUT, std::move(indexArgs));
}

void putRef(IDispatch* obj, std::u16string_view name, Variant value)
{
    invoke(obj, idOf(obj, name), DISPATCH_PROPERTYPUTREF, {std::move(value)});
}

}  // namespace zv::disp
