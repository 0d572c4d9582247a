// Two processes share the user's values: a value put through a store in one
// process is read through a store of another process, one created before the
// change. Both stores are created by ProgID from the registered module.
//
// The test program runs itself as the second process:
//   options_tests --child put|expect <subfolder> <name> <value>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/testsupport/testenv.h"

extern char** environ;

namespace zv::options::test {

namespace {

int child(int argc, char** argv)
{
    if (argc != 6) return 2;
    const std::string op = argv[2];
    ComPtr<IOptionsData> store;
    if (FAILED(zv::createInstance("ZVOptions.OptionsData", &store))) return 3;
    if (op == "put") return store->put_item(Bstr(argv[3]), Bstr(argv[4]), Bstr(argv[5])) == S_OK ? 0 : 4;
    Bstr v;
    store->get_item(Bstr(argv[3]), Bstr(argv[4]), &v);
    return v.toUtf8() == argv[5] ? 0 : 5;
}

int runChild(std::vector<std::string> args)
{
    args.insert(args.begin(), {"options_tests", "--child"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string get(IOptionsData* store, const char* s, const char* n)
{
    Bstr v;
    store->get_item(Bstr(s), Bstr(n), &v);
    return v.toUtf8();
}

TEST(TwoProcesses, ValuePutByOneIsReadByTheOther)
{
    zv::test::PrivateHives hives;  // inherited by the child through the environment
    ComPtr<IOptionsData> store;
    ASSERT_EQ(zv::createInstance("ZVOptions.OptionsData", &store), S_OK);
    EXPECT_EQ(get(store.get(), "shared", "fromChild"), "");

    ASSERT_EQ(runChild({"put", "shared", "fromChild", "42"}), 0);
    EXPECT_EQ(get(store.get(), "shared", "fromChild"), "42");

    ASSERT_EQ(store->put_item(Bstr("shared"), Bstr("fromParent"), Bstr("7")), S_OK);
    EXPECT_EQ(runChild({"expect", "shared", "fromParent", "7"}), 0);
    // A change of a value this process has read already is seen too.
    ASSERT_EQ(runChild({"put", "shared", "fromParent", "8"}), 0);
    EXPECT_EQ(get(store.get(), "shared", "fromParent"), "8");
}

}  // namespace

}  // namespace zv::options::test

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return zv::options::test::child(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
