// The toolbox over the engine's real toolbox data: sheets and items, the two
// display options followed through the options store, and clicking an item
// inserting it into the active page through the script runner.

#include <QTest>

#include "common/zvoptions.h"
#include "platform/testsupport/pane/panefixture.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "toolboxctrl.h"

namespace fs = std::filesystem;

namespace zv::toolbox::test {

namespace {

std::string str(const Bstr& b) { return b.toUtf8(); }

class ToolBoxTest : public zv::test::PaneTest {
protected:
    void SetUp() override
    {
        startEngine();
        ComPtr<IDispatch> options;
        ASSERT_EQ(app->get_Options(options.put()), S_OK);
        ASSERT_EQ(options->QueryInterface(uuidof<IOptionsData>(), store.putVoid()), S_OK);
        ASSERT_EQ(app->get_ToolBoxData(data.put()), S_OK);
        ctrl = CZVToolBoxCtrl::create();
        void* widget = nullptr;
        ASSERT_EQ(ctrl->CreateControlWindow(host.get(), &widget), S_OK);
        host->show();
        static_cast<QWidget*>(widget)->resize(host->size());
        // As the shell does: the member by its number, the engine as IUnknown.
        Variant result;
        ASSERT_EQ(zv::disp::tryInvoke(ctrl->dispatchInterface(), 5, DISPATCH_METHOD,
                                      {Variant(static_cast<IUnknown*>(app.get()))}, &result),
                  S_OK);
    }
    void TearDown() override
    {
        if (ctrl) ctrl->DestroyControlWindow();
        ctrl = nullptr;
    }

    void setOption(const char* name, const char* value)
    {
        ASSERT_EQ(store->put_item(Bstr("Toolbox"), Bstr(name), Bstr(value)), S_OK);
    }
    std::string option(const char* name)
    {
        Bstr value;
        store->get_item(Bstr("Toolbox"), Bstr(name), &value);
        return str(value);
    }
    bool showText()
    {
        VARIANT_BOOL on = VARIANT_FALSE;
        ctrl->get_ShowText(&on);
        return on != VARIANT_FALSE;
    }
    QStringList captions()
    {
        QStringList out;
        for (const ToolBoxItem& i : ctrl->itemWindow()->items()) out << i.caption;
        return out;
    }
    QStringList engineCaptions(LONG sheet)
    {
        QStringList out;
        LONG count = 0;
        data->get_ItemCount(sheet, &count);
        for (LONG i = 0; i < count; ++i) {
            Bstr caption, tooltip, script;
            LONG icon = 0;
            data->GetItem(sheet, i, &caption, &tooltip, &script, &icon);
            out << QString::fromStdString(str(caption));
        }
        return out;
    }
    // Clicks the item of the shown sheet whose caption is given.
    void click(const QString& caption)
    {
        CToolBoxItems* items = ctrl->itemWindow();
        int index = captions().indexOf(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        ASSERT_LE(index, items->layout().last()) << "the item is shown";
        QTest::mouseClick(items, Qt::LeftButton, {}, items->layout().itemRect(index).center());
    }
    int componentCount(IZVPage* page)
    {
        ComPtr<IZVCollection> components;
        LONG count = -1;
        page->get_Components(components.put());
        if (components) components->get_Count(&count);
        return count;
    }

    ComPtr<IOptionsData> store;
    ComPtr<IZVToolBoxData> data;
    ComPtr<CZVToolBoxCtrl> ctrl;
};

TEST_F(ToolBoxTest, SheetsAndItemsComeFromTheToolboxData)
{
    LONG sheets = 0;
    ASSERT_EQ(data->get_SheetCount(&sheets), S_OK);
    ASSERT_GE(sheets, 2);
    ASSERT_EQ(ctrl->tabs().count(), sheets);
    for (LONG s = 0; s < sheets; ++s) {
        Bstr name;
        data->get_SheetName(s, &name);
        EXPECT_EQ(ctrl->tabs().tab(s).text.toStdString(), str(name));
    }
    EXPECT_EQ(ctrl->tabs().selectedIndex(), 0);
    EXPECT_EQ(captions(), engineCaptions(0));
    EXPECT_FALSE(ctrl->itemWindow()->items().front().icon.isNull()) << "the engine's icon is shown";

    // The selected sheet survives a reload by its index, whatever the Toolbox option that changed.
    const_cast<ToolBoxTabsModel&>(ctrl->tabs()).select(1);
    EXPECT_EQ(captions(), engineCaptions(1));
    setOption("SomethingElse", "1");
    EXPECT_EQ(ctrl->tabs().selectedIndex(), 1);
    EXPECT_EQ(captions(), engineCaptions(1));
}

TEST_F(ToolBoxTest, DisplayOptionsAreFollowed)
{
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"True", true}, {"TRUE", true}, {"yes", false}, {"", false}, {"true", true}, {"False", false}};
    for (const Case& c : cases) {
        setOption("ShowText", c.value);
        setOption("ShowTooltips", c.value);
        EXPECT_EQ(showText(), c.on) << c.value;
        EXPECT_EQ(ctrl->itemWindow()->layout().listLayout(), c.on) << c.value;
        const QPoint first = ctrl->itemWindow()->layout().itemRect(0).center();
        EXPECT_EQ(ctrl->itemWindow()->tooltipAt(first).isEmpty(), !c.on) << c.value;
        screenshot(host.get(), std::string("toolbox-") + (c.on ? "list" : "grid"));
    }
    // The properties and the menu's commands write the options, which come back as changes.
    ASSERT_EQ(ctrl->put_ShowText(VARIANT_TRUE), S_OK);
    EXPECT_EQ(option("ShowText"), "True");
    EXPECT_TRUE(showText());
    ctrl->command(ID_TB_SHOWTEXT);
    EXPECT_EQ(option("ShowText"), "False");
    EXPECT_FALSE(showText());
    ctrl->command(ID_TB_SHOWTOOLTIPS);
    EXPECT_EQ(option("ShowTooltips"), "True");
    EXPECT_TRUE(ctrl->modified());
    ASSERT_EQ(ctrl->put_EnableClick(VARIANT_FALSE), S_OK);
    VARIANT_BOOL click = VARIANT_TRUE;
    ctrl->get_EnableClick(&click);
    EXPECT_EQ(click, VARIANT_FALSE);
}

TEST_F(ToolBoxTest, ClickingAnItemInsertsItIntoTheActivePage)
{
    // No page open: nothing happens.
    openDemo();
    click(QStringLiteral("Label"));
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_TRUE(traces().empty());

    ComPtr<IZVPage> page;
    ASSERT_EQ(pages->Open(Bstr((folder / "About.zvp").string()), page.put()), S_OK) << lastError();
    LONG mode = 0;
    page->get_Mode(&mode);
    ASSERT_EQ(mode, zvModeDesign);
    const int before = componentCount(page.get());
    click(QStringLiteral("Label"));
    EXPECT_EQ(componentCount(page.get()), before + 1) << lastError();
    EXPECT_TRUE(traces().empty());

    // With clicks switched off, nothing runs.
    ctrl->put_EnableClick(VARIANT_FALSE);
    click(QStringLiteral("Label"));
    EXPECT_EQ(componentCount(page.get()), before + 1);
    ctrl->put_EnableClick(VARIANT_TRUE);

    // Dragged off its place, the item goes into the page when the drag ends.
    CToolBoxItems* items = ctrl->itemWindow();
    const int label = captions().indexOf(QStringLiteral("Label"));
    QTest::mousePress(items, Qt::LeftButton, {}, items->layout().itemRect(label).center());
    QTest::mouseMove(items, items->layout().itemRect(label + 1).center());
    EXPECT_EQ(componentCount(page.get()), before + 2) << lastError();
    QTest::mouseRelease(items, Qt::LeftButton, {}, items->layout().itemRect(label + 1).center());
    EXPECT_EQ(componentCount(page.get()), before + 2) << "the release after a drag runs nothing";
    ctrl->put_EnableDragDrop(VARIANT_FALSE);
    QTest::mousePress(items, Qt::LeftButton, {}, items->layout().itemRect(label).center());
    QTest::mouseMove(items, items->layout().itemRect(label + 1).center());
    QTest::mouseRelease(items, Qt::LeftButton, {}, items->layout().itemRect(label + 1).center());
    EXPECT_EQ(componentCount(page.get()), before + 2) << "no drag, and no click on another item";

    // The code view takes no components: the message instead.
    ASSERT_EQ(page->put_Mode(zvModeCode), S_OK);
    click(QStringLiteral("Label"));
    EXPECT_EQ(componentCount(page.get()), before + 2);
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].caption, "Zorvane Studio");
    EXPECT_EQ(ui.calls()[0].type & MB_ICONMASK, MB_ICONERROR);
}

