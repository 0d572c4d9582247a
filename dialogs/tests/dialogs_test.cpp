// The project dialogs driven offscreen through IDialogsMngr, over the stand-in
// engine, the real options store, the schema and the components folder.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "dialogsfixture.h"
#include "platform/com/classregistry.h"
#include "platform/registry/registry.h"
#include "platform/ui/messagebox.h"
#include "dialogclick.h"

namespace zv::dialogs::test {

namespace fs = std::filesystem;
using zv::ui::UiCallKind;

namespace {

QStringList rows(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

using zv::dialogs::test::click;

}  // namespace

// ---------------------------------------------------------------- Open Project

TEST_F(DialogsTest, AFirstRunOffersOnlyMoreFilesAndCancelTellsNone)
{
    QStringList shown;
    bool listEnabled = true;
    whenShown("OpenProjectDialog", [&](QDialog* d) {
        auto* list = child<QListWidget>(d, "recentList");
        shown = rows(list);
        listEnabled = list->isEnabled();
        click(d, "cancelButton");
    });
    _DialogChoice choice = DC_BLANK;
    Bstr path("kept?");
    ASSERT_EQ(dialogs->ShowOpenProject(nullptr, &choice, &path), S_OK);
    EXPECT_EQ(handled(), 1);
    EXPECT_EQ(shown, QStringList{"More Files..."});
    EXPECT_FALSE(listEnabled);
    EXPECT_EQ(choice, DC_NONE);
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(DialogsTest, TheRecentProjectsFollowMoreFilesNewestFirst)
{
    putRecent({"/p/One/One.zvs", "/p/Two/Two.zvs", "/p/Three/Three.zvs"}, 4);
    QStringList shown;
    bool existingChecked = false, listEnabled = false;
    whenShown("OpenProjectDialog", [&](QDialog* d) {
        shown = rows(child<QListWidget>(d, "recentList"));
        existingChecked = child<QRadioButton>(d, "existingRadio")->isChecked();
        listEnabled = child<QListWidget>(d, "recentList")->isEnabled();
        click(d, "cancelButton");
    });
    _DialogChoice choice = DC_EXISTING;
    Bstr path;
    ASSERT_EQ(dialogs->ShowOpenProject(nullptr, &choice, &path), S_OK);
    EXPECT_EQ(shown, (QStringList{"More Files...", "/p/One/One.zvs", "/p/Two/Two.zvs", "/p/Three/Three.zvs"}));
    EXPECT_TRUE(existingChecked);
    EXPECT_TRUE(listEnabled);
}

TEST_F(DialogsTest, OpeningAnOlderRecentProjectMakesItTheNewest)
{
    const fs::path a = temp.write("A/A.zvs", "x"), b = temp.write("B/B.zvs", "x"), c = temp.write("C/C.zvs", "x");
    putRecent({a.string(), b.string(), c.string()}, 4);
    whenShown("OpenProjectDialog", [&](QDialog* d) {
        child<QListWidget>(d, "recentList")->setCurrentRow(3);
        click(d, "okButton");
    });
    _DialogChoice choice = DC_EXISTING;
    Bstr path;
    ASSERT_EQ(dialogs->ShowOpenProject(nullptr, &choice, &path), S_OK);
    EXPECT_EQ(choice, DC_EXISTING);
    EXPECT_EQ(path.toUtf8(), c.string());
    EXPECT_EQ(recent(), (std::vector<std::string>{c.string(), a.string(), b.string()}));
}

TEST_F(DialogsTest, AMissingRecentProjectIsReportedAndDropped)
{
    const fs::path a = temp.write("A/A.zvs", "x");
    const std::string gone = (temp.path() / "Gone/Gone.zvs").string();
    putRecent({gone, a.string()}, 4);
    QStringList after;
    whenShown("OpenProjectDialog", [&](QDialog* d) {
        auto* list = child<QListWidget>(d, "recentList");
        list->setCurrentRow(1);
        click(d, "okButton");  // refused: the dialog stays with the list filled again
        after = rows(list);
        click(d, "cancelButton");
    });
    _DialogChoice choice = DC_EXISTING;
    Bstr path;
    ASSERT_EQ(dialogs->ShowOpenProject(nullptr, &choice, &path), S_OK);
    EXPECT_EQ(choice, DC_NONE);
    EXPECT_EQ(after, (QStringList{"More Files...", q(a)}));
    EXPECT_EQ(recent(), std::vector<std::string>{a.string()});
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_NE(ui.calls()[0].text.find(gone), std::string::npos);
    EXPECT_EQ(ui.calls()[0].caption, "Error");
    EXPECT_EQ(ui.calls()[0].type, MB_OK | MB_ICONSTOP);
}

TEST_F(DialogsTest, TheRadioButtonsDecideTheChoice)
{
    struct Case {
        _DialogChoice incoming;
        const char* radio;  // null: none clicked
        _DialogChoice expected;
    } cases[] = {
        {DC_WIZARD, nullptr, DC_WIZARD},  // neither selected: the caller's choice comes back
        {DC_EXISTING, "blankRadio", DC_BLANK},
        {DC_BLANK, nullptr, DC_BLANK},
    };
    for (const Case& c : cases) {
        whenShown("OpenProjectDialog", [&](QDialog* d) {
            if (c.radio) click(d, c.radio);
            click(d, "okButton");
        });
        _DialogChoice choice = c.incoming;
        Bstr path;
        ASSERT_EQ(dialogs->ShowOpenProject(nullptr, &choice, &path), S_OK);
        EXPECT_EQ(choice, c.expected) << c.incoming;
        EXPECT_TRUE(path.isEmpty());
    }
}

TEST_F(DialogsTest, MoreFilesAddsTheChosenFileToTheRecentList)
{
    const fs::path a = temp.write("A/A.zvs", "x"), b = temp.write("B/B.zvs", "x");
    const fs::path chosen = temp.write("Other/Other.zvs", "x");
    putRecent({b.string(), a.string()}, 4);
    ui.pushCancel();  // the first More Files is cancelled: the dialog stays
    ui.pushPath(chosen.string());
    whenShown("OpenProjectDialog", [&](QDialog* d) {
        click(d, "okButton");
        EXPECT_TRUE(d->isVisible());
        click(d, "okButton");
    });
    _DialogChoice choice = DC_EXISTING;
    Bstr path;
    ASSERT_EQ(dialogs->ShowOpenProject(nullptr, &choice, &path), S_OK);
    EXPECT_EQ(choice, DC_EXISTING);
    EXPECT_EQ(path.toUtf8(), chosen.string());
    EXPECT_EQ(recent(), (std::vector<std::string>{chosen.string(), b.string(), a.string()}));
    ASSERT_EQ(ui.calls().size(), 2u);
    EXPECT_EQ(ui.calls()[0].kind, UiCallKind::OpenFile);
    EXPECT_EQ(ui.calls()[0].folder, (temp.path() / "B").string());  // the newest project's folder
    EXPECT_EQ(ui.calls()[0].filter, "Zorvane Studio Project (*.zvs)|*.zvs|All Files (*.*)|*.*|");
}

TEST_F(DialogsTest, DoubleClicksOpenARecentRowOrRunMoreFiles)
{
    const fs::path a = temp.write("A/A.zvs", "x"), chosen = temp.write("B/B.zvs", "x");
    putRecent({a.string()}, 4);
    struct Case {
        int row;
        std::string expected;
    } cases[] = {{1, a.string()}, {0, chosen.string()}};
    for (const Case& c : cases) {
        ui.clear();
        ui.pushPath(chosen.string());
        whenShown("OpenProjectDialog", [&](QDialog* d) {
            auto* list = child<QListWidget>(d, "recentList");
            emit list->itemDoubleClicked(list->item(c.row));
        });
        _DialogChoice choice = DC_EXISTING;
        Bstr path;
        ASSERT_EQ(dialogs->ShowOpenProject(nullptr, &choice, &path), S_OK);
        EXPECT_EQ(choice, DC_EXISTING) << c.row;
        EXPECT_EQ(path.toUtf8(), c.expected);
        EXPECT_EQ(ui.pending(), c.row == 0 ? 0u : 1u);  // More Files only for the first row
    }
}

// ---------------------------------------------------------------- New Project

TEST_F(DialogsTest, NewProjectOpensWithTemplatesRootLocationDefaultNameAndLanguage)
{
    options->put_item(Bstr("general"), Bstr("defaultlanguage"), Bstr("vbs"));
    QStringList templates, examples, locations, languages;
    QString name, language;
    bool examplesHidden = false;
    whenShown("NewProjectDialog", [&](QDialog* d) {
        templates = rows(child<QListWidget>(d, "templateList"));
        examples = rows(child<QListWidget>(d, "exampleList"));
        examplesHidden = child<QListWidget>(d, "exampleList")->isHidden();
        locations = items(child<QComboBox>(d, "locationBox"));
        languages = items(child<QComboBox>(d, "languageBox"));
        language = child<QComboBox>(d, "languageBox")->currentData().toString();
        name = child<QLineEdit>(d, "nameEdit")->text();
        click(d, "cancelButton");
    });
    _DialogChoice choice = DC_EXISTING;
    Bstr folder("x"), projectName("x"), lang("x"), wizard("x");
    ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &projectName, &lang, &wizard), S_OK);
    EXPECT_EQ(choice, DC_NONE);
    for (const Bstr* b : {&folder, &projectName, &lang, &wizard}) EXPECT_TRUE(b->isEmpty());
    EXPECT_EQ(templates, (QStringList{"Blank Project", "Simple Site"}));
    EXPECT_TRUE(examples.contains("Welcome"));
    EXPECT_TRUE(examplesHidden);
    EXPECT_EQ(locations, QStringList{q(fs::path(option("paths", "root")) / "Projects")});
    EXPECT_EQ(name, "NewProject1");
    ASSERT_GE(languages.size(), 2);
    EXPECT_EQ(language.toLower(), "vbs");
    // The list's maximum is the number of entries, at least 2.
    EXPECT_EQ(recentMaximum(), 2u);
}

TEST_F(DialogsTest, NewProjectHandsBackItsChoicesAndRemembersThem)
{
    const fs::path sites = temp.path() / "deep" / "Sites";
    putRecent({"/p/One/One.zvs"}, 4);
    std::string shownFile;
    whenShown("NewProjectDialog", [&](QDialog* d) {
        child<QComboBox>(d, "locationBox")->setEditText(q(sites));
        child<QLineEdit>(d, "nameEdit")->setText("Shop");
        shownFile = child<QLineEdit>(d, "pathField")->toolTip().toStdString();
        child<QListWidget>(d, "templateList")->setCurrentRow(1);
        auto* language = child<QComboBox>(d, "languageBox");
        language->setCurrentIndex(language->count() - 1);
        click(d, "okButton");
    });
    _DialogChoice choice = DC_NONE;
    Bstr folder, name, language, wizard;
    ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard), S_OK);
    EXPECT_EQ(choice, DC_EXISTING);
    EXPECT_EQ(shownFile, (sites / "Shop" / "Shop.zvs").string());
    EXPECT_EQ(folder.toUtf8(), sites.string());
    EXPECT_EQ(name.toUtf8(), "Shop");
    EXPECT_FALSE(language.isEmpty());
    EXPECT_EQ(option("general", "defaultlanguage"), language.toUtf8());
    EXPECT_EQ(fs::path(wizard.toUtf8()).filename(), "SimpleSite");
    EXPECT_TRUE(fs::is_directory(sites));  // the location is made, the project is the engine's to make
    EXPECT_FALSE(fs::exists(sites / "Shop"));
    EXPECT_EQ(recent(), (std::vector<std::string>{(sites / "Shop" / "Shop.zvs").string(), "/p/One/One.zvs"}));
    EXPECT_EQ(recentMaximum(), 3u);  // 2 at opening, one more for the new entry
}

