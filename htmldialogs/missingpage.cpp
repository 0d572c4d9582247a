/*
 * Builds the missing-page error box, preferring text and caption from a translation service. It
 * falls back to English when there is no service, when a call fails, or when the service echoes
 * the key. It also reports a path that names something other than a file.
 */
#include "missingpage.h"

#include "common/zvlang.h"
#include "platform/com/errorinfo.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"

namespace zv::htmldialogs {

namespace {

constexpr const char* kNoFileKey = "TAMSIN_HTML_NOFILE";
constexpr const char* kTitleKey = "OM_ERROR_TITLE";

// The service answers the key itself for a text it does not have.
bool isText(const std::string& text, const char* key) { return !text.empty() && !text::equalsNoCase(text, key); }

}  // namespace

void showMissingPageBox(IDispatch* customObject, const Bstr& path)
{
    std::string text, caption;
    ComPtr<IZVTranslations> translations;
    if (customObject) customObject->QueryInterface(uuidof<IZVTranslations>(), translations.putVoid());
    if (translations) {
        Bstr message, title;
        // The path is the single string parameter of the translated message.
        const Variant args(SafeArray::ofStrings({path}));
        if (SUCCEEDED(translations->get_resourceStringParam(Bstr(kNoFileKey), args, &message))) text = message.toUtf8();
        if (SUCCEEDED(translations->get_resourceString(Bstr(kTitleKey), &title))) caption = title.toUtf8();
    }
    // Example: a service answering "tamsin_html_nofile" in any case, or an empty string, gives the
    // English text naming the path.
    if (!isText(text, kNoFileKey)) text = "The dialog page " + path.toUtf8() + " cannot be found.";
    if (!isText(caption, kTitleKey)) caption = "Error";
    MessageBox(GetActiveWindow(), text, caption, MB_OK | MB_ICONERROR);
}

HRESULT pageNotAFile(const Bstr& path, const char* source)
{
    return reportError(E_INVALIDARG, Bstr(source), Bstr("The dialog page " + path.toUtf8() + " is not a file."));
}

}  // namespace zv::htmldialogs
