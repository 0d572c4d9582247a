// The store as clients see it: created by ProgID from the registered module,
// driven through IDispatch, its events through the connection point.

#include <gtest/gtest.h>

#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "platform/com/sink.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace zv::options::test {

using namespace zv::test;

namespace {

// Each test runs on private registry hives and a scripted UI installed for its lifetime. Dialog
// calls are recorded, and their answers come from the script.
class Activation : public ::testing::Test {
protected:
    PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
};

TEST_F(Activation, ProgIdsNameTheClass)
{
    // The version-independent ProgID and the versioned one must both resolve to the same class.
    for (const char* progid : {"ZVOptions.OptionsData", "ZVOptions.OptionsData.1"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(std::string_view(progid), &clsid), S_OK) << progid;
        EXPECT_EQ(clsid, CLSID_OptionsData) << progid;
    }
}

TEST_F(Activation, ShippedInstallationThroughDispatch)
{
    ComPtr<IDispatch> store;
    ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &store), S_OK);
    ASSERT_TRUE(store);
    // A shipped installation finds its Components folder unaided, so no dialog appears.
    EXPECT_TRUE(ui.calls().empty());

    const std::filesystem::path root = std::filesystem::weakly_canonical(buildRoot());
    EXPECT_EQ(zv::disp::get(store.get(), u"item", {Variant(u"paths"), Variant(u"root")}).toUtf8(), root.string());
    EXPECT_EQ(zv::disp::get(store.get(), u"item", {Variant(u"paths"), Variant(u"components")}).toUtf8(),
              (root / "Components").string());
    // The shipped options.ini filled the new user's values.
    EXPECT_EQ(zv::reg::getString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\general",
                                 "Internationalization"),
              "English");

    struct Member {
        const char16_t* name;
        DISPID id;
    } members[] = {
        {u"StartTransaction", 1},  {u"commit", 2},          {u"InTransaction", 3}, {u"Abort", 4}, {u"item", 11},
        {u"restore_defaults", 12}, {u"SET_AS_DEFAULTS", 13}};
    // Dispatch names match without regard to case, as "commit" and "SET_AS_DEFAULTS" show. Each
    // name must map to its fixed id.
    for (const Member& m : members) EXPECT_EQ(zv::disp::idOf(store.get(), m.name), m.id);

    std::vector<std::vector<std::string>> events;
    zv::EventConnection conn;
    // The sink stores each event's arguments as strings: subfolder, name, old value and new value.
    ASSERT_EQ(conn.connect(store.get(), uuidof<_IZVOptionEvents>(),
                           [&](DISPID, std::vector<Variant>& a) {
                               std::vector<std::string> e;
                               for (const Variant& v : a) e.push_back(v.toUtf8());
                               events.push_back(e);
                               return S_OK;
                           }),
              S_OK);

    zv::disp::call(store.get(), u"StartTransaction");
    EXPECT_EQ(zv::disp::get(store.get(), u"InTransaction").boolVal(), VARIANT_TRUE);
    zv::disp::put(store.get(), u"item", Variant(u"On"), {Variant(u"Toolbox"), Variant(u"ShowText")});
    // Inside a transaction the put is only queued, so no event fires before Commit.
    EXPECT_TRUE(events.empty());
    zv::disp::call(store.get(), u"Commit");
    ASSERT_EQ(events.size(), 1u);
    // One event with an empty old value means the option had no value before the commit.
    EXPECT_EQ(events[0], (std::vector<std::string>{"Toolbox", "ShowText", "", "On"}));

    ComPtr<IOptionsData> typed = ComPtr<IDispatch>(store).as<IOptionsData>();
    ASSERT_TRUE(typed);
    Bstr v;
    // The lower-case read finds the committed value, so subfolder and name match without regard to
    // case.
    EXPECT_EQ(typed->get_item(Bstr(u"toolbox"), Bstr(u"showtext"), &v), S_OK);
    EXPECT_EQ(v, Bstr(u"On"));
}

TEST_F(Activation, CreationFailsWithoutComponentsFolder)
{
    TempDir empty;
    // The configured root is an empty folder, so it holds no Components folder and the user must
    // be asked.
    ASSERT_EQ(zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths", "root",
                                 empty.path().string()),
              ERROR_SUCCESS);
    // The scripted No answers the first prompt, so no folder is chosen and creation fails.
    ui.pushButton(IDNO);
    ComPtr<IOptionsData> store;
    EXPECT_EQ(zv::createInstance("ZVOptions.OptionsData", &store), E_FAIL);
    EXPECT_FALSE(store);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr description;
    info->GetDescription(&description);
    EXPECT_EQ(description.toUtf8(), "Unable to initialize Components. Provided path is incorrect.");
    // Only that one prompt was shown, and no folder browser opened.
    ASSERT_EQ(ui.calls().size(), 1u);
}

}  // namespace

}  // namespace zv::options::test
