/*
 * Implements the launcher that components call. ShowHTMLDialog drops omitted arguments and finds a
 * translation service through the rest. It then resolves the page path, creates the dialog host,
 * gives it the translations as customObject and hands the whole call to it. A missing page shows a
 * box and answers S_FALSE. A path that is not a file, or a host that cannot be created, clears the
 * out value and sets error info. The object-safety methods keep one flag word and accept only the
 * untrusted-caller bit.
 */
#include "launcher.h"

#include "common/tamsindialog.h"
#include "common/zvom.h"
#include "missingpage.h"
#include "pagepaths.h"
#include "platform/com/classregistry.h"
#include "platform/com/errorinfo.h"

namespace zv::htmldialogs {

namespace {

// Versioned ProgID named as the source of error info.
constexpr const char* kSource = "TamsinHTMLDialog.HTMLDialog2.1";

// The argument's object as I when it is a plain (not by-reference) dispatch value that has I.
template <class I> ComPtr<I> answering(const Variant* arg)
{
    ComPtr<I> out;
    // By-reference dispatch variants do not match, and a failed QueryInterface leaves out null.
    if (arg && arg->vt() == VT_DISPATCH && arg->pdispVal()) arg->pdispVal()->QueryInterface(uuidof<I>(), out.putVoid());
    return out;
}

ComPtr<IDispatch> translationsOfApplication(IZVApplication* app)
{
    ComPtr<IDispatch> translations;
    if (app) app->get_Translations(translations.put());
    return translations;
}

ComPtr<IDispatch> translationsOfObject(IZVObject* object)
{
    ComPtr<IZVApplication> app;
    if (object) object->get_Application(app.put());
    return translationsOfApplication(app.get());
}

}  // namespace

ComPtr<IDispatch> translationsOf(const Variant* a1, const Variant* a2, const Variant* a3)
{
    // Example: with a1 an engine object and a3 an application object, the first loop takes a1's
    // application's translations, and the last loop replaces them with a3's.
    const Variant* const order[] = {a3, a1, a2};
    ComPtr<IDispatch> found;
    // Set even when the engine object yields no translations, so finding one blocks the
    // object-reference fallback.
    bool decided = false;
    for (const Variant* arg : order) {
        if (ComPtr<IZVObject> object = answering<IZVObject>(arg)) {
            found = translationsOfObject(object.get());
            decided = true;
            break;
        }
    }
    if (!decided) {
        // Only argument 1 is tried as an object reference.
        if (ComPtr<IZVObjectRef> ref = answering<IZVObjectRef>(a1)) {
            ComPtr<IDispatch> target;
            ref->get_Object(target.put());
            if (target) found = translationsOfObject(target.as<IZVObject>().get());
        }
    }
    for (const Variant* arg : order) {
        if (ComPtr<IZVApplication> app = answering<IZVApplication>(arg)) {
            found = translationsOfApplication(app.get());
            break;
        }
    }
    return found;
}

HRESULT CHTMLDialog2::ShowHTMLDialog(const Bstr& sPath, Variant* pvarArgIn1, Variant* pvarArgIn2, Variant* pvarArgIn3,
                                     Variant* pvarArgOut)
{
    // Omitted script arguments are null pointers here.
    auto given = [](Variant* p) { return p && !p->isMissing() ? p : nullptr; };
    // A Variant marked missing counts as omitted too, so the host receives null for it.
    Variant* a1 = given(pvarArgIn1);
    Variant* a2 = given(pvarArgIn2);
    Variant* a3 = given(pvarArgIn3);
    // Resolved before the page check, so that the missing-page box can be translated.
    const ComPtr<IDispatch> translations = translationsOf(a1, a2, a3);

    const PageFile page = findPage(sPath, componentsFolder());
    if (page.kind == PageKind::Missing) {
        showMissingPageBox(translations.get(), sPath);
        return S_FALSE;
    }
    if (page.kind == PageKind::NotAFile) {
        if (pvarArgOut) pvarArgOut->clear();
        return pageNotAFile(sPath, kSource);
    }

    ComPtr<ITamsinDialogCtrl> host;
    HRESULT hr = zv::createInstance(CLSID_TamsinDialogCtrl, &host);
    // A success code with no object counts as a failure.
    if (SUCCEEDED(hr) && !host) hr = E_UNEXPECTED;
    if (FAILED(hr)) {
        if (pvarArgOut) pvarArgOut->clear();
        return reportError(hr, Bstr(kSource), Bstr("The dialog host cannot be created."));
    }
    // The result is not checked; the call goes on when no translations were found.
    host->put_customObject(translations.get());
    return host->ShowHTMLDialog(sPath, a1, a2, a3, pvarArgOut);
}

HRESULT CHTMLDialog2::GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions)
{
    // Both outputs are zeroed before the interface check, so an unknown riid leaves them at 0.
    if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
    *pdwSupportedOptions = 0;
    *pdwEnabledOptions = 0;
    ComPtr<IUnknown> probe;
    // Only interfaces this object answers can be queried.
    if (FAILED(QueryInterface(riid, probe.putVoid()))) return E_NOINTERFACE;
    *pdwSupportedOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    *pdwEnabledOptions = safety_;
    return S_OK;
}

HRESULT CHTMLDialog2::SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions)
{
    ComPtr<IUnknown> probe;
    if (FAILED(QueryInterface(riid, probe.putVoid()))) return E_NOINTERFACE;
    // Any mask bit other than INTERFACESAFE_FOR_UNTRUSTED_CALLER is refused without changing the
    // flags.
    if (dwOptionSetMask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER) return E_FAIL;
    // Masked bits take their value from dwEnabledOptions and the others keep theirs. For example,
    // mask INTERFACESAFE_FOR_UNTRUSTED_CALLER with enabled 0 clears that bit.
    safety_ = (safety_ & ~dwOptionSetMask) | (dwEnabledOptions & dwOptionSetMask);
    return S_OK;
}

}  // namespace zv::htmldialogs
