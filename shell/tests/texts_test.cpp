// Interface texts: the key rules, the lookup's missing-text rules, the menus
// translated in Qt, the Language menu against the real options store and
// translation service, and the Recent Projects list in a real hive.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "shelltestenv.h"
#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/enginestubs.h"
#include "platform/text/text.h"
#include "platform/ui/scriptedui.h"
#include "shell/commands/commandrouter.h"
#include "shell/shellcodes.h"
#include "shell/texts/interfacetexts.h"
#include "shell/texts/languagemenu.h"
#include "shell/texts/menutexts.h"
#include "shell/texts/recentprojects.h"
#include "shell/texts/textkeys.h"

namespace zv::shell::test {

namespace {

// A translation service with a fixed table; "Broken" keys fail.
class TableTranslations : public ComObject<TableTranslations, zv::test::Stub<IZVTranslations>> {
public:
    // Maps each key to the answer the service gives.
    std::map<std::string, std::string> texts;
    // Chooses the answer for a key missing from the table: an empty text when true, the key itself
    // when false.
    bool returnEmpty = true;

    // Any key containing "Broken" fails with E_FAIL. Otherwise a key in the table gets its text,
    // and a missing one gets an empty text or the key. For example, a missing "IDE_MU_Edit" with
    // returnEmpty false comes back as "IDE_MU_Edit".
    HRESULT get_resourceString(const Bstr& key, Bstr* pVal) override
    {
        std::string k = key.toUtf8();
        if (k.find("Broken") != std::string::npos) return E_FAIL;
        auto it = texts.find(k);
        *pVal = it != texts.end() ? Bstr(it->second) : returnEmpty ? Bstr::empty() : key;
        return S_OK;
    }
    HRESULT cleanUp() override { return S_OK; }
    HRESULT get_returnEmpty(VARIANT_BOOL* pVal) override
    {
        *pVal = returnEmpty ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_returnEmpty(VARIANT_BOOL v) override
    {
        // Any value other than VARIANT_FALSE counts as true.
        returnEmpty = v != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Initialize(IDispatch*) override { return S_OK; }
};

// The cases show the rules. Captions drop "&" and trim the ends but keep inner spaces. Popup items
// also drop spaces, dots and the shortcut after a tab, and two-level items join with "_". Prompts
// use the text before the newline without commas, while tooltips use the text after it and keep
// the comma. Anything with nothing left gives an empty key.
TEST(TextKeys, AreMadeFromTheEnglishTexts)
{
    struct Case {
        std::string key, expected;
    };
    const Case cases[] = {
        {keys::menuCaptionKey("&File"), "IDE_MU_File"},
        {keys::menuCaptionKey("  Recent &Projects "), "IDE_MU_Recent Projects"},
        {keys::popupItemKey("&Save Page\tCtrl+S"), "IDE_MU_SavePage"},
        {keys::popupItemKey("Save Page &As..."), "IDE_MU_SavePageAs"},
        {keys::popupItemKey(" . & "), ""},
        {keys::submenuItemKey("&New", "Page ...\tCtrl+N"), "IDE_MU_New_Page"},
        {keys::submenuItemKey("&Open", "P&roject ..."), "IDE_MU_Open_Project"},
        {keys::submenuItemKey("&New", "\tCtrl+N"), ""},
        {keys::promptKey("New Page\nNew"), "SB_NewPage"},
        {keys::tooltipKey("New Page\nNew"), "TT_New"},
        {keys::promptKey("Open, save or close.\nFile Tools."), "SB_Opensaveorclose"},
        {keys::tooltipKey("Open, save or close.\nFile Tools."), "TT_FileTools"},
        {keys::promptKey("Only a prompt"), "SB_Onlyaprompt"},
        {keys::tooltipKey("Only a prompt"), ""},
        {keys::promptKey("\nOnly a tip"), ""},
        {keys::tooltipKey("\nOnly a tip"), "TT_Onlyatip"},
        {keys::promptKey(""), ""},
        {keys::menuCaptionKey("  &Web Bar "), "IDE_MU_Web Bar"},
        {keys::submenuItemKey("Tool&bars", "&Web Bar"), "IDE_MU_Toolbars_WebBar"},
        {keys::promptKey("Copy it, now.\nCopy"), "SB_Copyitnow"},
        {keys::tooltipKey("Go\nGo to page, 2."), "TT_Gotopage,2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

class Texts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs after the members are built, so the shell already has the table when each
        // test asks for a text.
        tr = TableTranslations::create();
        shell.translationsObject = tr.get();
    }
    ComPtr<TableTranslations> tr;
    FakeShell shell;
    CInterfaceTexts texts{shell};
};

// An answer that is empty, equal to the key or missing all keep the English text. "Siehe
// IDE_MU_File" only contains the key, and the menu-bar caption takes it while the popup item stays
// unchanged.
TEST_F(Texts, MissingTranslationsKeepTheEnglishText)
{
    struct Case {
        const char* answer;  // null: the key is not in the table
        bool returnEmpty;
        std::optional<std::string> item;  // what a popup item becomes
        std::string caption;              // what the menu-bar caption becomes
    };
    const Case cases[] = {
        {"&Datei", true, "&Datei", "&Datei"},
        {nullptr, true, std::nullopt, "&File"},   // an empty answer
        {nullptr, false, std::nullopt, "&File"},  // the key given back
        {"", true, std::nullopt, "&File"},
        {"IDE_MU_File", true, std::nullopt, "&File"},
        {"Siehe IDE_MU_File", true, std::nullopt, "Siehe IDE_MU_File"},
    };
    for (const Case& c : cases) {
        // The table is cleared each round so an earlier answer cannot serve a later case.
        tr->texts.clear();
        if (c.answer) tr->texts["IDE_MU_File"] = c.answer;
        tr->returnEmpty = c.returnEmpty;
        EXPECT_EQ(texts.menuItemText("&File"), c.item) << (c.answer ? c.answer : "(none)");
        EXPECT_EQ(texts.menuBarCaption("&File"), c.caption) << (c.answer ? c.answer : "(none)");
    }
    // Missing texts are not failures, so none of the cases produced a report.
    EXPECT_TRUE(shell.reports.empty());
}

// restartIdleTimer is true whenever some prompt text results, translated or English. " . ," strips
// down to nothing, so there is no prompt and the idle prompt is left alone.
TEST_F(Texts, PromptsAndTooltips)
{
    tr->texts = {{"SB_NewPage", "Neue Seite"}, {"TT_New", "Neu"}};
    auto p = texts.prompt("New Page\nNew");
    EXPECT_EQ(p.text, "Neue Seite");
    EXPECT_TRUE(p.restartIdleTimer);
    EXPECT_EQ(texts.tooltip("New Page\nNew"), "Neu");
    // Missing: the English prompt and tip.
    p = texts.prompt("Open Page\nOpen");
    EXPECT_EQ(p.text, "Open Page");
    EXPECT_TRUE(p.restartIdleTimer);
    EXPECT_EQ(texts.tooltip("Open Page\nOpen"), "Open");
    // Nothing left of the prompt: no prompt, the idle prompt stays.
    p = texts.prompt(" . ,\nTip");
    EXPECT_EQ(p.text, "");
    EXPECT_FALSE(p.restartIdleTimer);
}

// Both "Broken" lookups fail and each one is reported. The caption keeps its English, and the item
// stays unchanged.
TEST_F(Texts, AFailedLookupIsReportedAndTheEnglishTextStays)
{
    EXPECT_EQ(texts.menuBarCaption("&Broken"), "&Broken");
    EXPECT_EQ(texts.menuItemText("Broken"), std::nullopt);
    ASSERT_EQ(shell.reports.size(), 2u);
    EXPECT_EQ(shell.reports[0].code, kCodeTranslation);
    // Without a service every text is English.
    shell.translationsObject = nullptr;
    EXPECT_EQ(texts.menuBarCaption("&Edit"), "&Edit");
}

// Only the failing lookup is reported; the missing text and the answer equal to its key leave
// their captions English without a report.
TEST_F(Texts, AMenuBarWithHolesKeepsTheEnglishCaptionsOfTheHoles)
{
    // No text for Edit, the key itself for View, a failure for the fourth, German for File.
    tr->texts = {{"IDE_MU_File", "DE File"}, {"IDE_MU_View", "IDE_MU_View"}};
    QMenuBar bar;
    QMenu* file = bar.addMenu("&File");
    QMenu* edit = bar.addMenu("&Edit");
    QMenu* view = bar.addMenu("&View");
    QMenu* broken = bar.addMenu("&Broken");
    translateMenuBar(&bar, texts);
    EXPECT_EQ(file->title(), "DE File");
    EXPECT_EQ(edit->title(), "&Edit");
    EXPECT_EQ(view->title(), "&View");
    EXPECT_EQ(broken->title(), "&Broken");
    ASSERT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(shell.reports[0].code, kCodeTranslation);
}

// Exit's answer equals its key, so it stays English. The recent item is marked to be kept, so its
// doubled "&&" survives.
TEST_F(Texts, MenusAreTranslatedFromTheirEnglishTexts)
{
    tr->texts = {{"IDE_MU_File", "&Datei"},
                 {"IDE_MU_New", "&Neu"},
                 {"IDE_MU_New_Page", "&Seite..."},
                 {"IDE_MU_SavePage", "&Speichern"},
                 {"IDE_MU_Exit", "IDE_MU_Exit"}};
    QMenuBar bar;
    QMenu* file = bar.addMenu("&File");
    QMenu* edit = bar.addMenu("&Edit");
    QMenu* sub = file->addMenu("&New");
    QAction* page = sub->addAction("Page ...\tCtrl+N");
    QAction* save = file->addAction("&Save Page\tCtrl+S");
    file->addSeparator();
    QAction* recent = file->addAction("1. /home/a&&b/Demo.zvs");
    keepUntranslated(recent);
    QAction* exit = file->addAction("E&xit");

    translateMenuBar(&bar, texts);
    EXPECT_EQ(file->menuAction()->text(), "&Datei");
    EXPECT_EQ(edit->menuAction()->text(), "&Edit");  // no translation: the English caption, not an empty one

    // The second round checks that translating the popup again leaves each text as the first round
    // set it.
    for (int round = 0; round < 2; ++round) {
        translatePopup(file, texts);
        EXPECT_EQ(sub->menuAction()->text(), "&Neu");
        EXPECT_EQ(page->text(), "&Seite...\tCtrl+N");  // the shortcut written after the tab stays
        EXPECT_EQ(save->text(), "&Speichern\tCtrl+S");
        EXPECT_EQ(recent->text(), "1. /home/a&&b/Demo.zvs");
        EXPECT_EQ(exit->text(), "E&xit");
    }
}

// ---------------------------------------------------------------- Language menu

TEST(LanguageItems, AreNumberedCheckedWithoutCaseAndAtMostFifteen)
{
    // Seventeen names give fifteen items. "LANG3" matches "lang3" without regard to case, so only
    // index 2 is checked. Items are numbered "n. name", and an empty list gives none.
    std::vector<std::string> names;
    for (int i = 1; i <= 17; ++i) names.push_back("lang" + std::to_string(i));
    auto items = languageItems(names, "LANG3");
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[0].text, "1. lang1");
    EXPECT_EQ(items[14].text, "15. lang15");
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].checked, i == 2) << i;
    EXPECT_TRUE(languageItems({}, "english").empty());
}

class Languages : public ::testing::Test {
protected:
    // The shell gets the fixture's engine, so the menu reads and writes that engine's options
    // store.
    void SetUp() override { shell.use(engine); }
    Site site;
    Engine engine;
    FakeShell shell;
    CInterfaceTexts texts{shell};
    CLanguageMenu menu{shell, texts};
    zv::ui::ScriptedUi ui;
    // Declared after ui, since it takes ui's address and installs it as the place where message
    // boxes are answered and recorded.
    zv::ui::ScopedInstall scope{&ui};
};

TEST_F(Languages, TheShippedLanguagesAreOfferedAndTheChoiceKeptForTheNextStart)
{
    std::vector<std::string> names = menu.languages();
    ASSERT_GE(names.size(), 2u);
    auto english =
        std::find_if(names.begin(), names.end(), [](auto& n) { return zv::text::equalsNoCase(n, "english"); });
    auto german = std::find_if(names.begin(), names.end(), [](auto& n) { return zv::text::equalsNoCase(n, "german"); });
    ASSERT_NE(english, names.end());
    ASSERT_NE(german, names.end());

    // The option is stored in upper case, so the check shows the match ignores case.
    ASSERT_EQ(engine.options->put_item(Bstr("general"), Bstr("Internationalization"), Bstr("ENGLISH")), S_OK);
    for (const LanguageItem& item : menu.items()) EXPECT_EQ(item.checked, zv::text::equalsNoCase(item.name, "english"));

    // choose takes the 1-based number shown in the menu.
    int k = int(german - names.begin()) + 1;
    ASSERT_TRUE(menu.choose(k));
    Bstr value;
    engine.options->get_item(Bstr("general"), Bstr("Internationalization"), &value);
    EXPECT_EQ(value.toUtf8(), *german);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].caption, "Zorvane Studio");
    EXPECT_EQ(ui.calls()[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(ui.calls()[0].text.empty());
    // The message shown must be a text, not the raw key.
    EXPECT_EQ(ui.calls()[0].text.find("ZVS_RESTART"), std::string::npos);
    EXPECT_TRUE(shell.reports.empty());

    // Numbers outside the list choose nothing.
    for (int bad : {0, -1, int(names.size()) + 1, 16}) EXPECT_FALSE(menu.choose(bad)) << bad;
    EXPECT_EQ(ui.calls().size(), 1u);
}

// Opening twice checks that refilling numbers the entries from 1 again, adds no duplicates, and
// keeps the placeholder hidden.
TEST_F(Languages, TheMenuIsFilledEachTimeItOpens)
{
    QMenu popup;
    QAction* placeholder = popup.addAction("English");
    menu.attach(&popup);
    for (int round = 0; round < 2; ++round) {
        emit popup.aboutToShow();
        QApplication::processEvents();
        int shown = 0;
        for (QAction* a : popup.actions()) {
            if (!a->isVisible()) continue;
            ++shown;
            EXPECT_TRUE(a->text().startsWith(QString::number(shown) + ". ")) << a->text().toStdString();
        }
        EXPECT_EQ(size_t(shown), menu.languages().size());
        EXPECT_FALSE(placeholder->isVisible());
    }
}

// ---------------------------------------------------------------- Recent Projects

class Recent : public ::testing::Test {
protected:
    void SetUp() override { shell.use(engine); }
    // Writes entry i straight to the "Document<i>" value under kRecentKey.
    void put(int i, const std::string& path)
    {
        zv::reg::setString(HKEY_CURRENT_USER, kRecentKey, "Document" + std::to_string(i), path);
    }
    std::optional<std::string> get(int i)
    {
        return zv::reg::getString(HKEY_CURRENT_USER, kRecentKey, "Document" + std::to_string(i));
    }
    Site site;
    Engine engine;
    // Declared after site, which must exist before its folder can be referred to.
    const zv::test::TempDir& dir = site.dir();
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    FakeShell shell;
    FakeFrame frame;
    FakeView view;
    RecordingOpener opener;
    CCommandRouter router{shell, frame, view, opener};
    CRecentProjectsMenu menu{shell, router};
};

// Slot 2 is empty and skipped, but entry 3 keeps its number. Each "&" is doubled for display:
// "R&D" becomes "R&&D" and "a&&b" becomes "a&&&&b". The placeholder action is hidden once the
// popup fills.
TEST_F(Recent, EntriesShowAsWrittenAndAnEmptyListShowsNothing)
{
    menu.reload();
    EXPECT_TRUE(menu.list()->menuItems().empty());
    put(1, "/home/me/R&D/Site.zvs");
    put(2, "");
    put(3, "/srv/a&&b.zvs");
    menu.reload();
    auto items = menu.list()->menuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].index, 1);
    EXPECT_EQ(items[0].text, "1. /home/me/R&&D/Site.zvs");
    EXPECT_EQ(items[1].index, 3);
    EXPECT_EQ(items[1].text, "3. /srv/a&&&&b.zvs");

