// The ZVLang server: the translation service and its list of languages.

#include "languages.h"
#include "platform/com/module.h"
#include "zvtranslations.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_ZVTranslations, "ZVLang", "ZVTranslations", "ZVTranslations Class",
     &zv::factoryFor<zv::translations::CZVTranslations>, zv::kProgrammable, LIBID_ZVLANGLib},
    {CLSID_languages, "ZVLang", "Languages", "languages Class", &zv::factoryFor<zv::translations::CLanguages>,
     zv::kProgrammable, LIBID_ZVLANGLib},
};

}  // namespace

ZV_MODULE(kClasses)
