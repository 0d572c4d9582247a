// The Add New Page dialog as the engine shows it, on a display of its own under a window
// manager, with the name typed on the keyboard (xdotool) and the boxes answered with Return.

#include <QApplication>
#include <QLineEdit>

#include "dialogsfixture.h"
#include "platform/testsupport/qtwait.h"
#include "platform/testsupport/shownboxes.h"
#include "platform/testsupport/xdisplay.h"

namespace zv::dialogs::test {

namespace fs = std::filesystem;

namespace {

// Typing and the boxes' focus behave as on a desktop only with shown windows.
const bool kNewPageShown = zv::test::shownWindows();

bool typeKeys(const std::vector<std::string>& args)
{
    std::vector<std::string> all{"key", "--clearmodifiers"};
    all.insert(all.end(), args.begin(), args.end());
    return zv::test::xdotool(all);
}

}  // namespace

// Letters beyond A to Z reach the name box as typed; the name is refused with a box that says
// what a page name may hold, and stays in the box to be mended.
TEST_F(DialogsTest, ATypedNameIsKeptAsTypedAndARefusalSaysWhatANameMayHold)
{
    const fs::path demo = copyDemo();
    ASSERT_EQ(app->OpenProjectFile(Bstr(demo.string())), S_OK) << lastError();
    const fs::path folder = demo.parent_path() / "Products";
    zv::test::ShownBoxesUi boxes;
    zv::ui::ScopedInstall install(&boxes);
    QString typed, kept;
    bool stayed = false;
    whenShown("NewPageDialog", [&](QDialog* d) {
        auto* name = d->findChild<QLineEdit*>("nameEdit");
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(zv::test::waitFor([&] { return d->isActiveWindow(); }));
        const QPoint box = name->mapToGlobal(name->rect().center());
        ASSERT_TRUE(
            zv::test::xdotool({"mousemove", "--sync", std::to_string(box.x()), std::to_string(box.y()), "click", "1"}));
        ASSERT_TRUE(zv::test::waitFor([&] { return name->hasFocus(); }));
        ASSERT_TRUE(typeKeys({"ctrl+a"}) && zv::test::xdotool({"type", "--delay", "30", "Größe"}));
        zv::test::waitFor([&] { return (typed = name->text()) == QStringLiteral("Größe"); }, std::chrono::seconds(10));
        ASSERT_TRUE(typeKeys({"Return"}));
        ASSERT_TRUE(
            zv::test::waitFor([&] { return boxes.calls().size() == 1 && QApplication::activeModalWidget() == d; }));
        kept = name->text();
        stayed = d->isVisible();
        // Mended, the name is taken.
        ASSERT_TRUE(zv::test::waitFor([&] { return d->isActiveWindow() && name->hasFocus(); }));
        ASSERT_TRUE(typeKeys({"ctrl+a"}) && zv::test::xdotool({"type", "--delay", "30", "Groesse"}));
        ASSERT_TRUE(zv::test::waitFor([&] { return name->text() == QStringLiteral("Groesse"); }));
        ASSERT_TRUE(typeKeys({"Return"}));
    });
    ComPtr<IZVPage> page;
    ASSERT_EQ(app->NewPage(Bstr(folder.string()), page.put()), S_OK) << lastError();
    EXPECT_EQ(typed.toStdString(), "Größe");
    EXPECT_EQ(kept.toStdString(), "Größe");
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.focusTaken);
    const std::string said = boxes.calls()[0].text;
    EXPECT_NE(said.find("The name is not valid."), std::string::npos) << said;
    for (const char* rule : {"letter", "A to Z", "digits", "underscores"})
        EXPECT_NE(said.find(rule), std::string::npos) << rule << " in: " << said;
    ASSERT_TRUE(page);
    Bstr path;
    page->get_Path(&path);
    EXPECT_EQ(fs::path(path.toUtf8()), folder / "Groesse.zvp");
    EXPECT_FALSE(fs::exists(folder / "Gre.zvp"));
}

}  // namespace zv::dialogs::test
