/*
 * Serves user-interface texts by key from a LanguageTable holding the file
 * Translations\IDE\<language>.txt under the options store's "components" path. Initialize must
 * come first: it keeps the options store, reads the general/Internationalization option,
 * subscribes to option changes and loads that language through put_language. A later change of
 * that option reaches onOptionChanged, which calls put_language again. get_resourceString and
 * get_resourceStringParam read table_ and, for an unknown key, return the key itself or an empty
 * string as returnEmpty_ selects. get_languages builds its list from a store it creates itself and
 * keeps it until cleanUp.
 */
#include "zvtranslations.h"

#include "languages.h"
#include "platform/com/classregistry.h"
#include "platform/com/outparam.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"

namespace zv::translations {

namespace {

// A by-reference variant is unwrapped once; a BSTR passes through as is, and any other type is
// turned into text through toString.
Bstr stringArg(const Variant& v)
{
    const Variant plain = v.isByRef() ? v.dereferenced() : v;
    return plain.vt() == VT_BSTR ? plain.bstrVal() : Bstr(plain.toString());
}

}  // namespace

CZVTranslations::~CZVTranslations() { optionEvents_.disconnect(); }

HRESULT CZVTranslations::get_resourceString(const Bstr& sKey, Bstr* pVal)
{
    // A null output pointer is refused before anything is written; an empty key clears the output
    // and is refused.
    if (!pVal) return E_POINTER;
    if (sKey.isEmpty()) {
        *pVal = Bstr();
        return E_INVALIDARG;
    }
    // A missing key still succeeds: for example "Save" comes back as "Save", or as an empty string
    // when returnEmpty_ is VARIANT_TRUE.
    if (const std::optional<std::u16string_view> text = table_.find(sKey.view()))
        *pVal = Bstr(*text);
    else
        *pVal = returnEmpty_ == VARIANT_TRUE ? Bstr::empty() : sKey;
    return S_OK;
}

HRESULT CZVTranslations::get_resourceStringParam(const Bstr& sKey, const Variant& arArguments, Bstr* pVal)
{
    // The output is cleared first, so each E_INVALIDARG return below leaves an empty string.
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    if (sKey.isEmpty()) return E_INVALIDARG;
    const std::optional<std::u16string_view> text = table_.find(sKey.view());
    // A missing key returns before the arguments are looked at, so malformed arguments are not
    // reported for it.
    if (!text) {
        *pVal = returnEmpty_ == VARIANT_TRUE ? Bstr::empty() : sKey;
        return S_OK;
    }
    const Variant args = arArguments.isByRef() ? arArguments.dereferenced() : arArguments;
    const SafeArray* array = args.parray();
    // Only a one-dimensional array of BSTR or of VARIANT is taken, after one level of by-reference
    // unwrapping.
    if ((args.vt() != (VT_ARRAY | VT_BSTR) && args.vt() != (VT_ARRAY | VT_VARIANT)) || !array || array->dims() != 1)
        return E_INVALIDARG;
    // When neither bound can be read, these starting values make the loop run zero times.
    LONG lower = 0, upper = -1;
    array->lbound(1, &lower);
    array->ubound(1, &upper);
    std::vector<std::u16string> values;
    for (LONG i = lower; i <= upper; ++i) {
        Variant element;
        // A failed element read stops collecting; the values gathered so far are still filled in.
        if (FAILED(array->get(i, &element))) break;
        // Elements that are not strings count by their text (none: empty).
        values.push_back(stringArg(element).str());
    }
    *pVal = Bstr(zv::translations::fillPlaceholders(std::u16string(*text), values));
    return S_OK;
}

HRESULT CZVTranslations::get_language(Bstr* pVal) { return zv::copyOut(language_, pVal); }

HRESULT CZVTranslations::put_language(const Bstr& newVal)
{
    // The requested name is compared in the same lowerKey form that language_ is stored in.
    const std::u16string name = zv::translations::lowerKey(newVal.view());
    if (loaded_ && name == language_.str()) return S_OK;
    // Without a store there is no components folder to load from.
    if (!options_) return S_FALSE;

    // The table is emptied and loaded_ cleared before any step that can fail, so every S_FALSE
    // below leaves no texts loaded while language_ keeps the old name.
    table_.clear();
    loaded_ = false;
    Bstr components;
    if (FAILED(options_->get_item(Bstr(u"paths"), Bstr(u"components"), &components))) return S_FALSE;
    // The file name is "<name>.txt", converted to UTF-8 for the path functions.
    const std::string file = zv::text::utf16ToUtf8(name) + ".txt";
    // The name comes from an option: it must stay a plain file name.
    if (name.empty() || !zv::paths::isPlainName(file) || components.isEmpty()) return S_FALSE;
    auto path = zv::paths::resolveInside(components.toUtf8(), "Translations\\IDE\\" + file);
    // A path that resolveInside cannot give and a file that will not load both end in S_FALSE.
    if (!path || !table_.load(*path)) return S_FALSE;

    // language_ changes only after a successful load, together with loaded_.
    language_ = Bstr(name);
    loaded_ = true;
    return S_OK;
}

HRESULT CZVTranslations::get_languages(ILanguages** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The list is built once and then kept in languages_ until cleanUp resets it.
    if (!languages_) {
        // A store of its own, only to find the components folder.
        std::vector<Bstr> names;
        ComPtr<IOptionsData> store;
        // If the store cannot be created or read, names stays empty and an empty list is still
        // returned.
        if (SUCCEEDED(CoCreateInstance(CLSID_OptionsData, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                       uuidof<IOptionsData>(), store.putVoid())) &&
            store) {
            Bstr components;
            if (SUCCEEDED(store->get_item(Bstr(u"paths"), Bstr(u"components"), &components)))
                names = zv::translations::listLanguages(components.toUtf8());
        }
        ComPtr<CLanguages> list = CLanguages::create(std::move(names));
        if (!list) return S_FALSE;
        languages_ = ComPtr<ILanguages>(list.get());
    }
    *pVal = ComPtr<ILanguages>(languages_).detach();
    return S_OK;
}

HRESULT CZVTranslations::cleanUp()
{
    languages_.reset();
    // The loaded table stays as it is; only the cached list and the option subscription are
    // dropped.
    optionEvents_.disconnect();
    return S_OK;
}

HRESULT CZVTranslations::get_returnEmpty(VARIANT_BOOL* pVal) { return zv::copyOut(returnEmpty_, pVal); }

HRESULT CZVTranslations::put_returnEmpty(VARIANT_BOOL newVal)
{
    returnEmpty_ = newVal;
    return S_OK;
}

HRESULT CZVTranslations::Initialize(IDispatch* pOptions)
{
    // Any earlier subscription and store are dropped first, so a failed call leaves neither.
    optionEvents_.disconnect();
    options_.reset();
    if (!pOptions) return E_POINTER;
    ComPtr<IOptionsData> options;
    if (FAILED(pOptions->QueryInterface(uuidof<IOptionsData>(), options.putVoid())) || !options) return E_NOINTERFACE;
    options_ = options;

    Bstr language;
    // The result is ignored: a failed or unset read leaves the name empty, and it becomes
    // "english" below.
    options_->get_item(Bstr(u"general"), Bstr(u"Internationalization"), &language);

    // The sink captures a weak pointer to self_ rather than this, so after destruction lock()
    // fails and the event is ignored.
    std::weak_ptr<CZVTranslations*> self = self_;
    optionEvents_.connect(options_.get(), uuidof<_IZVOptionEvents>(), [self](DISPID id, std::vector<Variant>& args) {
        auto alive = self.lock();
        // args[0] is the subfolder, args[1] the option name and args[3] the new value; args[2] is
        // not used.
        if (!alive || id != DISPID_OptionsChanged || args.size() < 4) return S_OK;
        CZVTranslations* t = *alive;
        // This reference keeps the object alive while onOptionChanged runs.
        ComPtr<IZVTranslations> keep(t);
        t->onOptionChanged(stringArg(args[0]), stringArg(args[1]), stringArg(args[3]));
        return S_OK;
    });

    if (language.isEmpty()) language = Bstr(u"english");
    // Initialize returns put_language's result, so S_FALSE means the store and subscription are
    // set up but the language file did not load.
    return put_language(language);
}

void CZVTranslations::onOptionChanged(const Bstr& subFolder, const Bstr& name, const Bstr& newValue)
{
    // Both names are compared without case; every other option is ignored.
    if (!zv::text::equalsNoCase(subFolder.view(), u"general") ||
        !zv::text::equalsNoCase(name.view(), u"internationalization"))
        return;
    // An emptied option means the default language, as at initialisation.
    put_language(newValue.isEmpty() ? Bstr(u"english") : newValue);
}

}  // namespace zv::translations