TEST_F(DialogsTest, BrowsePutsTheChosenFolderInTheLocation)
{
    const fs::path chosen = temp.path() / "Chosen";
    ui.pushPath(chosen.string());
    QString location, file;
    whenShown("NewProjectDialog", [&](QDialog* d) {
        child<QComboBox>(d, "locationBox")->setEditText(q(temp.path()));
        child<QLineEdit>(d, "nameEdit")->setText("Shop");
        click(d, "browseButton");
        location = child<QComboBox>(d, "locationBox")->currentText();
        file = child<QLineEdit>(d, "pathField")->toolTip();
        click(d, "cancelButton");
    });
    _DialogChoice choice = DC_NONE;
    Bstr folder, name, language, wizard;
    ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard), S_OK);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].kind, UiCallKind::BrowseForFolder);
    EXPECT_EQ(ui.calls()[0].folder, temp.path().string());
    EXPECT_EQ(location, q(chosen));
    EXPECT_EQ(file, q(chosen / "Shop" / "Shop.zvs"));
}

TEST_F(DialogsTest, NewProjectRefusalsKeepTheDialogOpen)
{
    const fs::path existing = temp.write("Sites/Shop/Shop.zvs", "x");
    const fs::path file = temp.write("afile", "x");
    struct Case {
        std::string location, name, text, caption;
    } cases[] = {
        {"Sites", "Shop", "Enter the folder", "Warning"},
        {temp.path().string(), "../Shop", "The name is not valid", "Error"},
        {(file / "sub").string(), "Shop", "cannot be created", "Create New Project"},
        {(temp.path() / "Sites").string(), "Shop", "A Project already exists at \"" + existing.string() + "\".",
         "Zorvane Studio"},
    };
    for (const Case& c : cases) {
        ui.clear();
        bool stayed = false;
        whenShown("NewProjectDialog", [&](QDialog* d) {
            child<QComboBox>(d, "locationBox")->setEditText(QString::fromStdString(c.location));
            child<QLineEdit>(d, "nameEdit")->setText(QString::fromStdString(c.name));
            click(d, "okButton");
            stayed = d->isVisible();
            click(d, "cancelButton");
        });
        _DialogChoice choice = DC_NONE;
        Bstr folder, name, language, wizard;
        ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard), S_OK);
        EXPECT_TRUE(stayed) << c.location;
        EXPECT_EQ(choice, DC_NONE);
        ASSERT_EQ(ui.calls().size(), 1u) << c.location;
        EXPECT_NE(ui.calls()[0].text.find(c.text), std::string::npos) << ui.calls()[0].text;
        EXPECT_EQ(ui.calls()[0].caption, c.caption);
        EXPECT_EQ(ui.calls()[0].type & MB_ICONMASK, MB_ICONWARNING) << c.location;
    }
    EXPECT_FALSE(fs::exists(temp.path() / "Shop"));
}

