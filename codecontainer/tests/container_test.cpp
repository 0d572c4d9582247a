// The code files container over the stand-in engine with a copy of the Demo
// project and the real code files views, offscreen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <Qsci/qsciscintilla.h>

#include "common/zvedax.h"
#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvviews.h"
#include "emptytext.h"
#include "platform/com/classregistry.h"
#include "platform/control/controlhost.h"
#include "platform/paths/files.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/demoengine.h"
#include "platform/testsupport/registration.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace fs = std::filesystem;

namespace zv::codecontainer::test {

namespace {

std::string str(const Bstr& b) { return b.toUtf8(); }

class ContainerTest : public ::testing::Test {
protected:
    ContainerTest()
    {
        zv::test::registerBuildModules(hives, {"ZVOptions", "ZVLang", "zvproject", "ZVViews", "ZVEditor", "zvedax"});
        if (!zv::test::startEngine(app, project, pages)) return;
        folder = zv::test::openDemoCopy(app.get(), temp);

        host.resize(640, 480);
        host.show();
        EXPECT_TRUE(host.createControl(QStringLiteral("ZVEdAx.CodeEditContainer.1")));
        container = host.queryControl<ICodeEditContainer>();
        if (container) {
            EXPECT_EQ(container->SetApplication(app.get()), S_OK);
        }
    }
    ~ContainerTest() override
    {
        host.destroyControl();
        container = nullptr;
        if (app) app->Quit();
        pages = nullptr;
        project = nullptr;
        app = nullptr;
    }

    ComPtr<IZVPage> page(const std::string& relative)
    {
        ComPtr<IZVPage> p;
        EXPECT_EQ(pages->ItemByPath(Bstr((folder / relative).string()), p.put()), S_OK) << relative;
        return p;
    }
    QTabBar* tabs() const { return host.findChild<QTabBar*>("tabs"); }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < tabs()->count(); ++i) out << tabs()->tabText(i);
        return out;
    }
    QLabel* empty() const { return host.findChild<QLabel*>("emptyText"); }
    // The hosts of the code files views (each file's editor is a control host of its own inside).
    QList<zv::ControlHost*> views() const
    {
        return host.controlWidget()->findChildren<zv::ControlHost*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The code files views that are shown, each with the editor window of its first file.
    std::vector<QsciScintilla*> shownEditors() const
    {
        std::vector<QsciScintilla*> out;
        for (auto* h : views())
            if (h->isVisible())
                if (auto* file = h->findChild<QWidget*>("codeFile"))
                    if (auto* e = file->findChild<QsciScintilla*>()) out.push_back(e);
        return out;
    }
    int visibleViews() const
    {
        int n = 0;
        for (auto* h : views()) n += h->isVisible();
        return n;
    }
    std::string commonFile()
    {
        ComPtr<IZVDocument> document;
        project->get_CommonFilesDocument(document.put());
        Bstr path;
        if (document) document->get_Path(&path);
        return str(path);
    }

    zv::test::PrivateHives hives;
    zv::test::TempDir temp;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<IZVApplication> app;
    ComPtr<IZVProject> project;
    ComPtr<IZVPages> pages;
    fs::path folder;
    zv::ControlHost host;
    ComPtr<ICodeEditContainer> container;
};

}  // namespace

TEST_F(ContainerTest, OneTabPerPageOrProject)
{
    ASSERT_TRUE(container);
    ComPtr<IZVPage> about = page("About.zvp");
    ASSERT_EQ(container->AddPage(about.get()), S_OK);
    ComPtr<IDispatch> sameAbout;
    about->QueryInterface(IID_IDispatch, sameAbout.putVoid());
    ASSERT_EQ(container->AddPage(sameAbout.get()), S_OK);  // the same page through another pointer
    ASSERT_EQ(container->AddPage(project.get()), S_OK);
    EXPECT_EQ(captions(), (QStringList{"About", "Common Files"}));
    // Neither the first nor any tab's view is shown before a selection.
    EXPECT_EQ(visibleViews(), 0);
    EXPECT_TRUE(empty()->isVisible());

    EXPECT_EQ(container->AddPage(app.get()), E_INVALIDARG);
    EXPECT_EQ(container->AddPage(nullptr), E_INVALIDARG);
    EXPECT_EQ(container->UpdatePage(project.get()), E_INVALIDARG);
    EXPECT_EQ(tabs()->count(), 2);
}

