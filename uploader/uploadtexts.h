#pragma once
// The uploader's interface texts: the FTP_ keys of the translation files, with
// the English text of each kept here so that the program still speaks when the
// translation service is not installed or a language file lacks a key. Texts are
// looked up once on the user-interface thread; the table is then read-only and
// may be used from the worker as well.

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textformat.h"

namespace zv::uploader {

struct EnglishText {
    const char* key;
    const char* text;
};

// Every key the uploader uses, in one table.
const std::vector<EnglishText>& englishTexts();

class UploadTexts {
public:
    // Only the English texts.
    UploadTexts() = default;

    // A translated text for key; an empty one is ignored (the English stays).
    void setTranslation(std::string_view key, std::string text);

    // The translated text, else the English one, else the key itself.
    std::string text(std::string_view key) const;
    // The text filled printf-style; a translated format that does not fit the
    // arguments falls back to the English one.
    std::string format(std::string_view key, std::initializer_list<TextArg> args) const;

private:
    std::map<std::string, std::string, std::less<>> translated_;
};

}  // namespace zv::uploader
