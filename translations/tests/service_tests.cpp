// The translation service against a real options store (created by ProgID)
// over a components folder of the test's own.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/zvoptions.h"
#include "languages.h"
#include "platform/com/classregistry.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"
#include "zvtranslations.h"

namespace zv::translations::test {

using namespace zv::test;

namespace {

// These registry keys live in the private hives. Tests write them before creating a store, so a
// new store reads the test's components path and language option.
const std::string kPaths = "Software\\Brenvale\\ZorvaneStudio\\Options\\paths";
const std::string kGeneral = "Software\\Brenvale\\ZorvaneStudio\\Options\\general";

class Service : public ::testing::Test {
protected:
    // German lacks the Lines key that English has. The components path is registered before any
    // store is created.
    Service()
    {
        dir.write("Components/Site.xml", "<Component name=\"Site\"/>\n");
        std::filesystem::create_directories(dir / "Components/CodeTemplates");
        writeLanguage("English", "Hello=Hello\nGreeting=Hello, %s and %s!\nLines=one\\ntwo\\tcolumn\n");
        writeLanguage("German", "Hello=Hallo\nGreeting=Hallo, %s und %s!\n");
        zv::reg::setString(HKEY_CURRENT_USER, kPaths, "components", components());
    }

    std::string components() const { return (dir / "Components").string(); }
    void writeLanguage(const std::string& name, const std::string& content) const
    {
        dir.write("Components/Translations/IDE/" + name + ".txt", content);
    }
    void setLanguageOption(const std::string& value) const
    {
        zv::reg::setString(HKEY_CURRENT_USER, kGeneral, "Internationalization", value);
    }

    // EXPECT rather than ASSERT: gtest's ASSERT macros can only be used in functions that return
    // void.
    ComPtr<IOptionsData> newStore()
    {
        ComPtr<IOptionsData> store;
        EXPECT_EQ(zv::createInstance("ZVOptions.OptionsData", &store), S_OK);
        return store;
    }

    // A service initialised with a new store; hr receives Initialize's answer.
    ComPtr<CZVTranslations> initialized(HRESULT* hr = nullptr)
    {
        // options is replaced on every call, so each call starts from a new store. Without a
        // store, Initialize is not called and hr gets E_FAIL.
        options = newStore();
        ComPtr<CZVTranslations> t = CZVTranslations::create();
        HRESULT r = options ? t->Initialize(options.get()) : E_FAIL;
        if (hr) *hr = r;
        return t;
    }

    // The HRESULT is not checked here. Callers compare only the returned text.
    static std::string text(IZVTranslations* t, const char* key)
    {
        Bstr v;
        t->get_resourceString(Bstr(key), &v);
        return v.toUtf8();
    }
    static std::string language(IZVTranslations* t)
    {
        Bstr v;
        t->get_language(&v);
        return v.toUtf8();
    }

