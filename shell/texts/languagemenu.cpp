/*
 * Builds the Language menu from the translation service's language list and stores the user's
 * choice in the general/Internationalization option. languages() reads the service's names,
 * items() pairs them with the stored option through languageItems(), and attach() rebuilds the
 * menu's actions from items() every time it is about to show. Each action passes its 1-based
 * position to choose(), which reads the list again, writes the chosen name, runs the onChosen
 * callback and then shows the restart notice.
 */
#include "languagemenu.h"

#include <QAction>
#include <QMenu>

#include "interfacetexts.h"
#include "menutexts.h"
#include "shell/commandids.h"
#include "shell/shellcodes.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"

namespace zv::shell {

namespace {
// Property that marks the actions attach() creates, so the next opening can tell them apart from
// the menu's own placeholder actions.
constexpr const char* kLanguageItem = "zvLanguageItem";
// English fallback for the restart notice, used when the texts have no translation for the
// "ZVS_RESTART" key.
const char* const kRestartEnglish = "The new language will be used from the next start of Zorvane Studio.";
}  // namespace

std::vector<LanguageItem> languageItems(const std::vector<std::string>& names, const std::string& current)
{
    std::vector<LanguageItem> items;
    // Stops at kMaxLanguages even when more names are given. For example, with names {"english",
    // "german"} and current "English", the first item is "1. english" and is checked, because the
    // comparison ignores case.
    for (size_t i = 0; i < names.size() && i < size_t(kMaxLanguages); ++i) {
        items.push_back({std::to_string(i + 1) + ". " + names[i], names[i], zv::text::equalsNoCase(names[i], current)});
    }
    return items;
}

std::vector<std::string> CLanguageMenu::languages()
{
    std::vector<std::string> names;
    IZVTranslations* translations = shell_.translations();
    // Without a translation service the list is empty and nothing is reported.
    if (!translations) return names;
    try {
        ComPtr<ILanguages> list;
        ZV_CHECK(translations->get_languages(list.put()));
        if (!list) return names;
        LONG count = 0;
        ZV_CHECK(list->get_Count(&count));
        // The service's list is read from index 1 through Count inclusive.
        for (LONG i = 1; i <= count; ++i) {
            Bstr name;
            ZV_CHECK(list->get_Item(i, &name));
            names.push_back(name.toUtf8());
        }
    } catch (const ComError& e) {
        // Any ComError raised while reading the list ends the loop here.
        shell_.reportComError(e, kCodeLanguage);
        // Names read before the failure are dropped, so a partial list is never shown.
        names.clear();
    }
    return names;
}

std::vector<LanguageItem> CLanguageMenu::items()
{
    std::vector<std::string> names = languages();
    std::string current;
    // Without an options store, current stays empty.
    if (IOptionsData* options = shell_.options()) {
        try {
            Bstr value;
            ZV_CHECK(options->get_item(Bstr("general"), Bstr("Internationalization"), &value));
            current = value.toUtf8();
        } catch (const ComError& e) {
            shell_.reportComError(e, kCodeLanguage);
            // A failed read of the option empties the whole menu rather than showing the names
            // with nothing checked.
            return {};
        }
    }
    return languageItems(names, current);
}

bool CLanguageMenu::choose(int k)
{
    std::vector<std::string> names = languages();
    IOptionsData* options = shell_.options();
    // k comes from attach(). It is checked against a freshly read list, so a list that shrank
    // since the menu opened rejects the choice instead of indexing past its end.
    if (k < 1 || k > kMaxLanguages || size_t(k) > names.size() || !options) return false;
    try {
        // hr is kept as well as checked, because a success code other than S_OK must also fail
        // below.
        HRESULT hr = options->put_item(Bstr("general"), Bstr("Internationalization"), Bstr(names[size_t(k) - 1]));
        ZV_CHECK(hr);
        // The store answers S_FALSE when it could not write the value: no restart would change anything.
        if (hr != S_OK) throw ComError(E_FAIL);
    } catch (const ComError& e) {
        shell_.reportComError(e, kCodeLanguage);
        return false;
    }
    // The callback runs before the modal notice, so what is shown already follows the new language
    // while the notice is open.
    if (chosen_) chosen_();
    MessageBox(GetActiveWindow(), texts_.text("ZVS_RESTART", kRestartEnglish), "Zorvane Studio",
               MB_OK | MB_ICONINFORMATION);
    return true;
}

void CLanguageMenu::attach(QMenu* menu)
{
    if (!menu) return;
    // The connection has menu as its context, so it ends when the menu is destroyed. The handler
    // captures this, so this object must outlive the menu.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // The items of the last opening go; the menu's own placeholder items stay hidden.
        for (QAction* a : menu->actions()) {
            if (a->property(kLanguageItem).isValid()) {
                menu->removeAction(a);
                a->deleteLater();
            } else {
                a->setVisible(false);
            }
        }
        // The positions are numbered in the order of items(), which is the same order choose()
        // indexes.
        int k = 1;
        for (const LanguageItem& item : items()) {
            auto* action = new QAction(QString::fromStdString(item.text), menu);
            action->setProperty(kLanguageItem, k);
            action->setCheckable(true);
            action->setChecked(item.checked);
            // The language names are data, so translatePopup must leave them as they are.
            keepUntranslated(action);
            // k is captured by value, so each action keeps its own position.
            QObject::connect(action, &QAction::triggered, menu, [this, k] { choose(k); });
            menu->addAction(action);
            ++k;
        }
    });
}

}  // namespace zv::shell
