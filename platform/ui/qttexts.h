#pragma once
// The texts Qt's own widgets show, in the interface language: the buttons of message boxes and of
// Qt's dialogs (Yes, No, Cancel, ...), and a program's own texts that go through Qt's translation
// (its tr() texts), looked up by key in the translation service. A text without a translation stays
// as Qt or the program wrote it (English). Every program of the family installs them.

#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/comptr.h"

struct IZVTranslations;

namespace zv::ui {

// A text Qt asks for by context and English text, and the key of its translation.
struct QtText {
    std::string_view context;  // empty: a standard button, under whichever name a platform theme asks for it
    std::string_view source;
    const char* key;
};

// The translation of key; nullopt when the service has none. Both an empty text and the key handed back
// count as missing, whatever the service's returnEmpty says: other components switch it on the shared
// service. A failed lookup throws ComError.
std::optional<std::string> lookupText(IZVTranslations* translations, std::string_view key);

class QtTexts : public QTranslator {
public:
    using Lookup = std::function<std::optional<std::string>(std::string_view key)>;
    // lookup answers a key's translation, nullopt when there is none; own lists the program's texts
    // besides the standard buttons (kept by the caller while this lives).
    explicit QtTexts(Lookup lookup, std::span<const QtText> own = {}, QObject* parent = nullptr);

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

    // The key of a text Qt or the program asks for; nullptr for a text without one.
    const char* keyOf(std::string_view context, std::string_view sourceText) const;

private:
    Lookup lookup_;
    std::span<const QtText> own_;
};

// While it lives, the standard buttons speak the language the user chose in the options, through a
// translation service of its own; where the service is not installed they stay English.
class InterfaceQtTexts {
public:
    InterfaceQtTexts();
    ~InterfaceQtTexts();
    InterfaceQtTexts(const InterfaceQtTexts&) = delete;
    InterfaceQtTexts& operator=(const InterfaceQtTexts&) = delete;

private:
    ComPtr<IZVTranslations> translations_;
    std::unique_ptr<QtTexts> texts_;
};

}  // namespace zv::ui