TEST_F(DialogsTest, NewProjectLocationsComeFromTheRecentProjects)
{
    putRecent({"/w/sites/C/C.zvs", "/w/other/B/B.zvs", "/w/sites/A/A.zvs"}, 4);
    QStringList locations;
    QString current;
    whenShown("NewProjectDialog", [&](QDialog* d) {
        locations = items(child<QComboBox>(d, "locationBox"));
        current = child<QComboBox>(d, "locationBox")->currentText();
        click(d, "cancelButton");
    });
    _DialogChoice choice = DC_NONE;
    Bstr folder, name, language, wizard;
    ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard), S_OK);
    EXPECT_EQ(locations, (QStringList{"/w/sites", "/w/other"}));
    EXPECT_EQ(current, "/w/sites");
    EXPECT_EQ(recentMaximum(), 3u);
}

TEST_F(DialogsTest, AProjectAlreadyRecentLeavesTheListAsItIs)
{
    const fs::path location = temp.path() / "Sites";
    const std::string file = (location / "Shop" / "Shop.zvs").string();
    putRecent({"/p/One/One.zvs", file, "/p/Two/Two.zvs"}, 5);
    whenShown("NewProjectDialog", [&](QDialog* d) {
        child<QComboBox>(d, "locationBox")->setEditText(q(location));
        child<QLineEdit>(d, "nameEdit")->setText("Shop");
        click(d, "okButton");
    });
    _DialogChoice choice = DC_NONE;
    Bstr folder, name, language, wizard;
    ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard), S_OK);
    EXPECT_EQ(choice, DC_EXISTING);
    EXPECT_EQ(recent(), (std::vector<std::string>{"/p/One/One.zvs", file, "/p/Two/Two.zvs"}));
    EXPECT_EQ(recentMaximum(), 3u);  // set at opening to the number of entries
}

