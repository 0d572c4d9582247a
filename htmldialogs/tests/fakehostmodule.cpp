/*
 * Records each dialog request instead of showing a page: the class registry builds CFakeHost under
 * the real host's class id, and each ShowHTMLDialog call copies its path, the custom object last
 * set and its arguments into one process-wide log. It then hands back the log's preset answer and
 * result. Tests reach that log through the exported zvFakeHostLog, so the answer, result and call
 * list they set or read are the ones every host instance shares.
 */
#include "common/tamsindialog.h"
#include "fakehost.h"
#include "platform/com/module.h"

namespace zv::htmldialogs::test {
namespace {

// A function-local static, so one log serves every CFakeHost the module makes and the exported
// accessor, for as long as the module stays loaded.
FakeHostLog& log()
{
    static FakeHostLog l;
    return l;
}

class CFakeHost : public ComObject<CFakeHost, ITamsinDialogCtrl> {
public:
    CFakeHost() { ++log().created; }

    HRESULT ShowHTMLDialog(const Bstr& sPath, Variant* a1, Variant* a2, Variant* a3, Variant* out) override
    {
        FakeHostCall call;
        call.path = sPath;
        call.customObject = customObject_;
        Variant* args[] = {a1, a2, a3};
        for (int i = 0; i < 3; ++i) {
            call.hasArg[i] = args[i] != nullptr;
            // Only present arguments are copied; hasArg keeps absent apart from an empty Variant.
            if (args[i]) call.args[i] = *args[i];
        }
        call.hasOut = out != nullptr;
        log().calls.push_back(call);
        // The out slot is overwritten even when the preset result is empty, so a caller's earlier
        // value never survives a call.
        if (out) *out = log().result;
        return log().answer;
    }
    HRESULT put_customObject(IDispatch* newVal) override
    {
        customObject_ = newVal;
        return S_OK;
    }
    HRESULT get_customData(Variant* pVal) override
    {
        pVal->clear();
        return S_OK;
    }
    HRESULT put_customData(const Variant&) override { return S_OK; }
    HRESULT ShowResizableHTMLDialog(const Bstr&, Variant*, Variant*, Variant*, Variant*) override { return E_NOTIMPL; }

private:
    ComPtr<IDispatch> customObject_;
};

const zv::ClassInfo kClasses[] = {
    {CLSID_TamsinDialogCtrl, "TamsinDialog", "TamsinDialogCtrl", "Fake dialog host", &zv::factoryFor<CFakeHost>},
};

}  // namespace
}  // namespace zv::htmldialogs::test

ZV_MODULE(zv::htmldialogs::test::kClasses)

ZV_EXPORT zv::htmldialogs::test::FakeHostLog* zvFakeHostLog() { return &zv::htmldialogs::test::log(); }