TEST_F(ContainerTest, SelectingShowsThePagesCodeAndTheTabsSwitchViews)
{
    ComPtr<IZVPage> about = page("About.zvp"), home = page("Default.zvp");
    ASSERT_EQ(container->AddPage(about.get()), S_OK);
    ASSERT_EQ(container->AddPage(home.get()), S_OK);
    ASSERT_EQ(container->SelectPage(home.get()), S_OK);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_FALSE(empty()->isVisible());
    auto shown = shownEditors();
    ASSERT_EQ(shown.size(), 1u);
    Bstr code;
    home->get_Content(1, &code);
    EXPECT_EQ(shown[0]->text().toStdString(), str(code));

    // The user picks the other tab: its view replaces the first.
    tabs()->setCurrentIndex(0);
    shown = shownEditors();
    ASSERT_EQ(shown.size(), 1u);
    about->get_Content(1, &code);
    EXPECT_EQ(shown[0]->text().toStdString(), str(code));
    EXPECT_EQ(visibleViews(), 1);
    // The strip and the shown view follow the container's size.
    host.resize(800, 500);
    QCoreApplication::processEvents();
    for (auto* h : views())
        if (h->isVisible()) {
            EXPECT_EQ(h->geometry(), QRect(0, tabs()->height(), 800, 500 - tabs()->height()));
        }
    EXPECT_EQ(tabs()->width(), 800);
    // For review: ZV_SCREENSHOT_DIR collects the container as it shows a page.
    if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR"); dir && *dir)
        host.grab().save(QString::fromUtf8(dir) + "/CodeEditContainer.png");
}

TEST_F(ContainerTest, RemovingTheShownFirstTabShowsTheNextWithoutReloading)
{
    ComPtr<IZVPage> about = page("About.zvp"), home = page("Default.zvp");
    ASSERT_EQ(container->AddPage(about.get()), S_OK);
    ASSERT_EQ(container->AddPage(project.get()), S_OK);
    ASSERT_EQ(container->AddPage(home.get()), S_OK);
    ASSERT_EQ(container->SelectPage(project.get()), S_OK);
    const std::string before = shownEditors().at(0)->text().toStdString();
    ASSERT_EQ(container->SelectPage(about.get()), S_OK);
    // The common file changes on disk: a reload would show the change.
    ASSERT_EQ(zv::paths::writeFileAtomically(commonFile(), "<?php // changed on disk\n", 0644), 0);
    ASSERT_EQ(container->RemovePage(about.get()), S_OK);
    EXPECT_EQ(captions(), (QStringList{"Common Files", "Default"}));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    ASSERT_EQ(shownEditors().size(), 1u);
    EXPECT_EQ(shownEditors()[0]->text().toStdString(), before);
    // Selected again, it reads the file.
    ASSERT_EQ(container->SelectPage(project.get()), S_OK);
    EXPECT_EQ(shownEditors().at(0)->text().toStdString(), "<?php // changed on disk\n");
}

TEST_F(ContainerTest, ANeighbourNeverLoadedIsLoadedWhenATabGoes)
{
    // Before anything is selected the area says what the control's first text says.
    EXPECT_EQ(empty()->text(), "View is empty. Please, select page.");
    ASSERT_EQ(zv::paths::writeFileAtomically(commonFile(), "<?php // common\n", 0644), 0);
    ComPtr<IZVPage> about = page("About.zvp");
    ASSERT_EQ(container->AddPage(about.get()), S_OK);
    ASSERT_EQ(container->AddPage(project.get()), S_OK);
    ASSERT_EQ(container->SelectPage(about.get()), S_OK);
    ASSERT_EQ(container->RemovePage(about.get()), S_OK);
    ASSERT_EQ(shownEditors().size(), 1u);
    EXPECT_EQ(shownEditors()[0]->text().toStdString(), "<?php // common\n");
}