TEST_F(DialogsTest, ATooLongPathIsReported)
{
    const std::string location = "/" + std::string(199, 'l');
    whenShown("NewProjectDialog", [&](QDialog* d) {
        child<QComboBox>(d, "locationBox")->setEditText(QString::fromStdString(location));
        ui.clear();
        child<QLineEdit>(d, "nameEdit")->setText(QString(61, 'n'));
        click(d, "cancelButton");
    });
    _DialogChoice choice = DC_NONE;
    Bstr folder, name, language, wizard;
    ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard), S_OK);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "The path is too long");
    EXPECT_EQ(ui.calls()[0].caption, "Error");
}

TEST_F(DialogsTest, TheExamplesTabRemembersItsSelection)
{
    int restored = -1;
    bool templatesShown = false;
    std::string wizardName;
    whenShown("NewProjectDialog", [&](QDialog* d) {
        auto* tabs = child<QTabBar>(d, "tabs");
        auto* examples = child<QListWidget>(d, "exampleList");
        tabs->setCurrentIndex(1);
        ASSERT_GE(examples->count(), 2);
        examples->setCurrentRow(1);
        tabs->setCurrentIndex(0);
        templatesShown = child<QListWidget>(d, "templateList")->isVisible() && examples->isHidden();
        tabs->setCurrentIndex(1);
        restored = examples->currentRow();
        wizardName = examples->currentItem()->text().toStdString();
        child<QComboBox>(d, "locationBox")->setEditText(q(temp.path()));
        click(d, "okButton");
    });
    _DialogChoice choice = DC_NONE;
    Bstr folder, name, language, wizard;
    ASSERT_EQ(dialogs->ShowNewProject(nullptr, &choice, &folder, &name, &language, &wizard), S_OK);
    EXPECT_TRUE(templatesShown);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(choice, DC_EXISTING);
    EXPECT_EQ(fs::path(wizard.toUtf8()).filename(), wizardName);
}

