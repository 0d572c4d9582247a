#include "emptytext.h"

#include "common/zvlang.h"
#include "platform/com/errorinfo.h"

namespace zv::codecontainer {

HRESULT emptyViewText(IZVApplication* application, const char* key, const char* english, std::string* text)
{
    *text = english;
    const Bstr source("ZVEdAx.CodeEditContainer");
    if (!application) return reportError(E_FAIL, source, Bstr("No application was given."));
    ComPtr<IDispatch> object;
    ComPtr<IZVTranslations> translations;
    if (SUCCEEDED(application->get_Translations(object.put())) && object)
        object->QueryInterface(uuidof<IZVTranslations>(), translations.putVoid());
    if (!translations) return reportError(E_FAIL, source, Bstr("The application has no translation service."));
    VARIANT_BOOL returnEmpty = VARIANT_FALSE;
    translations->get_returnEmpty(&returnEmpty);
    Bstr answer;
    if (FAILED(translations->get_resourceString(Bstr(key), &answer))) return S_OK;
    const std::string value = answer.toUtf8();
    // With returnEmpty the service answers "" for a missing key; without it, the key itself.
    const bool found = returnEmpty ? !value.empty() : value != key;
    if (found) *text = value;
    return S_OK;
}

}  // namespace zv::codecontainer