    PrivateHives hives;
    TempDir dir;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<IOptionsData> options;
};

TEST_F(Service, InitializeLoadsTheLanguageOption)
{
    struct Case {
        const char* what;
        std::optional<std::string> option;
        HRESULT hr;
        std::string language;
        std::string hello;
    } cases[] = {
        {"German", "German", S_OK, "german", "Hallo"},
        {"mixed case", "gErMaN", S_OK, "german", "Hallo"},
        {"empty means English", "", S_OK, "english", "Hello"},
        {"missing file", "Klingon", S_FALSE, "", "HELLO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The option stays in the hives between cases. Every case here sets it, so no case
        // inherits the previous value.
        if (c.option) setLanguageOption(*c.option);
        HRESULT hr = E_UNEXPECTED;
        ComPtr<CZVTranslations> t = initialized(&hr);
        EXPECT_EQ(hr, c.hr);
        EXPECT_EQ(language(t.get()), c.language);
        // When the language file is missing, the table is empty, so the key comes back exactly as
        // asked, in its own case ("HELLO").
        EXPECT_EQ(text(t.get(), "HELLO"), c.hello);
        t->cleanUp();
    }
}

// Without a successful Initialize, put_language answers S_FALSE and lookups echo the key. A null
// argument gives E_POINTER. An object without the store interface gives E_NOINTERFACE, and no
// language is set.
TEST_F(Service, WithoutAStoreNothingLoads)
{
    ComPtr<CZVTranslations> t = CZVTranslations::create();
    EXPECT_EQ(t->put_language(Bstr(u"english")), S_FALSE);
    EXPECT_EQ(text(t.get(), "Hello"), "Hello");
    EXPECT_EQ(t->Initialize(nullptr), E_POINTER);
    ComPtr<IDispatch> langs(CLanguages::create().get());
    EXPECT_EQ(t->Initialize(langs.get()), E_NOINTERFACE);
    EXPECT_EQ(t->put_language(Bstr(u"english")), S_FALSE);
    EXPECT_EQ(language(t.get()), "");
}

TEST_F(Service, Lookups)
{
    ComPtr<CZVTranslations> t = initialized();
    struct Case {
        const char16_t* key;
        VARIANT_BOOL returnEmpty;
        HRESULT hr;
        std::u16string expected;
    } cases[] = {
        {u"hello", VARIANT_FALSE, S_OK, u"Hello"},
        {u"Lines", VARIANT_FALSE, S_OK, u"one\ntwo\tcolumn"},
        {u"Unknown_Key", VARIANT_FALSE, S_OK, u"Unknown_Key"},
        {u"Unknown_Key", VARIANT_TRUE, S_OK, u""},
        {u"Unknown_Key", static_cast<VARIANT_BOOL>(1), S_OK, u"Unknown_Key"},  // only VARIANT_TRUE counts
        {u"hello", VARIANT_TRUE, S_OK, u"Hello"},
        {u"", VARIANT_FALSE, E_INVALIDARG, u""},
        {nullptr, VARIANT_FALSE, E_INVALIDARG, u""},
    };
    for (const Case& c : cases) {
        // returnEmpty is stored exactly as given, even the value 1. Only VARIANT_TRUE turns a
        // missing key into an empty text, and found keys are never affected.
        t->put_returnEmpty(c.returnEmpty);
        VARIANT_BOOL stored = VARIANT_FALSE;
        t->get_returnEmpty(&stored);
        EXPECT_EQ(stored, c.returnEmpty);
        // Starting from "junk" shows the output is overwritten on every path, failures included.
        // Empty and null keys both give E_INVALIDARG and an emptied output.
        Bstr v(u"junk");
        EXPECT_EQ(t->get_resourceString(Bstr(c.key), &v), c.hr);
        EXPECT_EQ(v.str(), c.expected);
    }
}

TEST_F(Service, ResourceStringParam)
{
    ComPtr<CZVTranslations> t = initialized();
    // A two-dimensional array, one element in each dimension. Only one dimension is accepted.
    SafeArray twoDims(VT_BSTR, std::vector<SAFEARRAYBOUND>{{1, 0}, {1, 0}});
    // The cases pin down several behaviours. A number argument is converted to text ("7"). The
    // array's lower bound is honoured. Each "%s" search starts from the beginning, so one argument
    // fills only the first placeholder. Escapes inside arguments are left as they are. An integer
    // instead of an array fails only for a known key; an unknown key is echoed before the
    // arguments are checked.
    struct Case {
        const char* what;
        const char16_t* key;
        Variant args;
        HRESULT hr;
        std::u16string expected;
    } cases[] = {
        {"strings", u"Greeting", Variant(SafeArray::ofStrings({Bstr(u"Ann"), Bstr(u"Bob")})), S_OK,
         u"Hello, Ann and Bob!"},
        {"variants with a number", u"Greeting", Variant(SafeArray::ofVariants({Variant(u"Ann"), Variant(7)})), S_OK,
         u"Hello, Ann and 7!"},
        {"lower bound 5", u"Greeting", Variant(SafeArray::ofStrings({Bstr(u"Ann"), Bstr(u"Bob")}, 5)), S_OK,
         u"Hello, Ann and Bob!"},
        {"an argument brings a placeholder", u"Greeting", Variant(SafeArray::ofStrings({Bstr(u"%s")})), S_OK,
         u"Hello, %s and %s!"},
        {"empty array", u"Greeting", Variant(SafeArray::ofStrings({})), S_OK, u"Hello, %s and %s!"},
        {"escapes in arguments stay", u"Greeting", Variant(SafeArray::ofStrings({Bstr(u"a\\nb")})), S_OK,
         u"Hello, a\\nb and %s!"},
        {"integer for a known key", u"Greeting", Variant(3), E_INVALIDARG, u""},
        {"integer for an unknown key", u"Nope", Variant(3), S_OK, u"Nope"},
        {"two dimensions", u"Greeting", Variant(twoDims), E_INVALIDARG, u""},
        {"empty key", u"", Variant(SafeArray::ofStrings({})), E_INVALIDARG, u""},
    };
    for (const Case& c : cases) {
        Bstr v(u"junk");
        EXPECT_EQ(t->get_resourceStringParam(Bstr(c.key), c.args, &v), c.hr) << c.what;
        EXPECT_EQ(v.str(), c.expected) << c.what;
    }
}

TEST_F(Service, SwitchingLanguages)
{
    ComPtr<CZVTranslations> t = initialized();
    ASSERT_EQ(language(t.get()), "english");

    // The name is stored lower-cased: "GERMAN" becomes "german".
    EXPECT_EQ(t->put_language(Bstr(u"GERMAN")), S_OK);
    EXPECT_EQ(language(t.get()), "german");
    EXPECT_EQ(text(t.get(), "Hello"), "Hallo");

    // Putting the current language again does not read the file again.
    writeLanguage("German", "Hello=Servus\n");
    // This differs from "german" only in case, so it counts as the current language, and "Servus"
    // is not read.
    EXPECT_EQ(t->put_language(Bstr(u"German")), S_OK);
    EXPECT_EQ(text(t.get(), "Hello"), "Hallo");

    // A language without a file: the table is emptied, the name stays.
    EXPECT_EQ(t->put_language(Bstr(u"Klingon")), S_FALSE);
    EXPECT_EQ(language(t.get()), "german");
    EXPECT_EQ(text(t.get(), "Hello"), "Hello");

    // The current language put again after that failure is loaded again.
    EXPECT_EQ(t->put_language(Bstr(u"german")), S_OK);
    // "Servus" was written before the failed put. Seeing it proves this put read the file again.
    EXPECT_EQ(text(t.get(), "Hello"), "Servus");
}

TEST_F(Service, LanguageNamesStayInsideTheLanguageFolder)
{
    // Files are planted one and three levels above the language folder. A name that reached
    // outside the folder would load "leaked".
    dir.write("Components/Translations/secret.txt", "Hello=leaked\n");
    dir.write("secret.txt", "Hello=leaked\n");
    ComPtr<CZVTranslations> t = initialized();
    for (const char16_t* name :
         {u"../secret", u"..\\secret", u"../../../secret", u"sub/secret", u"/etc/passwd", u"", u"."}) {
        EXPECT_EQ(t->put_language(Bstr(name)), S_FALSE) << Bstr(name).toUtf8();
        EXPECT_EQ(text(t.get(), "Hello"), "Hello");  // the key itself: nothing was loaded
        EXPECT_EQ(language(t.get()), "english");
    }
}

TEST_F(Service, FollowsTheLanguageOptionOfItsStore)
{
    ComPtr<CZVTranslations> t = initialized();
    // Section and key names match the option whatever their case. The value "GeRmAn" is lowered to
    // german.
    ASSERT_EQ(options->put_item(Bstr(u"General"), Bstr(u"INTERNATIONALIZATION"), Bstr(u"GeRmAn")), S_OK);
    EXPECT_EQ(language(t.get()), "german");
    EXPECT_EQ(text(t.get(), "Hello"), "Hallo");

    // Other options are no concern of the service.
    ASSERT_EQ(options->put_item(Bstr(u"general"), Bstr(u"defaultlanguage"), Bstr(u"English")), S_OK);
    ASSERT_EQ(options->put_item(Bstr(u"other"), Bstr(u"Internationalization"), Bstr(u"English")), S_OK);
    EXPECT_EQ(language(t.get()), "german");

    // An emptied option falls back to English, as at initialisation.
    ASSERT_EQ(options->put_item(Bstr(u"general"), Bstr(u"Internationalization"), Bstr(u"")), S_OK);
    // An empty value is read as English.
    EXPECT_EQ(language(t.get()), "english");

    // A change made through another store is announced by that store only.
    ComPtr<IOptionsData> other = newStore();
    // Only the service's own store notifies it, so a change made through another store leaves the
    // language as it was.
    ASSERT_EQ(other->put_item(Bstr(u"general"), Bstr(u"Internationalization"), Bstr(u"German")), S_OK);
    EXPECT_EQ(language(t.get()), "english");

    // After cleanUp the service no longer follows.
    ASSERT_EQ(t->cleanUp(), S_OK);
    // English and then German are put, so the last put is a change whatever the store held before.
    // A service still following would end up german.
    ASSERT_EQ(options->put_item(Bstr(u"general"), Bstr(u"Internationalization"), Bstr(u"English")), S_OK);
    ASSERT_EQ(options->put_item(Bstr(u"general"), Bstr(u"Internationalization"), Bstr(u"German")), S_OK);
    EXPECT_EQ(language(t.get()), "english");
}

// The last reference is dropped without cleanUp. A later change on the store must still succeed.
TEST_F(Service, ReleasedServiceLeavesTheStoreWorking)
{
    ComPtr<CZVTranslations> t = initialized();
    t = nullptr;
    EXPECT_EQ(options->put_item(Bstr(u"general"), Bstr(u"Internationalization"), Bstr(u"German")), S_OK);
}

TEST_F(Service, Languages)
{
    // The files are chosen to test the filter and sort. Lower-case "aardvark" sorts after "Zulu"
    // by code unit. .hidden.txt and notes.md are left out. Upper.TXT counts. A folder named
    // Folder.txt is not a file.
    writeLanguage("aardvark", "x=y\n");
    writeLanguage("Zulu", "x=y\n");
    dir.write("Components/Translations/IDE/.hidden.txt", "x=y\n");
    dir.write("Components/Translations/IDE/notes.md", "x=y\n");
    dir.write("Components/Translations/IDE/Upper.TXT", "x=y\n");
    std::filesystem::create_directories(dir / "Components/Translations/IDE/Folder.txt");

    ComPtr<CZVTranslations> t = initialized();
    ComPtr<ILanguages> list;
    ASSERT_EQ(t->get_languages(list.put()), S_OK);
    ASSERT_TRUE(list);
    const std::vector<std::string> expected = {"English", "German", "Upper", "Zulu", "aardvark"};
    LONG count = 0;
    ASSERT_EQ(list->get_Count(&count), S_OK);
    ASSERT_EQ(count, static_cast<LONG>(expected.size()));
    for (LONG i = 1; i <= count; ++i) {
        Bstr name;
        EXPECT_EQ(list->get_Item(i, &name), S_OK);
        EXPECT_EQ(name.toUtf8(), expected[i - 1]);
    }
    Bstr name;
    // Index 0 and negative indexes give the first name. One past the count fails.
    EXPECT_EQ(list->get_Item(0, &name), S_OK);
    EXPECT_EQ(name.toUtf8(), "English");
    EXPECT_EQ(list->get_Item(-3, &name), S_OK);
    EXPECT_EQ(name.toUtf8(), "English");
    EXPECT_EQ(list->get_Item(count + 1, &name), E_FAIL);

    ComPtr<IUnknown> unk;
    ASSERT_EQ(list->get__NewEnum(unk.put()), S_OK);
    ComPtr<IEnumString> e = unk.as<IEnumString>();
    ASSERT_TRUE(e);
    std::vector<Bstr> items(10);
    ULONG fetched = 0;
    // Ten items are asked for and only five exist, so Next answers S_FALSE and reports how many it
    // fetched.
    EXPECT_EQ(e->Next(10, items.data(), &fetched), S_FALSE);
    ASSERT_EQ(fetched, expected.size());
    for (size_t i = 0; i < fetched; ++i) EXPECT_EQ(items[i].toUtf8(), expected[i]);

    // The list is built once; after cleanUp a new one sees new files.
    writeLanguage("French", "x=y\n");
    ComPtr<ILanguages> again;
    ASSERT_EQ(t->get_languages(again.put()), S_OK);
    // The list is cached, so the same object comes back and French is not seen. cleanUp drops the
    // cache, so the next list has six names.
    EXPECT_EQ(again.get(), list.get());
    ASSERT_EQ(t->cleanUp(), S_OK);
    ASSERT_EQ(t->get_languages(again.put()), S_OK);
    again->get_Count(&count);
    EXPECT_EQ(count, static_cast<LONG>(expected.size() + 1));
}

TEST(LanguageList, EmptyList)
{
    ComPtr<CLanguages> list = CLanguages::create();
    Bstr name;
    EXPECT_EQ(list->get_Item(1, &name), E_FAIL);
    LONG count = -1;
    EXPECT_EQ(list->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    // An empty folder argument and a folder that does not exist both give an empty list rather
    // than an error.
    EXPECT_TRUE(zv::translations::listLanguages("").empty());
    EXPECT_TRUE(zv::translations::listLanguages("/nonexistent/folder").empty());
}

}  // namespace

}  // namespace zv::translations::test
