// Damaged input: malformed options.ini files and a damaged user hive give
// clear answers, never a crash, and lose nothing the user stored.

#include <unistd.h>

#include "storefixture.h"

namespace zv::options::test {

using namespace zv::test;
using zv::options::optionsKeyOf;

namespace {

class BadInput : public StoreTest {};

TEST_F(BadInput, MalformedOptionsIni)
{
    const std::string longLine = "n=" + std::string(100000, 'v');
    struct Case {
        const char* what;
        std::string ini;
        std::string expected;  // value of s/n
        HRESULT hr;
    } cases[] = {
        {"no sections", "n=v\n", "", S_FALSE},
        {"line without equals sign", "[s]\nn\nm=1\n", "", S_FALSE},
        {"very long line", "[s]\n" + longLine + "\n", "", S_FALSE},
        {"long line before a good one", "[s]\nx=" + std::string(5000, 'x') + "\nn=v\n", "v", S_OK},
        {"binary junk", "[s]\n\xff\xfe\x01=\x02\x7f\n\x80\x81\nn=v\n", "v", S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateHives fresh;
        writeIni(c.ini);
        // Also a first run, which reads every section of the file.
        ComPtr<COptionsData> store = createStore();
        ASSERT_TRUE(store);
        HRESULT hr = E_UNEXPECTED;
        EXPECT_EQ(get(store.get(), "s", "n", &hr), c.expected);
        EXPECT_EQ(hr, c.hr);
        store->restore_defaults();
        EXPECT_EQ(get(store.get(), "s", "n"), c.expected);
    }
}

TEST_F(BadInput, DamagedUserHiveIsLeftAlone)
{
    writeIni("[s]\nn=default\n");
    setMachine("s", "m", "machine");
    const std::string junk = "this is not a hive\n\x01\x02[[[\n";
    dir.write("junk.reg", junk);
    std::filesystem::copy_file(dir / "junk.reg", hives.userHive(), std::filesystem::copy_options::overwrite_existing);

    ComPtr<COptionsData> store = createStore();
    ASSERT_TRUE(store);
    // Reads go on to the machine defaults and the file.
    EXPECT_EQ(get(store.get(), "s", "m"), "machine");
    Bstr v;
    EXPECT_EQ(store->get_item(Bstr("s"), Bstr("n"), &v), E_FAIL);  // the default cannot be copied up
    EXPECT_EQ(v, Bstr(u""));
    EXPECT_EQ(store->put_item(Bstr("s"), Bstr("x"), Bstr("1")), S_FALSE);
    EXPECT_EQ(readFile(hives.userHive()), junk);
}

// A user hive that cannot be written: the store still starts, reads go on, and
// every write answers its failure without an event.
TEST_F(BadInput, UnwritableUserHive)
{
    struct Case {
        const char* what;
        bool readOnlyFile;  // else: the hive's folder cannot be created
    } cases[] = {{"no folder for the hive", false}, {"read-only hive file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readOnlyFile && geteuid() == 0) continue;  // permissions do not bind root
        PrivateHives fresh;
        writeIni("[s]\nn=default\n");
        setMachine("s", "m", "machine");
        std::filesystem::path hive;
        if (c.readOnlyFile) {
            setUser("s", "mine", "kept");
            hive = fresh.userHive();
            std::filesystem::permissions(hive, std::filesystem::perms::owner_read);
        } else {
            dir.write("notafolder", "x");
            hive = dir / "notafolder" / "user.reg";
            setenv("ZV_USER_HIVE", hive.c_str(), 1);
        }
        const std::string before = readFile(hive);

        ComPtr<COptionsData> store = createStore();
        ASSERT_TRUE(store);
        ChangeRecorder rec;
        rec.attach(store->identity());
        EXPECT_EQ(get(store.get(), "s", "m"), "machine");
        if (c.readOnlyFile) {
            EXPECT_EQ(get(store.get(), "s", "mine"), "kept");
        }
        HRESULT hr = S_OK;
        EXPECT_EQ(get(store.get(), "s", "n", &hr), "");
        EXPECT_EQ(hr, E_FAIL);  // the default cannot be copied to the user's values
        EXPECT_EQ(store->put_item(Bstr("s"), Bstr("x"), Bstr("1")), S_FALSE);
        EXPECT_TRUE(rec.changes.empty());
        EXPECT_EQ(readFile(hive), before);
    }
}

}  // namespace

}  // namespace zv::options::test