    QMenu popup;
    popup.addAction("Recent Project");
    menu.attach(&popup);
    emit popup.aboutToShow();
    QStringList shown;
    for (QAction* a : popup.actions())
        if (a->isVisible()) shown << a->text();
    EXPECT_EQ(shown, (QStringList{"1. /home/me/R&&D/Site.zvs", "3. /srv/a&&&&b.zvs"}));
}

TEST_F(Recent, AProjectThatFailsToOpenLeavesTheListAndTheProfile)
{
    zv::test::TempDir demo;
    // The demo project is closed after being made, so opening it from the menu has to load it
    // again.
    std::string good = engine.openDemo(demo).string();
    engine.project->Close();
    put(1, (dir.path() / "gone.zvs").string());
    put(2, good);
    put(3, "/elsewhere/Other.zvs");
    menu.reload();
    // Entry 1 names a missing file. Opening it gives one report, removes the entry so the later
    // ones move up and slot 3 is emptied, and drops the menu's list.
    menu.open(1);
    ASSERT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(shell.reports[0].code, kCodeOpenProject);
    EXPECT_EQ(get(1), good);
    EXPECT_EQ(get(2), "/elsewhere/Other.zvs");
    EXPECT_EQ(get(3), std::nullopt);
    EXPECT_EQ(menu.list(), nullptr);

    // A good entry opens the project and titles the frame.
    menu.reload();
    menu.open(1);
    EXPECT_EQ(shell.reports.size(), 1u);
    EXPECT_EQ(frame.titles.back(), "Demo");
    // Opening it put it first again (the engine keeps the list); nothing else was lost.
    EXPECT_EQ(get(1), good);
}

TEST_F(Recent, RemovingMovesTheLaterEntriesUp)
{
    for (int i = 1; i <= 10; ++i) put(i, "/p/" + std::to_string(i) + ".zvs");
    // Removing 4 moves entries 5 to 10 up into slots 4 to 9. Slot 10 is then empty, so removing it
    // changes nothing, and saving deletes its value.
    auto list = CRecentProjectList::load();
    list.remove(4);
    list.remove(10);  // an empty slot by now
    ASSERT_TRUE(list.save());
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(get(i), "/p/" + std::to_string(i) + ".zvs");
    for (int i = 4; i <= 9; ++i) EXPECT_EQ(get(i), "/p/" + std::to_string(i + 1) + ".zvs");
    EXPECT_EQ(get(10), std::nullopt);
}

}  // namespace

}  // namespace zv::shell::test
