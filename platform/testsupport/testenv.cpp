#include "platform/testsupport/testenv.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace zv::test {

namespace {
fs::path testHome()
{
    if (const char* h = std::getenv("ZV_TEST_HOME")) return h;
    return fs::temp_directory_path();
}

void setOrUnset(const char* name, bool had, const std::string& value)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}
}  // namespace

TempDir::TempDir()
{
    fs::path base = testHome() / "tmp";
    fs::create_directories(base);
    std::string tmpl = (base / "zvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder under " + base.string());
    path_ = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Folders made read-only by a test must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& name, std::string_view content) const
{
    fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return p;
}

PrivateHives::PrivateHives()
{
    if (const char* u = std::getenv("ZV_USER_HIVE")) {
        hadUser_ = true;
        oldUser_ = u;
    }
    if (const char* m = std::getenv("ZV_MACHINE_HIVE")) {
        hadMachine_ = true;
        oldMachine_ = m;
    }
    fs::path built = buildRoot() / "registry" / "machine.reg";
    std::error_code ec;
    if (fs::exists(built)) fs::copy_file(built, machineHive(), fs::copy_options::overwrite_existing, ec);
    setenv("ZV_USER_HIVE", userHive().c_str(), 1);
    setenv("ZV_MACHINE_HIVE", machineHive().c_str(), 1);
}

PrivateHives::~PrivateHives()
{
    setOrUnset("ZV_USER_HIVE", hadUser_, oldUser_);
    setOrUnset("ZV_MACHINE_HIVE", hadMachine_, oldMachine_);
}

fs::path buildRoot()
{
    if (const char* r = std::getenv("ZV_ROOT")) return r;
    return fs::current_path();
}

fs::path sourceDir()
{
    if (const char* r = std::getenv("ZV_SOURCE_DIR")) return r;
    return fs::current_path();
}

const char* envPath(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value) {
        std::fprintf(stderr, "%s is not set: run the test through ctest\n", name);
        std::exit(2);
    }
    return value;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {
class SetUpEnvironment : public ::testing::Environment {
public:
    explicit SetUpEnvironment(std::function<void()> fn) : fn_(std::move(fn)) {}
    void SetUp() override
    {
        if (!done_) fn_();
        done_ = true;
    }

private:
    std::function<void()> fn_;
    bool done_ = false;
};
}  // namespace

bool beforeTests(std::function<void()> fn)
{
    ::testing::AddGlobalTestEnvironment(new SetUpEnvironment(std::move(fn)));
    return true;
}

}  // namespace zv::test
