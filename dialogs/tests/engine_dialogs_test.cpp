// The stand-in engine shows the project dialogs once they are registered:
// Open Project, New Project, Add New Page, Save Page As and Rename Project go
// through them.

#include <fstream>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialogsfixture.h"
#include "dialogclick.h"

namespace zv::dialogs::test {

namespace fs = std::filesystem;
using zv::ui::UiCallKind;

namespace {

using zv::dialogs::test::click;

}  // namespace

// projectPath asks the application for its current project and returns its path, or the converted
// default Bstr when get_Project gives no project.
class EngineDialogsTest : public DialogsTest {
protected:
    std::string projectPath()
    {
        ComPtr<IZVProject> project;
        app->get_Project(project.put());
        Bstr path;
        if (project) project->get_Path(&path);
        return path.toUtf8();
    }
};

TEST_F(EngineDialogsTest, OpenProjectOpensTheRecentProjectChosen)
{
    const fs::path demo = copyDemo();
    // One stored recent project, Document1, with a maximum of 4.
    putRecent({demo.string()}, 4);
    whenShown("OpenProjectDialog", [&](QDialog* d) {
        // Row 1, not row 0, is chosen though only one recent project is stored; the test expects
        // that row to open demo.
        d->findChild<QListWidget*>("recentList")->setCurrentRow(1);
        click(d, "okButton");
    });
    ASSERT_EQ(app->OpenProject(0), S_OK) << lastError();
    EXPECT_EQ(handled(), 1);
    EXPECT_EQ(fs::path(projectPath()), demo);
    // The project came from the list, so no scripted file dialog or box was called.
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(EngineDialogsTest, ABlankChoiceGoesOnToTheNewProjectDialog)
{
    whenShown("OpenProjectDialog", [&](QDialog* d) {
        // Both steps are queued up front; poll takes them in order as the engine moves from one
        // dialog to the next.
        click(d, "blankRadio");
        click(d, "okButton");
    });
    whenShown("NewProjectDialog", [&](QDialog* d) { click(d, "cancelButton"); });
    // Cancelling the second dialog makes OpenProject return S_FALSE, and no project is left open.
    EXPECT_EQ(app->OpenProject(0), S_FALSE);
    EXPECT_EQ(handled(), 2);
    EXPECT_EQ(projectPath(), "");
}

TEST_F(EngineDialogsTest, NewProjectCreatesWhatTheDialogNamed)
{
    // Sites does not exist yet; the project is expected under Sites/Fresh.
    const fs::path sites = temp.path() / "Sites";
    whenShown("NewProjectDialog", [&](QDialog* d) {
        d->findChild<QComboBox*>("locationBox")->setEditText(QString::fromStdString(sites.string()));
        d->findChild<QLineEdit*>("nameEdit")->setText("Fresh");
        // The second template is chosen; the check on the folder below counts more than one entry.
        d->findChild<QListWidget*>("templateList")->setCurrentRow(1);
        click(d, "okButton");
    });
    ASSERT_EQ(app->NewProject(), S_OK) << lastError();
    // Expected layout: location, then a folder and a .zvs file both named after the project.
    const fs::path file = sites / "Fresh" / "Fresh.zvs";
    EXPECT_EQ(fs::path(projectPath()), file);
    EXPECT_TRUE(fs::exists(file));
    // The second template's files came along.
    EXPECT_GT(std::distance(fs::directory_iterator(sites / "Fresh"), fs::directory_iterator()), 1);
}

TEST_F(EngineDialogsTest, SavePageAsAndRenameUseTheProjectSaveDialogs)
{
    const fs::path demo = copyDemo();
    // Opening by file shows no dialog.
    ASSERT_EQ(app->OpenProjectFile(Bstr(demo.string())), S_OK) << lastError();
    ComPtr<IZVPage> page;
    // Clicking OK accepts the name the dialog proposes.
    whenShown("NewPageDialog", [&](QDialog* d) { click(d, "okButton"); });
    ASSERT_EQ(app->NewPage(Bstr(""), page.put()), S_OK) << lastError();
    const fs::path copy = demo.parent_path() / "Copy.zvp";
    // pushPath queues the answer the next scripted file dialog returns, here the one SavePageAs
    // shows.
    ui.pushPath(copy.string());
    ASSERT_EQ(app->SavePageAs(), S_OK) << lastError();
    EXPECT_TRUE(fs::exists(copy));
    // The rename's save dialog is answered with cancel, so RenameProject returns S_FALSE.
    ui.pushCancel();
    EXPECT_EQ(app->RenameProject(), S_FALSE);
    const auto calls = ui.calls();
    // Exactly two scripted calls, the page save then the project save; the Add New Page dialog is
    // a real widget and is not recorded here.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, UiCallKind::SaveFile);
    EXPECT_EQ(calls[0].filter, "Zorvane pages (*.zvp)|*.zvp|All Files (*.*)|*.*|");
    EXPECT_EQ(calls[1].filter, "Zorvane Project Files (*.zvs)|*.zvs|All Files (*.*)|*.*|");
    // The rename dialog proposes the project's current file name.
    EXPECT_EQ(calls[1].fileName, "Demo.zvs");
}

TEST_F(EngineDialogsTest, NewPageCreatesThePageNamedInTheAddNewPageDialog)
{
    const fs::path demo = copyDemo();
    ASSERT_EQ(app->OpenProjectFile(Bstr(demo.string())), S_OK) << lastError();
    const fs::path folder = demo.parent_path() / "Products";
    // An HTML file of the chosen name is kept when the user says so, and becomes the page's HTML.
    {
        // The file is written before NewPage runs; its UTF-8 text is looked for in the page
        // content below.
        std::ofstream(folder / "Katalog_2.html") << "<html><body><p>Kept \xc3\xa4</p></body></html>";
    }
    QString proposed;
    whenShown("NewPageDialog", [&](QDialog* d) {
        auto* name = d->findChild<QLineEdit*>("nameEdit");
        proposed = name->text();
        name->setText("Katalog_2");
        // IDYES is queued before OK is clicked so it is ready for the box asking whether to keep
        // the existing HTML file.
        ui.pushButton(IDYES);
        click(d, "okButton");
    });
    ComPtr<IZVPage> page;
    ASSERT_EQ(app->NewPage(Bstr(folder.string()), page.put()), S_OK) << lastError();
    ASSERT_TRUE(page);
    // The dialog proposed NewPage1 before the test overwrote the name.
    EXPECT_EQ(proposed, "NewPage1");
    Bstr path, html;
    page->get_Path(&path);
    EXPECT_EQ(fs::path(path.toUtf8()), folder / "Katalog_2.zvp");
    EXPECT_TRUE(fs::exists(folder / "Katalog_2.zvp"));
    page->get_Content(0, &html);
    EXPECT_NE(html.toUtf8().find("Kept \xc3\xa4"), std::string::npos) << html.toUtf8();

    // Cancelled: no page, no file, and the caller hears S_FALSE.
    whenShown("NewPageDialog", [&](QDialog* d) { click(d, "cancelButton"); });
    ComPtr<IZVPage> none;
    // An empty folder is passed this time.
    EXPECT_EQ(app->NewPage(Bstr(""), none.put()), S_FALSE);
    EXPECT_FALSE(none);
    EXPECT_FALSE(fs::exists(demo.parent_path() / "NewPage1.zvp"));
    // Counts both dialogs handled over the whole test.
    EXPECT_EQ(handled(), 2);
}

}  // namespace zv::dialogs::test
