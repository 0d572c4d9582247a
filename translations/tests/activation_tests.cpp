// The translation service as clients see it: created by ProgID, initialised
// with a store created by ProgID, over the shipped components folder.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "common/zvlang.h"
#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

namespace zv::translations::test {

using namespace zv::test;

namespace {

// Each test gets private registry hives and a scripted UI. scope is declared after ui, so it is
// built after ui and destroyed before it.
class Activation : public ::testing::Test {
protected:
    PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
};

// Each class must resolve from both its bare ProgID and its ".1" ProgID.
TEST_F(Activation, ProgIdsNameTheClasses)
{
    struct Case {
        const char* progid;
        CLSID clsid;
    } cases[] = {
        {"ZVLang.ZVTranslations", CLSID_ZVTranslations},
        {"ZVLang.ZVTranslations.1", CLSID_ZVTranslations},
        {"ZVLang.Languages", CLSID_languages},
        {"ZVLang.Languages.1", CLSID_languages},
    };
    for (const Case& c : cases) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(std::string_view(c.progid), &clsid), S_OK) << c.progid;
        EXPECT_EQ(clsid, c.clsid) << c.progid;
    }
    // A Languages object created by ProgID is built with no names, so Count is 0.
    ComPtr<ILanguages> empty;
    ASSERT_EQ(zv::createInstance("ZVLang.Languages", &empty), S_OK);
    LONG count = -1;
    EXPECT_EQ(empty->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(Activation, ShippedLanguagesThroughDispatch)
{
    ComPtr<IDispatch> options;
    ComPtr<IDispatch> t;
    ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &options), S_OK);
    ASSERT_EQ(zv::createInstance("ZVLang.ZVTranslations", &t), S_OK);

    // Every step goes through late binding. Initialize answers with no value.
    EXPECT_EQ(zv::disp::call(t.get(), u"Initialize", {Variant(options.get())}).vt(), VT_EMPTY);
    EXPECT_EQ(zv::disp::get(t.get(), u"language").toUtf8(), "english");
    EXPECT_EQ(zv::disp::get(t.get(), u"resourceString", {Variant(u"om_error_title")}).toUtf8(), "Error");

    // The language changes only through the store's general/Internationalization item, with no
    // call on the service. The service still reports german and uses the German texts.
    zv::disp::put(options.get(), u"item", Variant(u"German"), {Variant(u"general"), Variant(u"Internationalization")});
    EXPECT_EQ(zv::disp::get(t.get(), u"language").toUtf8(), "german");
    EXPECT_EQ(zv::disp::get(t.get(), u"resourceStringParam",
                            {Variant(u"TAMSIN_HTML_NOFILE"), Variant(SafeArray::ofVariants({Variant(u"x.htm")}))})
                  .toUtf8(),
              "Die Dialogseite x.htm wurde nicht gefunden.");

    Variant langs = zv::disp::get(t.get(), u"languages");
    ASSERT_EQ(langs.vt(), VT_DISPATCH);
    // The shipped folder holds exactly two language files, and Item lists them in sorted order,
    // English first.
    EXPECT_EQ(zv::disp::get(langs.pdispVal(), u"Count").toInt(), 2);
    EXPECT_EQ(zv::disp::get(langs.pdispVal(), u"Item", {Variant(1)}).toUtf8(), "English");
    EXPECT_EQ(zv::disp::get(langs.pdispVal(), u"Item", {Variant(2)}).toUtf8(), "German");
    zv::disp::call(t.get(), u"cleanUp");
}

// Every key of the English file has a German text, and the other way round.
TEST(ShippedFiles, GermanIsComplete)
{
    // A key is the text before the first "=" of a line. Keys are compared in their written case,
    // so the two files must spell every key the same.
    auto keys = [](const std::string& file) {
        std::set<std::string> out;
        std::istringstream in(readFile(buildRoot() / "Components/Translations/IDE" / file));
        for (std::string line; std::getline(in, line);) {
            size_t eq = line.find('=');
            if (eq != std::string::npos) out.insert(line.substr(0, eq));
        }
        return out;
    };
    std::set<std::string> english = keys("English.txt");
    EXPECT_FALSE(english.empty());
    // The sets are compared in both directions, so a key missing from either file fails the test.
    EXPECT_EQ(keys("German.txt"), english);
}

}  // namespace

}  // namespace zv::translations::test
