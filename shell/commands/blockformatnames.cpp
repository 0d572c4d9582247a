/*
 * Supplies the object the page view fills with block format names, and reads texts out of whatever
 * variant comes back. createBlockFormatNames prefers the registered class and otherwise builds a
 * local CBlockFormatNames, whose Names property stores the dereferenced value it is given.
 */
#include "blockformatnames.h"

#include "platform/com/classregistry.h"
#include "platform/com/outparam.h"

namespace zv::shell {

HRESULT CBlockFormatNames::get_Names(Variant* pVal) { return zv::copyOut(names_, pVal); }

HRESULT CBlockFormatNames::put_Names(const Variant& newVal)
{
    names_ = newVal.dereferenced();
    return S_OK;
}

ComPtr<IDEGetBlockFmtNamesParam> createBlockFormatNames()
{
    ComPtr<IDEGetBlockFmtNamesParam> names;
    // A failed result and a null pointer both lead to the local class.
    if (zv::createInstance(CLSID_DEGetBlockFmtNamesParam, &names) == S_OK && names) return names;
    ComPtr<CBlockFormatNames> local = CBlockFormatNames::create();
    return ComPtr<IDEGetBlockFmtNamesParam>(local.get());
}

std::vector<std::string> textsOf(const Variant& value)
{
    Variant v = value.dereferenced();
    std::vector<std::string> out;
    if (v.vt() == VT_BSTR) {
        if (!v.bstrVal().isEmpty()) out.push_back(v.bstrVal().toUtf8());
        return out;
    }
    // Anything that is neither a text nor an array gives an empty list.
    if (!v.isArray() || !v.parray()) return out;
    for (const Variant& e : v.parray()->elements()) {
        Variant s = e.dereferenced();
        if (s.changeType(VT_BSTR) == S_OK && !s.bstrVal().isEmpty()) out.push_back(s.bstrVal().toUtf8());
    }
    return out;
}

}  // namespace zv::shell
