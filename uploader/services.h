#pragma once
// The options store and the translation service, created by ProgID at start to
// fill the uploader's texts. Without them installed the English texts stand.

#include "uploadtexts.h"

namespace zv::uploader {

enum class ServicesState {
    Translated,    // the texts come from the translation service
    NotInstalled,  // the classes are not registered: English texts
    Failed,        // registered, but a class, an interface or Initialize failed
};

inline constexpr const char* kOptionsProgId = "ZVOptions.OptionsData";
inline constexpr const char* kTranslationsProgId = "ZVLang.ZVTranslations";

// Looks every FTP_ key up once and keeps the texts found in texts.
ServicesState loadTranslations(UploadTexts& texts);

}  // namespace zv::uploader
