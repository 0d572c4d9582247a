// The web wizard's hand-over file and the add-in's new-project dialog.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "fppaths.h"
#include "platform/com/bstr.h"
#include "handover.h"
#include "newprojectdialog.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"
#include "platform/com/u16.h"

namespace zv::frontpage::test {
namespace {

using zv::u16;

std::u16string urlOf(const std::filesystem::path& folder) { return u16("file:///" + folder.string().substr(1)); }

}  // namespace
TEST(WizardHandover, FindsTheFirstMatchingWeb)
{
    zv::test::TempDir temp;
    std::filesystem::create_directories(temp / "shop");
    std::u16string url = urlOf(temp / "shop");
    uint16_t crc = UrlCrc(url);
    // The handover file sits in the web's folder and is named from the URL's CRC, e.g.
    // "shop/wiz<crc>.inf".
    std::string file = "shop/wiz" + std::to_string(crc) + ".inf";
    // Only handle 7 counts as a live application window.
    auto windows = [](LONG h) { return h == 7; };
    std::string upper = Bstr(url).toUtf8();
    // The ini names the web in upper case, so the first case, which is found, shows that the URL
    // comparison ignores case.
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

    struct Case {
        std::string ini;
        bool found;
    } cases[] = {
        {"[projinfo]\nWebUrl=" + upper + "\nAppWindowHandle=7\nScript=new.js\n", true},
        {"[projinfo]\nWebUrl=file:///elsewhere\nAppWindowHandle=7\nScript=new.js\n", false},
        {"[projinfo]\nWebUrl=" + upper + "\nAppWindowHandle=8\nScript=new.js\n", false},
        {"[projinfo]\nWebUrl=" + upper + "\nAppWindowHandle=7\nScript=x\n", false},
        {"[projinfo]\nWebUrl=" + upper + "\nAppWindowHandle=7\n", false},
    };
    for (const Case& c : cases) {
        temp.write(file, c.ini);
        // The http URL listed first leads to no file, so the handover is found through the second
        // URL.
        auto h = FindHandover({u"http://server/shop", url}, crc, windows);
        EXPECT_EQ(h.has_value(), c.found) << c.ini;
        if (h) {
            EXPECT_EQ(h->ownerWindow, 7);
            EXPECT_EQ(h->script, u"new.js");
            EXPECT_EQ(h->file, (temp / file).string());
        }
    }
    // With crc+1 the expected file name differs and no such file exists.
    EXPECT_FALSE(FindHandover({url}, static_cast<uint16_t>(crc + 1), windows));
    EXPECT_EQ(ProposedProjectName(url), u"shop");
    // A trailing slash leaves an empty last segment, so no name is proposed.
    EXPECT_EQ(ProposedProjectName(url + u"/"), u"");
}

TEST(NewProjectDialog, Rules)
{
    struct Case {
        const char16_t* typed;
        const char16_t* file;
        const char16_t* preview;
    } cases[] = {
        {u"shop", u"shop.zvs", u"/w/shop/shop.zvs"},
        {u"shop.ZVS", u"shop.ZVS", u"/w/shop/shop.ZVS"},
        {u"my.project", u"my.project.zvs", u"/w/shop/my.project.zvs"},
        {u"", u".zvs", u"/w/shop/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectFileName(c.typed), c.file);
        EXPECT_EQ(LocationPreview(u"/w/shop", c.typed), c.preview);
    }
    std::vector<std::u16string> sorted{u"CSharp", u"JavaScript", u"PHP"};
    // Matched without regard to case at index 2; an unknown or empty language falls back to index
    // 0.
    EXPECT_EQ(PreselectedLanguage(sorted, u"php"), 2);
    EXPECT_EQ(PreselectedLanguage(sorted, u"Perl"), 0);
    EXPECT_EQ(PreselectedLanguage(sorted, u""), 0);
}

TEST(NewProjectDialog, ChecksInOrder)
{
    zv::test::TempDir temp;
    // An existing shop.zvs makes accepting the name "shop" ask about overwriting it.
    temp.write("shop/shop.zvs", "x");
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope(&ui);
    CNewProjectDialog dialog;
    dialog.projectName = u"shop";
    dialog.projectFolder = u16((temp / "shop").string());
    dialog.selectedLanguage = u"php";
    dialog.languageNames = {u"PHP", u"CSharp"};
    dialog.initialise();
    EXPECT_EQ(dialog.languageCombo()->currentText(), "PHP");
    EXPECT_EQ(dialog.locationEdit()->text().toStdString(), (temp / "shop" / "shop.zvs").string());

    dialog.nameEdit()->clear();
    // An empty name is refused with exactly one message before any other check.
    EXPECT_FALSE(dialog.tryAccept());
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].text, "Please set project name!");

    dialog.nameEdit()->setText("shop");
    // Queued answer to the overwrite question. No refuses and leaves projectName as it was; Yes
    // accepts it, sets projectName to the file name and takes the combo's language text.
    ui.pushButton(IDNO);
    EXPECT_FALSE(dialog.tryAccept());
    EXPECT_EQ(dialog.projectName, u"shop");  // unchanged after No
    ui.pushButton(IDYES);
    EXPECT_TRUE(dialog.tryAccept());
    EXPECT_EQ(dialog.projectName, u"shop.zvs");
    EXPECT_EQ(dialog.selectedLanguage, u"PHP");
}

}  // namespace zv::frontpage::test
