/*
 * Test fixtures for a COM-based engine. registerModule loads one shared library from the build
 * root, and Site uses it to register the core modules, plus the dialog modules when asked. Engine
 * creates the application, initializes it, and pulls out its project, pages, options and
 * translations. FakeView records every command it receives and replies from scripted results,
 * statuses and failures.
 */
#include "partsenv.h"

#include <gtest/gtest.h>

#include "common/zvlang.h"
#include "common/zvoptions.h"
#include "platform/com/classregistry.h"
#include "platform/testsupport/registration.h"

namespace fs = std::filesystem;

namespace partstest {

bool registerModule(const std::string& name)
{
    const ::testing::AssertionResult done = zv::test::registerModule(zv::test::buildRoot() / ("lib" + name + ".so"));
    // A failed registration is reported but does not stop the test, so later modules are still
    // tried.
    if (!done) ADD_FAILURE() << done.message();
    return done;
}

Site::Site(bool dialogs)
{
    for (const char* m : {"ZVOptions", "ZVLang", "zvproject"}) registerModule(m);
    if (dialogs)
        for (const char* m : {"TamsinDialog", "TamsinHTMLDialog"}) registerModule(m);
}

Engine::Engine()
{
    // On failure every interface pointer stays empty, so callers must check before use.
    if (zv::createInstance("ZVOM.Application", &app) != S_OK || !app) {
        ADD_FAILURE() << "the engine could not be created";
        return;
    }
    EXPECT_EQ(app->Initialize(0, -1), S_OK);
    app->get_Project(project.put());
    if (project) project->get_Pages(pages.put());
    ComPtr<IDispatch> o, t;
    app->get_Options(o.put());
    if (o) o->QueryInterface(uuidof<IOptionsData>(), options.putVoid());
    app->get_Translations(t.put());
    if (t) t->QueryInterface(uuidof<IZVTranslations>(), translations.putVoid());
    if (translations) translations->put_returnEmpty(VARIANT_TRUE);
}

fs::path Engine::openDemo(const zv::test::TempDir& dir)
{
    fs::path target = dir.path() / "Demo";
    // The example is copied into the temporary directory so the test works on the copy.
    fs::copy(zv::test::sourceDir() / "examples/Demo", target, fs::copy_options::recursive);
    fs::path file = target / "Demo.zvs";
    EXPECT_EQ(app->OpenProjectFile(Bstr(file.string())), S_OK);
    return file;
}

HRESULT FakeView::execCommand(LONG command, const Variant& in, Variant* out)
{
    // Every call is logged and onExec runs before the failure check, so failing commands still
    // appear in sent().
    execs.push_back({command, in});
    if (onExec) onExec(command, in);
    // Positive keys in failing make execCommand fail, and negated keys make queryStatus fail; for
    // example, -5 fails only the status query for command 5.
    if (failing.count(command)) return E_FAIL;
    auto it = results.find(command);
    // Commands with no scripted result return an empty Variant.
    if (out) *out = it == results.end() ? Variant() : it->second;
    return S_OK;
}

HRESULT FakeView::queryStatus(LONG command, LONG* s)
{
    ++statusQueries;
    if (failing.count(-command)) return E_FAIL;
    auto it = status.find(command);
    *s = it == status.end() ? 0 : it->second;
    return S_OK;
}

std::vector<LONG> FakeView::sent() const
{
    std::vector<LONG> out;
    for (const Exec& e : execs) out.push_back(e.command);
    return out;
}

}  // namespace partstest
