#pragma once
// The native face of a script value (a function or an object) that the script
// handed to native code: an IDispatch whose Invoke goes back into the script.
// DISPID_VALUE calls a function; names get dispids of their own on demand.

#include <memory>
#include <string>
#include <vector>

#include "platform/com/comobject.h"
#include "platform/scriptbridge/scriptbridge.h"

namespace zv {

// Lets the bridge recognise its own wrappers when they come back to the script.
struct IScriptObjectLink : IUnknown {
    ZV_IID("{6C0B9E5A-3D1F-4F7B-9A41-2E8C5D7B0F13}");
    ZV_BASE(IUnknown);
    virtual const ScriptBridge::Core* bridgeCore() const = 0;
    virtual LONG scriptId() const = 0;

protected:
    ~IScriptObjectLink() = default;
};

class CScriptObject : public ComObject<CScriptObject, IDispatch, IScriptObjectLink> {
public:
    CScriptObject(std::shared_ptr<ScriptBridge::Core> core, LONG id) : core_(std::move(core)), id_(id) {}

    HRESULT GetTypeInfoCount(UINT* n) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** pp) override;
    HRESULT GetIDsOfNames(REFIID, const char16_t* const* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, Variant* result, EXCEPINFO* excep,
                   UINT* argErr) override;

    const ScriptBridge::Core* bridgeCore() const override { return core_.get(); }
    LONG scriptId() const override { return id_; }

    void finalRelease();

private:
    std::shared_ptr<ScriptBridge::Core> core_;
    LONG id_;
    std::vector<std::u16string> names_;  // dispid n names names_[n - 1]
};

}  // namespace zv
