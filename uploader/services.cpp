#include "services.h"

#include "common/zvlang.h"
#include "common/zvoptions.h"
#include "platform/com/classregistry.h"

namespace zv::uploader {

namespace {

bool notRegistered(HRESULT hr) { return hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG; }

}  // namespace

ServicesState loadTranslations(UploadTexts& texts)
{
    ComPtr<IOptionsData> options;
    HRESULT hr = zv::createInstance(kOptionsProgId, &options);
    if (notRegistered(hr)) return ServicesState::NotInstalled;
    if (FAILED(hr) || !options) return ServicesState::Failed;

    ComPtr<IZVTranslations> translations;
    hr = zv::createInstance(kTranslationsProgId, &translations);
    if (notRegistered(hr)) return ServicesState::NotInstalled;
    if (FAILED(hr) || !translations) return ServicesState::Failed;

    hr = translations->Initialize(options.get());
    if (FAILED(hr)) return ServicesState::Failed;

    // Empty answers for missing keys, so that the English text stands in for them.
    translations->put_returnEmpty(VARIANT_TRUE);
    for (const EnglishText& e : englishTexts()) {
        Bstr text;
        if (SUCCEEDED(translations->get_resourceString(Bstr(e.key), &text)) && !text.isEmpty())
            texts.setTranslation(e.key, text.toUtf8());
    }
    translations->cleanUp();
    return ServicesState::Translated;
}

}  // namespace zv::uploader