TEST_F(ContainerTest, RegisteredAsAnInsertableControl)
{
    const std::string key = "Software\\Classes\\CLSID\\" + CLSID_CodeEditContainer.toString();
    for (const char* sub : {"Programmable", "Insertable", "Control"})
        EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, key + "\\" + sub)) << sub;
    auto value = [&](const std::string& sub) {
        return zv::reg::getString(HKEY_LOCAL_MACHINE, key + sub, "").value_or("-");
    };
    EXPECT_EQ(value("\\MiscStatus"), "0");
    EXPECT_EQ(value("\\MiscStatus\\1"), "131473");
    EXPECT_EQ(value("\\Version"), "1.0");
    const std::string bitmap = value("\\ToolboxBitmap32");
    EXPECT_TRUE(bitmap.ends_with("libzvedax.so, 101")) << bitmap;
    EXPECT_EQ(value("\\InprocServer32").find("libzvedax.so") != std::string::npos, true);
}

TEST_F(ContainerTest, RemovingTheOnlyTabOrSelectingAnUnknownPageShowsTheEmptyText)
{
    ComPtr<IZVPage> about = page("About.zvp"), home = page("Default.zvp");
    ASSERT_EQ(container->AddPage(about.get()), S_OK);
    ASSERT_EQ(container->SelectPage(about.get()), S_OK);
    ASSERT_EQ(container->SelectPage(home.get()), S_OK);  // never added
    EXPECT_EQ(visibleViews(), 0);
    EXPECT_TRUE(empty()->isVisible());
    EXPECT_EQ(empty()->text(), "View is empty. Please select a page.");

    ASSERT_EQ(container->SelectPage(about.get()), S_OK);
    EXPECT_FALSE(empty()->isVisible());
    ASSERT_EQ(container->RemovePage(about.get()), S_OK);
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_EQ(visibleViews(), 0);
    EXPECT_TRUE(empty()->isVisible());
    EXPECT_EQ(empty()->text(), "View is empty. Please select a page.");
    EXPECT_EQ(container->RemovePage(about.get()), S_OK);  // no longer there
}

TEST_F(ContainerTest, APageWhoseCodeCannotBeReadKeepsItsTab)
{
    ComPtr<IZVPage> about = page("About.zvp");
    ASSERT_EQ(container->AddPage(about.get()), S_OK);
    ASSERT_EQ(about->Delete(), S_OK);  // the page object is gone from the engine
    ASSERT_EQ(container->SelectPage(about.get()), S_OK);
    EXPECT_EQ(captions(), QStringList{"About"});
    EXPECT_EQ(visibleViews(), 0);
    EXPECT_TRUE(empty()->isVisible());
    EXPECT_EQ(empty()->text(), "View is empty. Unable to show the code for this page.");
}

TEST_F(ContainerTest, RenamedPagesGetTheirNewCaption)
{
    ComPtr<IZVPage> about = page("About.zvp");
    ASSERT_EQ(container->AddPage(about.get()), S_OK);
    ASSERT_EQ(about->put_Name(Bstr("AboutUs")), S_OK);
    ASSERT_EQ(container->UpdatePage(about.get()), S_OK);
    EXPECT_EQ(captions(), QStringList{"AboutUs"});
}

TEST_F(ContainerTest, WritingBackHappensOnUpdateAndRemoveAllButNotOnRemove)
{
    ASSERT_EQ(container->AddPage(project.get()), S_OK);
    ASSERT_EQ(container->SelectPage(project.get()), S_OK);
    const std::string file = commonFile();
    shownEditors().at(0)->setText("<?php // one\n");
    ASSERT_EQ(container->UpdateOM(), S_OK);
    EXPECT_EQ(zv::test::readFile(file), "<?php // one\n");
    EXPECT_EQ(tabs()->count(), 1);

    shownEditors().at(0)->setText("<?php // two\n");
    ASSERT_EQ(container->RemovePage(project.get()), S_OK);
    EXPECT_EQ(zv::test::readFile(file), "<?php // one\n");

    ASSERT_EQ(container->AddPage(project.get()), S_OK);
    ASSERT_EQ(container->AddPage(page("About.zvp").get()), S_OK);
    ASSERT_EQ(container->SelectPage(project.get()), S_OK);
    shownEditors().at(0)->setText("<?php // three\n");
    ASSERT_EQ(container->RemoveAllPages(), S_OK);
    EXPECT_EQ(zv::test::readFile(file), "<?php // three\n");
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_TRUE(host.controlWidget()->findChildren<zv::ControlHost*>().isEmpty());
    EXPECT_TRUE(empty()->isVisible());
}