// ---------------------------------------------------------------- New Page

TEST_F(DialogsTest, NewPageWithoutADialogGivesTheFirstPageTemplate)
{
    for (BOOL flag : {0, 1}) {
        _DialogChoice choice = DC_WIZARD;
        Bstr name("Proposed"), wizard;
        ASSERT_EQ(dialogs->ShowNewPage(nullptr, &choice, Bstr(temp.path().string()), &name, &wizard, flag), S_OK);
        EXPECT_EQ(choice, DC_WIZARD) << flag;
        EXPECT_EQ(name.toUtf8(), "Proposed");
        EXPECT_EQ(fs::path(wizard.toUtf8()).filename(), "Blank.zvp");
    }
    EXPECT_EQ(handled(), 0);
}

TEST_F(DialogsTest, NewPageNamesAreChecked)
{
    temp.write("Taken.zvp", "x");
    temp.write("Taken.html", "x");
    temp.write("Reused.html", "x");
    struct Case {
        std::string name;
        std::vector<int> answers;  // the boxes' answers
        std::string boxText;       // the first box's text, part of
        bool accepted;
    } cases[] = {
        {"2home", {}, "The name is not valid", false},
        {"my page", {}, "The name is not valid", false},
        {"Größe", {}, "letter (A to Z, a to z)", false},
        {"my-page", {}, "The name is not valid", false},
        {"Taken", {}, "Taken.zvp", false},
        {"Reused", {IDNO}, "Reused.html", false},
        {"Reused", {IDYES}, "Reused.html", true},
        {"Fresh", {}, "", true},
    };
    for (const Case& c : cases) {
        ui.clear();
        for (int a : c.answers) ui.pushButton(a);
        bool stayed = false;
        whenShown("NewPageDialog", [&](QDialog* d) {
            child<QListWidget>(d, "templateList")->setCurrentRow(1);
            child<QLineEdit>(d, "nameEdit")->setText(QString::fromStdString(c.name));
            click(d, "okButton");
            stayed = d->isVisible();
            if (stayed) click(d, "cancelButton");
        });
        _DialogChoice choice = DC_NONE;
        Bstr name("Proposed"), wizard;
        ASSERT_EQ(dialogs->ShowNewPage(nullptr, &choice, Bstr(temp.path().string()), &name, &wizard, -1), S_OK);
        EXPECT_EQ(stayed, !c.accepted) << c.name;
        if (c.boxText.empty()) {
            EXPECT_TRUE(ui.calls().empty()) << c.name;
        } else {
            ASSERT_FALSE(ui.calls().empty()) << c.name;
            EXPECT_NE(ui.calls()[0].text.find(c.boxText), std::string::npos) << ui.calls()[0].text;
        }
        if (c.accepted) {
            EXPECT_EQ(choice, DC_EXISTING);
            EXPECT_EQ(name.toUtf8(), c.name);
            EXPECT_EQ(fs::path(wizard.toUtf8()).filename(), "TwoColumns.zvp");
        } else {
            EXPECT_EQ(choice, DC_NONE) << c.name;
            EXPECT_TRUE(name.isEmpty());
            EXPECT_TRUE(wizard.isEmpty());
        }
    }
}

