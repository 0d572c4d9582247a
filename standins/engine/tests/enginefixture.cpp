/*
 * Implements the shared fixture. EngineTest registers the engine's modules into private registry
 * hives and starts the engine, then offers helpers to open projects, find pages and components,
 * read LastError and compare folder contents. The hive made by the first fixture is cached and
 * written back for each later one, so every test starts from the same registration. EventRecorder
 * connects a sink per event interface, passes each call to that interface's optional callback and
 * then stores a copy of the call in firing order.
 */
#include "enginefixture.h"

#include "platform/com/classregistry.h"
#include "platform/com/connectionpoint.h"
#include "platform/paths/files.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/demoengine.h"
#include "platform/testsupport/registration.h"

namespace zv::engine::test {

namespace {

// By-reference arguments point into the caller's frame, so they are dereferenced into values that
// outlive the event call.
Variant plain(const Variant& v) { return v.isByRef() ? v.dereferenced() : v; }

}  // namespace

std::string str(const Bstr& b) { return b.toUtf8(); }

bool same(IUnknown* a, IUnknown* b) { return IsSameObject(a, b); }

void EventRecorder::watch(IUnknown* source, const IID& iid)
{
    auto conn = std::make_unique<zv::EventConnection>();
    // The callback runs before the copy is taken, so answers it writes into args reach the source
    // and also appear in the recorded arguments.
    HRESULT hr = conn->connect(source, iid, [this, iid](DISPID id, std::vector<Variant>& args) {
        if (iid == uuidof<_IPageEvents>() && onPageEvent) onPageEvent(id, args);
        if (iid == uuidof<_IPropertiesWindowEvents>() && onPropertiesEvent) onPropertiesEvent(id, args);
        if (iid == uuidof<_IApplicationEvents>() && onApplicationEvent) onApplicationEvent(id, args);
        if (iid == uuidof<_IPagesEvents>() && onPagesEvent) onPagesEvent(id, args);
        FiredEvent e{iid, id, {}};
        for (const Variant& a : args) e.args.push_back(plain(a));
        events_.push_back(std::move(e));
        return S_OK;
    });
    ASSERT_EQ(hr, S_OK);
    // connections_ owns each connection for as long as the recorder lives.
    connections_.push_back(std::move(conn));
}

std::vector<FiredEvent> EventRecorder::of(const IID& iid) const
{
    std::vector<FiredEvent> out;
    for (const FiredEvent& e : events_)
        if (e.iid == iid) out.push_back(e);
    return out;
}

EngineTest::EngineTest()
{
    // Registering writes the hive many times over; the result is kept for the next tests.
    static std::string registered;
    // The static is shared by every test in the process: the first fixture registers the modules
    // and reads the hive, and later fixtures only restore that content.
    if (registered.empty()) {
        fs::path root = buildRoot();
        for (const char* module : {"libZVOptions.so", "libZVLang.so", "libzvproject.so"})
            EXPECT_TRUE(registerModule(root / module));
        // Unregistering after the modules keeps any registration they made for this ProgId out of
        // the cached hive.
        unregisterProgId("ZVDialogs.DialogsMngr");
        registered = readFile(hives.machineHive());
    } else {
        EXPECT_EQ(zv::paths::writeFileAtomically(hives.machineHive().string(), registered, 0644), 0);
    }
    // The engine starts only once the hive holds the registrations.
    startEngine(app, project, pages);
}

EngineTest::~EngineTest()
{
    // Quit runs while all three pointers are still held; they are released only afterwards.
    if (app) app->Quit();
    pages = nullptr;
    project = nullptr;
    app = nullptr;
}

void EngineTest::openDemo() { folder_ = openDemoCopy(app.get(), temp); }

fs::path EngineTest::demoCopy()
{
    folder_ = copyDemo(temp);
    return folder_ / "Demo.zvs";
}

void EngineTest::open(const fs::path& zvs)
{
    folder_ = zvs.parent_path();
    ASSERT_EQ(app->OpenProjectFile(Bstr(zvs.string())), S_OK) << lastError();
}

// The relative path is joined to folder_, so this works only after openDemo, demoCopy or open has
// set it.
ComPtr<IZVPage> EngineTest::page(const std::string& relative)
{
    ComPtr<IZVPage> p;
    EXPECT_EQ(pages->ItemByPath(Bstr((folder_ / relative).string()), p.put()), S_OK) << relative << ": " << lastError();
    return p;
}

ComPtr<IZVComponent> EngineTest::component(IZVPage* p, const std::string& name)
{
    ComPtr<IZVComponent> c;
    EXPECT_EQ(p->ComponentByName(Bstr(name), c.put()), S_OK) << name;
    return c;
}

std::string EngineTest::lastError() { return lastEngineError(app.get()); }

// Keys are forward-slash paths relative to the folder, so snapshots compare by relative name;
// folders themselves, including empty ones, are not recorded.
std::map<std::string, std::string> EngineTest::snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().lexically_relative(folder).generic_string()] = readFile(e.path());
    return out;
}

// For example, a = {x:1, y:2} and b = {x:1, y:3, z:4} give "y (changed) z (new) ".
std::string EngineTest::differing(const std::map<std::string, std::string>& a,
                                  const std::map<std::string, std::string>& b)
{
    std::string out;
    for (const auto& [name, content] : a) {
        auto it = b.find(name);
        if (it == b.end())
            out += name + " (gone) ";
        else if (it->second != content)
            out += name + " (changed) ";
    }
    for (const auto& [name, content] : b)
        if (!a.count(name)) out += name + " (new) ";
    return out;
}

}  // namespace zv::engine::test