class ToolBoxAttachTest : public zv::test::PaneTest {};

TEST_F(ToolBoxAttachTest, MissingObjectsAreLogged)
{
    startEngine();
    auto ctrl = CZVToolBoxCtrl::create();
    EXPECT_EQ(ctrl->SetZorvane(nullptr), S_OK);
    EXPECT_TRUE(traces().empty());
    ComPtr<IZVToolBoxData> notAnApplication;
    app->get_ToolBoxData(notAnApplication.put());
    EXPECT_EQ(ctrl->SetZorvane(notAnApplication.get()), S_OK);
    EXPECT_EQ(traces(), std::vector<std::string>{"ToolBox|#29"});
}

TEST_F(ToolBoxAttachTest, MissingOptionsStoreIsLogged)
{
    unregisterProgId("ZVOptions.OptionsData");
    startEngine();
    auto ctrl = CZVToolBoxCtrl::create();
    EXPECT_EQ(ctrl->SetZorvane(app.get()), S_OK);
    EXPECT_EQ(traces(), std::vector<std::string>{"ToolBox|#31"});
    EXPECT_EQ(ctrl->tabs().count(), 0);
}

TEST_F(ToolBoxAttachTest, RegisteredUnderItsNames)
{
    ComPtr<_DZVToolBox> control;
    EXPECT_EQ(zv::createInstance("ZVTOOLBOX.ZVToolBoxCtrl.1", &control), S_OK);
    EXPECT_TRUE(zv::isControlClass(CLSID_ZVToolBox));
    ComPtr<IUnknown> other;
    EXPECT_EQ(zv::createInstance("ZVTOOLBOX.ZVToolBoxPropPage.1", &other), S_OK);
    EXPECT_EQ(zv::createInstance("ZVToolBox.ZorvaneEvents", &other), S_OK);
}

}  // namespace

}  // namespace zv::toolbox::test