TEST_F(DialogsTest, NewPageStartsWithTheProposedName)
{
    QString name;
    whenShown("NewPageDialog", [&](QDialog* d) {
        name = child<QLineEdit>(d, "nameEdit")->text();
        click(d, "okButton");
    });
    _DialogChoice choice = DC_NONE;
    Bstr proposed("Products"), wizard;
    ASSERT_EQ(dialogs->ShowNewPage(nullptr, &choice, Bstr(temp.path().string()), &proposed, &wizard, -1), S_OK);
    EXPECT_EQ(name, "Products");
    EXPECT_EQ(choice, DC_EXISTING);
    EXPECT_EQ(proposed.toUtf8(), "Products");
    EXPECT_EQ(fs::path(wizard.toUtf8()).filename(), "Blank.zvp");
}

// ---------------------------------------------------------------- save dialogs

TEST_F(DialogsTest, SaveDialogsTellTheChosenPathOrNone)
{
    struct Case {
        bool page;
        const char* extension;
        const char* filter;
    } cases[] = {
        {false, "zvs", "Zorvane Project Files (*.zvs)|*.zvs|All Files (*.*)|*.*|"},
        {true, "zvp", "Zorvane pages (*.zvp)|*.zvp|All Files (*.*)|*.*|"},
    };
    for (const Case& c : cases) {
        ui.clear();
        const std::string target = (temp.path() / (std::string("Saved.") + c.extension)).string();
        ui.pushPath(target);
        ui.pushCancel();
        auto show = [&](_DialogChoice* choice, Bstr* path) {
            return c.page ? dialogs->ShowSavePage(nullptr, choice, path)
                          : dialogs->ShowSaveProject(nullptr, choice, path);
        };
        _DialogChoice choice = DC_NONE;
        Bstr path("/start/Old." + std::string(c.extension));
        ASSERT_EQ(show(&choice, &path), S_OK);
        EXPECT_EQ(choice, DC_EXISTING);
        EXPECT_EQ(path.toUtf8(), target);
        ASSERT_EQ(show(&choice, &path), S_OK);
        EXPECT_EQ(choice, DC_NONE);
        EXPECT_TRUE(path.isEmpty());
        ASSERT_EQ(ui.calls().size(), 2u);
        EXPECT_EQ(ui.calls()[0].kind, UiCallKind::SaveFile);
        EXPECT_EQ(ui.calls()[0].fileName, "Old." + std::string(c.extension));
        EXPECT_EQ(ui.calls()[0].folder, "/start");
        EXPECT_EQ(ui.calls()[0].filter, c.filter);
        EXPECT_EQ(ui.calls()[0].defaultExtension, c.extension);
    }
}

TEST_F(DialogsTest, TheManagerAnswersForItsInterfaceOnly)
{
    ComPtr<IDispatch> d;
    EXPECT_EQ(dialogs->QueryInterface(IID_IDispatch, d.putVoid()), E_NOINTERFACE);
    EXPECT_EQ(dialogs->ShowColor(nullptr, 0, 0, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(dialogs->Hide(103), E_NOTIMPL);
    // An object that is not the engine's application is refused, and no dialog shows without it.
    ComPtr<IDialogsMngr> fresh;
    ASSERT_EQ(zv::createInstance(CLSID_DialogsMngr, &fresh, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<IDispatch> notApp;
    options->QueryInterface(IID_IDispatch, notApp.putVoid());
    EXPECT_TRUE(FAILED(fresh->Initialize(notApp.get())));
    _DialogChoice choice = DC_EXISTING;
    Bstr path;
    EXPECT_TRUE(FAILED(fresh->ShowOpenProject(nullptr, &choice, &path)));
    EXPECT_EQ(handled(), 0);
}

}  // namespace zv::dialogs::test
