// Reading component definitions (with their code template parts, the shared
// lists and the collections' object files) against parsing the same files
// with libxml2 alone, same run. The components folder of 200 component files
// is generated in a temporary folder; the options store is the real one, over
// a private user hive.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <libxml/parser.h>

#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/registry/registry.h"
#include "schemacomponent.h"

namespace fs = std::filesystem;

namespace {

// Items processed is reported as iterations times this count, so each rate is per component
// definition rather than per file.
constexpr int kComponents = 200;
// Collections share these object files: component n's two collections name Obj(n%10) and
// Obj((n+1)%10), so component 13 uses Obj3 and Obj4.
constexpr int kObjects = 10;

// The extra text is pasted verbatim inside the element, so it must already be well-formed
// attribute text or the written file will not parse.
std::string property(int i, const std::string& extra)
{
    return "    <Property name=\"prop" + std::to_string(i) + "\" caption=\"Property " + std::to_string(i) +
           "\" description=\"What property " + std::to_string(i) + " of the component does, in a sentence.\" " + extra +
           "/>\n";
}

struct Folder {
    Folder()
    {
        std::string tmpl = (fs::temp_directory_path() / "zvbench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // The user hive is redirected before the registry write near the end of this constructor,
        // so the components path lands in the private hive.
        setenv("ZV_USER_HIVE", (dir / "user.reg").c_str(), 1);
        const fs::path c = dir / "Components";
        // These are the same translation, Site and language files that HostileFolder creates so
        // the options store accepts a folder as a components folder.
        fs::create_directories(c / "Translations/IDE");
        fs::create_directories(c / "CodeTemplates/PHP");
        write(c / "Site.xml", "<Component name=\"Site\"/>\n");
        write(c / "Translations/IDE/English.txt", "k=v\n");
        write(c / "CodeTemplates/PHP.xml", "<CodeLanguage name=\"PHP\" caption=\"PHP\"/>\n");

        // Twenty shared lists, Shared0 to Shared19, each of eight items; the listSource names
        // built below use (n+i)%20, so each of them names one of these lists.
        std::string typelib = "<TypeLib>\n";
        for (int l = 0; l < 20; ++l) {
            typelib += "  <List name=\"Shared" + std::to_string(l) + "\">";
            for (int i = 0; i < 8; ++i)
                typelib += "<Item name=\"Item " + std::to_string(i) + "\" value=\"v" + std::to_string(i) + "\"/>";
            typelib += "</List>\n";
        }
        write(c / "TypeLib.xml", typelib + "</TypeLib>\n");

        for (int o = 0; o < kObjects; ++o) {
            std::string obj = "<Object name=\"Obj" + std::to_string(o) + "\" type=\"Object\">\n  <Properties>\n";
            for (int i = 0; i < 8; ++i) obj += property(i, "controlType=\"TextBox\" dataType=\"Text\"");
            write(c / ("Obj" + std::to_string(o) + ".xml"), obj + "  </Properties>\n</Object>\n");
        }

        for (int n = 0; n < kComponents; ++n) {
            const std::string name = "Comp" + std::to_string(n);
            std::string def = "<Component name=\"" + name + "\" type=\"Container\" caption=\"Component " +
                              std::to_string(n) + "\" templateType=\"block\" designType=\"zvid\">\n";
            def +=
                "  <Lists><List name=\"Local\"><Item name=\"One\" value=\"1\"/><Item name=\"Two\" value=\"2\"/>"
                "</List></Lists>\n  <Properties>\n";
            // Twenty properties per component. When i%3 is zero the property is a ListBox,
            // otherwise a TextBox. When i%5 is zero it names a shared list, otherwise when i%7 is
            // zero it names the local list: i=0,5,10,15 are shared and i=7,14 are local.
            for (int i = 0; i < 20; ++i) {
                std::string extra = "controlType=\"" + std::string(i % 3 ? "TextBox" : "ListBox") +
                                    "\" dataType=\"Text\" required=\"" + (i % 2 ? "true" : "false") + "\"";
                if (i % 5 == 0)
                    extra += " listSource=\"Shared" + std::to_string((n + i) % 20) + "\"";
                else if (i % 7 == 0)
                    extra += " listSource=\"Local\"";
                def += property(i, extra);
            }
            def += "  </Properties>\n  <Collections>\n";
            for (int k = 0; k < 2; ++k)
                def += "    <Collection name=\"Items" + std::to_string(k) + "\" object=\"Obj" +
                       std::to_string((n + k) % kObjects) + "\"/>\n";
            def += "  </Collections>\n  <Events>\n";
            // Only events 4 and 5 get type="Client".
            for (int e = 0; e < 6; ++e)
                def += "    <Event name=\"Event" + std::to_string(e) + "\" caption=\"Event " + std::to_string(e) +
                       "\" description=\"When it runs.\"" + (e > 3 ? " type=\"Client\"" : "") + "/>\n";
            def +=
                "  </Events>\n  <Actions><Action name=\"Custom Code\" value=\"CustomCode\"/></Actions>\n"
                "  <Includes><Include url=\"Common.php\"/></Includes>\n</Component>\n";
            write(c / (name + ".xml"), def);

            // The PHP code template part holds three properties, prop0, prop4 and prop8, plus an
            // include of the component's class file.
            std::string part = "<CodeTemplate>\n  <Properties>\n";
            for (int i = 0; i < 3; ++i) part += property(i * 4, "controlType=\"TextBox\"");
            part += "  </Properties>\n  <Includes><Include url=\"Classes/" + name +
                    ".php\"/></Includes>\n"
                    "</CodeTemplate>\n";
            write(c / "CodeTemplates/PHP" / (name + "PHP.xml"), part);

            // The files one read of this component parses.
            files.push_back({c / (name + ".xml"), c / "TypeLib.xml",
                             c / ("Obj" + std::to_string(n % kObjects) + ".xml"),
                             c / ("Obj" + std::to_string((n + 1) % kObjects) + ".xml"),
                             c / "CodeTemplates/PHP" / (name + "PHP.xml")});
        }
        // Points the options store at the generated folder; HostileFolder redirects this value and
        // restores it on destruction.
        zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths", "components",
                           c.string());
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Binary mode writes the text byte for byte, without newline translation.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    fs::path dir;
    // One set per component: its definition, TypeLib.xml, its two collection object files and its
    // PHP part, in that order.
    std::vector<std::vector<fs::path>> files;
};

Folder& folder()
{
    // A function-local static, so the folder is built once on first use; each benchmark calls
    // folder() before its timed loop, which keeps setup out of the timing.
    static Folder f;
    return f;
}

// The reference: each file a read needs, parsed as the XML layer parses it.
void BM_Libxml2ParseOnly(benchmark::State& state)
{
    const auto& sets = folder().files;
    for (auto _ : state) {
        for (const auto& set : sets) {
            for (const fs::path& f : set) {
                // NONET stops network fetches and NOBLANKS drops whitespace-only text nodes; the
                // document is freed each time, so the loop times parse plus free.
                xmlDocPtr doc = xmlReadFile(f.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
                benchmark::DoNotOptimize(doc);
                xmlFreeDoc(doc);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_Libxml2ParseOnly)->Unit(benchmark::kMillisecond);

// What the engine does for each component: a new definition object (with its
// own options store), initialised for one language.
void BM_SchemaInitializeAll(benchmark::State& state)
{
    // Builds the folder and sets the components path before timing; each iteration then makes 200
    // new objects, so nothing is reused between reads.
    folder();
    for (auto _ : state) {
        for (int n = 0; n < kComponents; ++n) {
            ComPtr<zv::schema::CSchemaComponent> c = zv::schema::CSchemaComponent::create();
            HRESULT hr = c->Initialize(Bstr("Comp" + std::to_string(n)), Bstr(u"PHP"));
            // Only S_OK counts here, so any other success code also ends the benchmark with an
            // error.
            if (hr != S_OK) {
                state.SkipWithError("a definition did not load");
                return;
            }
            benchmark::DoNotOptimize(c.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_SchemaInitializeAll)->Unit(benchmark::kMillisecond);

// Creating the 200 definition objects alone (each makes its options store):
// the part of the above that is not reading.
void BM_SchemaCreateOnly(benchmark::State& state)
{
    folder();
    for (auto _ : state) {
        for (int n = 0; n < kComponents; ++n) {
            ComPtr<zv::schema::CSchemaComponent> c = zv::schema::CSchemaComponent::create();
            benchmark::DoNotOptimize(c.get());
        }
    }
    // Subtracting this rate from BM_SchemaInitializeAll leaves the cost of reading alone.
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_SchemaCreateOnly)->Unit(benchmark::kMillisecond);

// Hostile definitions, each in a folder of its own, read while the option
// points there: the time must grow with the size of the files, state.range(0).
struct HostileFolder {
    explicit HostileFolder(const std::string& name)
    {
        // The folder sits inside the main temporary folder, so Folder's destructor removes it with
        // the rest.
        dir = folder().dir / name;
        // What makes a folder a components folder for the options store.
        fs::create_directories(dir / "CodeTemplates/PHP");
        fs::create_directories(dir / "Translations/IDE");
        Folder::write(dir / "Translations/IDE/English.txt", "k=v\n");
        Folder::write(dir / "Site.xml", "<Component name=\"Site\"/>\n");
        Folder::write(dir / "CodeTemplates/PHP.xml", "<CodeLanguage name=\"PHP\" caption=\"PHP\"/>\n");
        zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths", "components",
                           dir.string());
    }
    ~HostileFolder()
    {
        // Restores the generated components path so later benchmarks read the normal folder again;
        // the hostile files stay on disk until Folder is destroyed.
        zv::reg::setString(HKEY_CURRENT_USER, "Software\\Brenvale\\ZorvaneStudio\\Options\\paths", "components",
                           (folder().dir / "Components").string());
    }
    bool read(benchmark::State& state, const char* name)
    {
        // A new object on each read, so nothing from an earlier read is reused; unlike
        // BM_SchemaInitializeAll, this test uses FAILED, so any success code counts as loaded.
        ComPtr<zv::schema::CSchemaComponent> c = zv::schema::CSchemaComponent::create();
        if (FAILED(c->Initialize(Bstr(name), Bstr(u"PHP")))) {
            state.SkipWithError("the definition did not load");
            return false;
        }
        return true;
    }
    fs::path dir;
};

// Collections nested inline, each level read by the collection and its object.
void BM_SchemaNestedCollections(benchmark::State& state)
{
    // The benchmark function can be called several times per argument, and each call rebuilds the
    // redirection and rewrites the file.
    HostileFolder f("nested");
    std::string body = "<Properties><Property name=\"leaf\"/></Properties>";
    // Each pass wraps the body in one more level, so with argument 10 the leaf property sits under
    // ten nested collections that each name the object Level, and the file grows linearly with
    // depth.
    for (int64_t i = 0; i < state.range(0); ++i)
        body = "<Collections><Collection name=\"Next\" object=\"Level\">" + body + "</Collection></Collections>";
    Folder::write(f.dir / "Deep.xml", "<Component name=\"Deep\" type=\"Container\">" + body + "</Component>");
    for (auto _ : state)
        if (!f.read(state, "Deep")) return;
}
// Doubling depths 10, 20 and 40 show whether the time grows in step with the file or faster.
BENCHMARK(BM_SchemaNestedCollections)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// Properties naming lists that TypeLib.xml, of a tenth as many lists, does not hold.
void BM_SchemaMissingTypeLibLists(benchmark::State& state)
{
    HostileFolder f("typelib");
    std::string typelib = "<TypeLib>";
    // With argument 2000 this writes 200 lists, L0 to L199, while the properties below name
    // Missing0 to Missing1999, none of which any list holds.
    for (int64_t l = 0; l < state.range(0) / 10; ++l)
        typelib += "<List name=\"L" + std::to_string(l) + "\"><Item name=\"i\" value=\"v\"/></List>";
    Folder::write(f.dir / "TypeLib.xml", typelib + "</TypeLib>");
    std::string def = "<Component name=\"Wide\"><Properties>";
    for (int64_t i = 0; i < state.range(0); ++i)
        def += "<Property name=\"p" + std::to_string(i) + "\" listSource=\"Missing" + std::to_string(i) + "\"/>";
    Folder::write(f.dir / "Wide.xml", def + "</Properties></Component>");
    for (auto _ : state)
        if (!f.read(state, "Wide")) return;
}
// A tenfold step in the number of properties and lists; a much larger step in time shows growth
// faster than the size of the files.
BENCHMARK(BM_SchemaMissingTypeLibLists)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs every benchmark registered in this file.
BENCHMARK_MAIN();