// The common file and a page's code kept in Windows-1252, as older sites have
// them: an edit writes back the typed character and no other byte changes.
TEST_F(ContainerTest, FilesInWindows1252AreWrittenBackInIt)
{
    const std::string common = commonFile();
    Bstr codePath;
    ASSERT_EQ(page("About.zvp")->get_CodeFile(&codePath), S_OK);
    const std::string code = str(codePath);
    const std::string original = "<?php // Caf\xE9 cr\xE8me \x96 na\xEFve \x80\n";
    for (const std::string& file : {common, code}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(zv::paths::writeFileAtomically(file, original, 0644), 0);
        ComPtr<IUnknown> object =
            file == common ? ComPtr<IUnknown>(project.get()) : ComPtr<IUnknown>(page("About.zvp"));
        ASSERT_EQ(container->AddPage(object.get()), S_OK);
        ASSERT_EQ(container->SelectPage(object.get()), S_OK);
        QsciScintilla* editor = shownEditors().at(0);
        EXPECT_EQ(editor->text(), QString::fromUtf8("<?php // Caf\u00e9 cr\u00e8me \u2013 na\u00efve \u20ac\n"));
        editor->setCursorPosition(1, 0);
        editor->insert(QString::fromUtf8("// \u00e0\n"));
        ASSERT_EQ(container->UpdateOM(), S_OK);
        EXPECT_EQ(zv::test::readFile(file), original + "// \xE0\n");
        ASSERT_EQ(container->RemoveAllPages(), S_OK);
    }
}

TEST_F(ContainerTest, TheApplicationMustBeTheEngines)
{
    EXPECT_EQ(container->SetApplication(nullptr), E_INVALIDARG);
    EXPECT_EQ(container->SetApplication(project.get()), E_INVALIDARG);
    // Without an application the empty-view text is the built-in one, and the call says why.
    ASSERT_EQ(container->AddPage(project.get()), S_OK);
    ASSERT_EQ(container->SelectPage(project.get()), S_OK);
    EXPECT_EQ(container->SelectPage(nullptr), E_FAIL);
    EXPECT_EQ(empty()->text(), "View is empty. Please select a page.");
    // Removing still works.
    EXPECT_EQ(container->RemovePage(project.get()), S_OK);
    EXPECT_EQ(tabs()->count(), 0);
}

TEST_F(ContainerTest, EmptyViewTextsComeFromTheTranslationService)
{
    ComPtr<IDispatch> t;
    app->get_Translations(t.put());
    ComPtr<IZVTranslations> translations;
    ASSERT_TRUE(t && SUCCEEDED(t->QueryInterface(uuidof<IZVTranslations>(), translations.putVoid())));
    // A key the service lacks gives the English text, with or without returnEmpty.
    for (VARIANT_BOOL returnEmpty : {VARIANT_FALSE, VARIANT_TRUE}) {
        translations->put_returnEmpty(returnEmpty);
        std::string text;
        EXPECT_EQ(emptyViewText(app.get(), "FP_T_NoSuchKey", "built in", &text), S_OK);
        EXPECT_EQ(text, "built in");
        // A key it has gives the translation.
        EXPECT_EQ(emptyViewText(app.get(), "OM_ERROR_TITLE", "built in", &text), S_OK);
        EXPECT_EQ(text, "Error");
    }
    std::string text;
    EXPECT_EQ(emptyViewText(nullptr, "FP_T_PageNotSelected", "built in", &text), E_FAIL);
    EXPECT_EQ(text, "built in");
}

}  // namespace zv::codecontainer::test
