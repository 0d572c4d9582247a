// Reading an option from the user's hive against a stat() of the hive file,
// which any read must at least do to notice changes of other processes.
// Same run, private hives in a temporary folder.

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "optionsdata.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

const std::string kOptions = "Software\\Brenvale\\ZorvaneStudio\\Options\\s";

struct Installation {
    Installation()
    {
        std::string tmpl = (fs::temp_directory_path() / "zvbench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        setenv("ZV_USER_HIVE", (dir / "user.reg").c_str(), 1);
        setenv("ZV_MACHINE_HIVE", (dir / "machine.reg").c_str(), 1);
        fs::create_directories(dir / "root/Components/Translations/IDE");
        fs::create_directories(dir / "root/Components/CodeTemplates");
        std::ofstream(dir / "root/Components/Site.xml") << "<Component/>\n";
        std::ofstream(dir / "root/Components/Translations/IDE/English.txt") << "k=v\n";
        // Some neighbours, so that the hive is not trivially small.
        for (int i = 0; i < 200; ++i)
            zv::reg::setString(HKEY_CURRENT_USER, kOptions + std::to_string(i % 20), "name" + std::to_string(i),
                               "value" + std::to_string(i));
        store = zv::options::COptionsData::create();
        store->initialize(dir / "root/libZVOptions.so");
        store->put_item(Bstr(u"general"), Bstr(u"Internationalization"), Bstr(u"English"));
    }
    ~Installation()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    ComPtr<zv::options::COptionsData> store;
};

Installation& installation()
{
    static Installation i;
    return i;
}

void BM_StatOfUserHive(benchmark::State& state)
{
    const std::string hive = (installation().dir / "user.reg").string();
    for (auto _ : state) {
        struct stat st {};
        benchmark::DoNotOptimize(stat(hive.c_str(), &st));
    }
}
BENCHMARK(BM_StatOfUserHive);

void BM_ItemGetUserValue(benchmark::State& state)
{
    zv::options::COptionsData* store = installation().store.get();
    const Bstr s(u"general"), n(u"Internationalization");
    for (auto _ : state) {
        Bstr v;
        store->get_item(s, n, &v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ItemGetUserValue);

}  // namespace

BENCHMARK_MAIN();
