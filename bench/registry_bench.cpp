// A registry read served from the cache against the stat() of the hive file that
// every read must make anyway (the reference, measured in the same run).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

const char* const kOptions = "Software\\Brenvale\\ZorvaneStudio\\Options\\general";

// Hives of a realistic size in a temporary folder: a user hive with the options
// of several subfolders, a machine hive with a few hundred registered classes.
struct Hives {
    fs::path dir;
    std::string user, machine;

    Hives()
    {
        std::string tmpl = (fs::temp_directory_path() / "zvbench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        user = (dir / "user.reg").string();
        machine = (dir / "machine.reg").string();
        setenv("ZV_USER_HIVE", user.c_str(), 1);
        setenv("ZV_MACHINE_HIVE", machine.c_str(), 1);
        HKEY k = nullptr;
        for (const char* sub : {"general", "paths", "CodeEditor", "CodeEditor\\Syntax", "Explorer", "Uploader"}) {
            std::string path = std::string("Software\\Brenvale\\ZorvaneStudio\\Options\\") + sub;
            RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
            for (int i = 0; i < 20; ++i) {
                std::string v = "value number " + std::to_string(i);
                RegSetValueEx(k, "option" + std::to_string(i), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                              static_cast<DWORD>(v.size() + 1));
            }
            RegCloseKey(k);
        }
        zv::reg::setString(HKEY_CURRENT_USER, kOptions, "internationalization", "english");
        // One transaction per class would take long: write the machine hive's text directly.
        std::string text =
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Classes]\n\n";
        for (int i = 0; i < 300; ++i) {
            char clsid[64];
            std::snprintf(clsid, sizeof clsid, "{%08X-0000-4000-8000-%012X}", i * 7919, i);
            std::string progId = "ZVBench.Class" + std::to_string(i);
            text += "[HKEY_LOCAL_MACHINE\\Software\\Classes\\" + progId + "]\n@=\"" + progId + "\"\n\n";
            text += "[HKEY_LOCAL_MACHINE\\Software\\Classes\\" + progId + "\\CLSID]\n@=\"" + clsid + "\"\n\n";
        }
        FILE* f = std::fopen(machine.c_str(), "w");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ~Hives()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Hives& hives()
{
    static Hives h;
    return h;
}

void BM_StatOfTheHive(benchmark::State& state)
{
    const std::string& path = hives().user;
    struct stat st;
    for (auto _ : state) benchmark::DoNotOptimize(stat(path.c_str(), &st));
}
BENCHMARK(BM_StatOfTheHive);

void BM_CachedQueryValueEx(benchmark::State& state)
{
    hives();
    HKEY k = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, kOptions, 0, KEY_READ, &k);
    char buf[260];
    for (auto _ : state) {
        DWORD size = sizeof buf;
        DWORD type = 0;
        LONG e = RegQueryValueEx(k, "internationalization", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        benchmark::DoNotOptimize(e);
    }
    RegCloseKey(k);
}
BENCHMARK(BM_CachedQueryValueEx);

void BM_CachedGetString(benchmark::State& state)
{
    hives();
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::reg::getString(HKEY_CURRENT_USER, kOptions, "internationalization"));
}
BENCHMARK(BM_CachedGetString);

// The merged view stats both hives: its reference is two stat() calls.
void BM_TwoStatsOfTheHives(benchmark::State& state)
{
    const std::string& user = hives().user;
    const std::string& machine = hives().machine;
    struct stat st;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stat(user.c_str(), &st));
        benchmark::DoNotOptimize(stat(machine.c_str(), &st));
    }
}
BENCHMARK(BM_TwoStatsOfTheHives);

void BM_CachedClassesRootLookup(benchmark::State& state)
{
    hives();
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::reg::getString(HKEY_CLASSES_ROOT, "ZVBench.Class150\\CLSID", ""));
    }
}
BENCHMARK(BM_CachedClassesRootLookup);

}  // namespace

BENCHMARK_MAIN();
