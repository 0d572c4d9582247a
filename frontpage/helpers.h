#pragma once
// Small conversions the add-in's files share: UTF-8 and UTF-16 texts, the
// identity of a COM object, and the object an event argument carries.

#include <string>

#include "platform/com/bstr.h"
#include "platform/com/u16.h"
#include "platform/com/comptr.h"
#include "platform/com/variant.h"

namespace zv::frontpage {

using zv::u16;
using zv::u8;

// The object's IUnknown, which is the same pointer for every interface of one object.
inline ComPtr<IUnknown> identityOf(IUnknown* p)
{
    ComPtr<IUnknown> id;
    if (p) p->QueryInterface(IID_IUnknown, id.putVoid());
    return id;
}

// The object of an event argument, by value or by reference; null for anything else.
inline IUnknown* objectOf(const Variant& v)
{
    Variant d = v.isByRef() ? v.dereferenced() : v;
    return (d.vt() == VT_DISPATCH || d.vt() == VT_UNKNOWN) ? d.punkVal() : nullptr;
}

}  // namespace zv::frontpage
