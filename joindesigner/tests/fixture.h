#pragma once
// A join designer made directly (no registry), the events it fires, and the
// few automation calls the tests repeat.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/zvjoindesigner.h"
#include "joindesignerctrl.h"
#include "platform/com/dispcall.h"
#include "platform/com/sink.h"

namespace zv::joindesigner::test {

struct Fired {
    DISPID id;
    std::vector<Variant> args;
};

class Designer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctrl = zv::joindesigner::CJoinDesignerCtrl::create();
        ASSERT_EQ(events.connect(ctrl->identity(), uuidof<_DJoinDesignerEvents>(),
                                 [this](DISPID id, std::vector<Variant>& args) {
                                     fired.push_back({id, args});
                                     if (onEvent) onEvent(id, args);
                                     return S_OK;
                                 }),
                  S_OK);
    }
    void TearDown() override
    {
        events.disconnect();
        ctrl = nullptr;
    }

    IDispatch* jd() { return ctrl->dispatchInterface(); }

    // A table with these fields (a name starting with '*' is a key field).
    ComPtr<IDispatch> addTable(const std::string& name, std::vector<std::string> fieldNames, int x = -1, int y = -1,
                               int cx = -1, int cy = -1)
    {
        Variant t = zv::disp::call(jd(), u"AddTable",
                                   {Variant(name), Variant(""), Variant(int32_t(x)), Variant(int32_t(y)),
                                    Variant(int32_t(cx)), Variant(int32_t(cy)), Variant("")});
        ComPtr<IDispatch> table(t.pdispVal());
        Variant fields = zv::disp::get(table.get(), u"fields");
        for (std::string f : fieldNames) {
            const bool key = !f.empty() && f[0] == '*';
            if (key) f.erase(0, 1);
            zv::disp::call(fields.pdispVal(), u"Add", {Variant(f), Variant(""), Variant(key), Variant(false)});
        }
        return table;
    }

    ComPtr<IDispatch> addLink(IDispatch* left, const std::string& lf, IDispatch* right, const std::string& rf,
                              int type = 0)
    {
        Variant l = zv::disp::call(
            jd(), u"AddLink",
            {Variant(left), Variant(lf), Variant(right), Variant(rf), Variant(int32_t(type)), Variant("")});
        return ComPtr<IDispatch>(l.pdispVal());
    }

    int count(const char16_t* method) { return zv::disp::call(jd(), method).toInt(-1); }
    bool modified() { return zv::disp::get(jd(), u"Modified").boolVal() != VARIANT_FALSE; }
    void setModified(bool v) { zv::disp::put(jd(), u"Modified", Variant(v)); }

    // The description of the automation error a late-bound call raises; "" when it succeeds.
    static std::string errorOf(IDispatch* obj, const char16_t* name, WORD flags, std::vector<Variant> args)
    {
        Variant result;
        EXCEPINFO excep{};
        const HRESULT hr = zv::disp::tryInvoke(obj, zv::disp::idOf(obj, name), flags, std::move(args), &result, &excep);
        if (SUCCEEDED(hr)) return "";
        if (hr != DISP_E_EXCEPTION) return "hr " + std::to_string(hr);
        return excep.bstrDescription.toUtf8();
    }

    ComPtr<zv::joindesigner::CJoinDesignerCtrl> ctrl;
    zv::EventConnection events;
    std::vector<Fired> fired;
    std::function<void(DISPID, std::vector<Variant>&)> onEvent;
};

}  // namespace zv::joindesigner::test
