// The translation table against a std::unordered_map<std::string, std::string>
// holding the same texts, in the same run: one lookup, and loading a
// 10,000-line language file. The service hands every text out as a string of
// the caller's own; BM_LookupPlainMapCopyOut is the plain map doing the same.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "languagetable.h"
#include "platform/com/connectionpoint.h"
#include "zvtranslations.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 10000;

struct LanguageFile {
    LanguageFile()
    {
        std::string tmpl = (fs::temp_directory_path() / "zvbench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        fs::create_directories(dir / "Components/Translations/IDE");
        file = dir / "Components/Translations/IDE/English.txt";
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kLines; ++i)
            out << "IDE_MU_Command_" << i << "=Text of the command number " << i << " with a tip\\nand a tab\\t\r\n";
    }
    ~LanguageFile()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    fs::path file;
};

LanguageFile& languageFile()
{
    static LanguageFile f;
    return f;
}

// The reference: the file read line by line into a plain map.
std::unordered_map<std::string, std::string> readPlain(const fs::path& file)
{
    std::unordered_map<std::string, std::string> map;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) map.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return map;
}

void BM_LoadPlainMap(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(readPlain(languageFile().file));
}
BENCHMARK(BM_LoadPlainMap)->Unit(benchmark::kMillisecond);

void BM_LoadLanguageTable(benchmark::State& state)
{
    for (auto _ : state) {
        zv::translations::LanguageTable t;
        benchmark::DoNotOptimize(t.load(languageFile().file));
    }
}
BENCHMARK(BM_LoadLanguageTable)->Unit(benchmark::kMillisecond);

void BM_LookupPlainMap(benchmark::State& state)
{
    auto map = readPlain(languageFile().file);
    const std::string key = "IDE_MU_Command_4711";
    for (auto _ : state) {
        auto it = map.find(key);
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_LookupPlainMap);

// The same lookup handing the text out as the service's callers get it: a
// string of their own (the map holds the texts as UTF-16, as the service does).
void BM_LookupPlainMapCopyOut(benchmark::State& state)
{
    std::unordered_map<std::u16string, std::u16string> map;
    for (const auto& [key, text] : readPlain(languageFile().file))
        map.emplace(std::u16string(key.begin(), key.end()), std::u16string(text.begin(), text.end()));
    const std::u16string key = u"IDE_MU_Command_4711";
    for (auto _ : state) {
        Bstr out;
        auto it = map.find(key);
        out = Bstr(it->second);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_LookupPlainMapCopyOut);

// Just enough of an options store to tell the service where its files are.
class CBenchOptions : public ComObject<CBenchOptions, IOptionsData, ConnectionPointContainerImpl> {
public:
    explicit CBenchOptions(std::string components) : components_(std::move(components))
    {
        addConnectionPoint(uuidof<_IZVOptionEvents>());
    }
    HRESULT StartTransaction() override { return E_NOTIMPL; }
    HRESULT Commit() override { return E_NOTIMPL; }
    HRESULT get_InTransaction(VARIANT_BOOL* p) override
    {
        *p = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Abort() override { return E_NOTIMPL; }
    HRESULT get_item(const Bstr& s, const Bstr& n, Bstr* v) override
    {
        *v = s == Bstr(u"paths") && n == Bstr(u"components") ? Bstr::fromUtf8(components_) : Bstr(u"English");
        return S_OK;
    }
    HRESULT put_item(const Bstr&, const Bstr&, const Bstr&) override { return E_NOTIMPL; }
    HRESULT restore_defaults() override { return E_NOTIMPL; }
    HRESULT set_as_defaults() override { return E_NOTIMPL; }

private:
    std::string components_;
};

// resourceString as a client calls it: a key in any case in, a string out.
void BM_ResourceString(benchmark::State& state)
{
    ComPtr<CBenchOptions> options = CBenchOptions::create((languageFile().dir / "Components").string());
    ComPtr<zv::translations::CZVTranslations> t = zv::translations::CZVTranslations::create();
    if (t->Initialize(options.get()) != S_OK) {
        state.SkipWithError("the language file did not load");
        return;
    }
    const Bstr key(u"ide_mu_command_4711");
    for (auto _ : state) {
        Bstr out;
        t->get_resourceString(key, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ResourceString);

}  // namespace

BENCHMARK_MAIN();
