/*
 * Implements the IDispatch face of a script value that was handed to native code. GetIDsOfNames
 * gives each new member name the next dispid and matches earlier names without regard to case, so
 * a name is checked against the script only when Invoke uses it. Invoke turns the dispid back into
 * a name (none for DISPID_VALUE) and gathers the arguments in declared order, with a put's value
 * last. It then passes everything to the Core's callScript under the script value's id.
 * finalRelease tells the Core that the wrapper is gone.
 */
#include "platform/scriptbridge/scriptobject_p.h"

#include "platform/scriptbridge/bridgecore_p.h"
#include "platform/text/text.h"
#include "platform/com/outparam.h"

namespace zv {

HRESULT CScriptObject::GetTypeInfoCount(UINT* n) { return zv::copyOut(0, n); }

HRESULT CScriptObject::GetTypeInfo(UINT, LCID, ITypeInfo** pp)
{
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
}

HRESULT CScriptObject::GetIDsOfNames(REFIID, const char16_t* const* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Only the member name is resolved; parameter names get DISPID_UNKNOWN, and the call reports
    // DISP_E_UNKNOWNNAME even though ids[0] is set.
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (!names[0]) {
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    // Whether the script value has the member is found out when it is used.
    std::u16string_view name(names[0]);
    DISPID id = DISPID_UNKNOWN;
    for (size_t k = 0; k < names_.size(); ++k) {
        if (zv::text::equalsNoCase(names_[k], name)) {
            // A dispid is the index plus one, so DISPID_VALUE (0) is never handed out for a name.
            // "a" first gets 1, and a later "A" also gets 1.
            id = static_cast<DISPID>(k + 1);
            break;
        }
    }
    if (id == DISPID_UNKNOWN) {
        names_.emplace_back(name);
        id = static_cast<DISPID>(names_.size());
    }
    ids[0] = id;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CScriptObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, Variant* result,
                              EXCEPINFO* excep, UINT*)
{
    if (result) result->clear();
    QString name;
    const QString* member = nullptr;
    if (id != DISPID_VALUE) {
        // Any dispid outside 1 to names_.size(), other than DISPID_VALUE, was never handed out by
        // GetIDsOfNames.
        if (id < 1 || static_cast<size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
        name = bridge::fromU16(names_[static_cast<size_t>(id - 1)]);
        member = &name;
    }

    // Arguments in declared order; a put's value (the named argument) goes last.
    const Variant* putValue = nullptr;
    if (params) {
        if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
        // Only DISPID_PROPERTYPUT is accepted as a named argument. Named arguments sit at the
        // front of rgvarg, which positionalArguments skips.
        for (UINT i = 0; i < params->cNamedArgs; ++i) {
            if (!params->rgdispidNamedArgs || params->rgdispidNamedArgs[i] != DISPID_PROPERTYPUT)
                return DISP_E_NONAMEDARGS;
            putValue = &params->rgvarg[i];
        }
    }
    std::vector<Variant> args = bridge::positionalArguments(params);
    if (putValue) args.push_back(putValue->isByRef() ? putValue->dereferenced() : *putValue);
    // The script may drop its last reference to us while it runs.
    ComPtr<IDispatch> keep(this);
    // Local copies keep both the wrapper and the Core alive while the script runs, even if the
    // script releases the last reference meanwhile.
    std::shared_ptr<ScriptBridge::Core> core = core_;
    return core->callScript(id_, member, flags, args, result, excep);
}

void CScriptObject::finalRelease() { core_->scriptObjectGone(id_); }

}  // namespace zv
