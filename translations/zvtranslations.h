#pragma once
// CZVTranslations: the user-interface texts of the current language by key,
// with argument filling, following the language option of the options store
// it is initialised with.

#include <memory>

#include "common/zvlang.h"
#include "common/zvoptions.h"
#include "languagetable.h"
#include "platform/com/comobject.h"
#include "platform/com/sink.h"

namespace zv::translations {

class CZVTranslations : public ComObject<CZVTranslations, IZVTranslations> {
public:
    CZVTranslations() = default;
    ~CZVTranslations() override;

    HRESULT get_resourceString(const Bstr& sKey, Bstr* pVal) override;
    HRESULT get_resourceStringParam(const Bstr& sKey, const Variant& arArguments, Bstr* pVal) override;
    HRESULT get_language(Bstr* pVal) override;
    HRESULT put_language(const Bstr& newVal) override;
    HRESULT get_languages(ILanguages** pVal) override;
    HRESULT cleanUp() override;
    HRESULT get_returnEmpty(VARIANT_BOOL* pVal) override;
    HRESULT put_returnEmpty(VARIANT_BOOL newVal) override;
    HRESULT Initialize(IDispatch* pOptions) override;

private:
    void onOptionChanged(const Bstr& subFolder, const Bstr& name, const Bstr& newValue);

    zv::translations::LanguageTable table_;
    Bstr language_ = Bstr::empty();
    // Whether table_ holds the file of language_: false again after a failed switch,
    // so that putting the same name once more loads it.
    bool loaded_ = false;
    VARIANT_BOOL returnEmpty_ = VARIANT_FALSE;
    ComPtr<IOptionsData> options_;
    ComPtr<ILanguages> languages_;
    zv::EventConnection optionEvents_;
    // Lets the option sink tell whether this object still exists when a
    // snapshot of sinks reaches it after the object went away.
    std::shared_ptr<CZVTranslations*> self_ = std::make_shared<CZVTranslations*>(this);
};

}  // namespace zv::translations
