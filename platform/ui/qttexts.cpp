/*
 * Answers Qt's requests for translated texts by mapping a context and English text to a key, then
 * asking a translation service for that key. QtTexts::translate finds the key with keyOf, which
 * searches the standard buttons before the program's own list, and then calls the lookup it was
 * built with. InterfaceQtTexts creates the service, wraps lookupText in that lookup and installs
 * the translator for the whole application. Its destructor removes the translator before cleaning
 * up the service.
 */
#include "qttexts.h"

#include <QCoreApplication>
#include <utility>

#include "common/zvlang.h"
#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/com/comerror.h"
#include "platform/text/text.h"

namespace zv::ui {

namespace {

// The standard buttons as the platform themes name them.
constexpr QtText kButtons[] = {
    {{}, "OK", "Button_OK"},          {{}, "&OK", "Button_OK"},       {{}, "Cancel", "Button_Cancel"},
    {{}, "&Cancel", "Button_Cancel"}, {{}, "&Yes", "Button_Yes"},     {{}, "&No", "Button_No"},
    {{}, "Abort", "Button_Abort"},    {{}, "Retry", "Button_Retry"},  {{}, "Ignore", "Button_Ignore"},
    {{}, "Close", "Button_Close"},    {{}, "&Close", "Button_Close"}, {{}, "Open", "Button_Open"},
    {{}, "Save", "Button_Save"},      {{}, "&Save", "Button_Save"},
};

// The contexts of the standard buttons' texts (the generic theme's and the desktop themes').
bool buttonContext(std::string_view context)
{
    return context == "QPlatformTheme" || context == "QGnomeTheme" || context == "QKdeTheme" ||
           context == "QDialogButtonBox";
}

const char* keyIn(std::span<const QtText> texts, std::string_view context, std::string_view sourceText)
{
    for (const QtText& t : texts)
        if (t.source == sourceText && (t.context.empty() ? buttonContext(context) : t.context == context)) return t.key;
    return nullptr;
}

}  // namespace

std::optional<std::string> lookupText(IZVTranslations* translations, std::string_view key)
{
    if (!translations || key.empty()) return std::nullopt;
    const Bstr k = Bstr::fromUtf8(key);
    Bstr text;
    ZV_CHECK(translations->get_resourceString(k, &text));
    // A service that hands the key back, in any letter case, counts as having no translation, so
    // Qt keeps its English text instead of showing something like "button_ok".
    if (text.isEmpty() || zv::text::equalsNoCase(text.view(), k.view())) return std::nullopt;
    return text.toUtf8();
}

QtTexts::QtTexts(Lookup lookup, std::span<const QtText> own, QObject* parent)
    : QTranslator(parent), lookup_(std::move(lookup)), own_(own)
{}

const char* QtTexts::keyOf(std::string_view context, std::string_view sourceText) const
{
    const char* key = keyIn(kButtons, context, sourceText);
    // The buttons are searched first, so an own entry with a button's context and text is never
    // used.
    return key ? key : keyIn(own_, context, sourceText);
}

QString QtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText) return {};
    const char* key = keyOf(context, sourceText);
    if (!key) return {};
    std::optional<std::string> text = lookup_(key);
    return text ? QString::fromStdString(*text) : QString();
}

InterfaceQtTexts::InterfaceQtTexts()
{
    ComPtr<IOptionsData> options;
    ComPtr<IZVTranslations> translations;
    // Any failed step leaves both members empty: no translator is installed, and the destructor
    // skips cleanUp.
    if (FAILED(zv::createInstance("ZVOptions.OptionsData", &options)) || !options ||
        FAILED(zv::createInstance("ZVLang.ZVTranslations", &translations)) || !translations ||
        FAILED(translations->Initialize(options.get())))
        return;
    translations_ = std::move(translations);
    // The lambda holds a raw pointer, which stays valid because translations_ outlives texts_. A
    // ComError from a lookup becomes a missing translation instead of escaping into Qt.
    texts_ = std::make_unique<QtTexts>([t = translations_.get()](std::string_view key) -> std::optional<std::string> {
        try {
            return lookupText(t, key);
        } catch (const ComError&) {
            return std::nullopt;
        }
    });
    QCoreApplication::installTranslator(texts_.get());
}

InterfaceQtTexts::~InterfaceQtTexts()
{
    texts_.reset();  // taken off the application before the service goes
    if (translations_) translations_->cleanUp();
}

}  // namespace zv::ui
