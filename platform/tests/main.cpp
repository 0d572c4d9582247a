// The main of the platform's plain test program, which doubles as the helper
// process of the registry's multi-process tests.
#include <string_view>

#include <gtest/gtest.h>

namespace zv::reg::test {
int childMain(int argc, char** argv);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]).substr(0, 8) == "--child-") return zv::reg::test::childMain(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
