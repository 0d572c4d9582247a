// The engine test kit: a fake over a stub answers for its interface's whole
// chain and is reached through IDispatch at its overrides; a forwarding fake
// passes what it does not override to its inner object.

#include <gtest/gtest.h>

#include "platform/com/dispcall.h"
#include "platform/testsupport/engineforwarding.h"
#include "platform/testsupport/enginestubs.h"

namespace zv::test {
namespace {

class ScriptedProject : public ComObject<ScriptedProject, Stub<IZVProject>> {
public:
    HRESULT get_Name(Bstr* pVal) override
    {
        *pVal = Bstr("Scripted");
        return S_OK;
    }
};

// Counts the calls it passes on and changes one answer.
class CountingProject : public ComObject<CountingProject, Forward<IZVProject>> {
public:
    explicit CountingProject(ComPtr<IZVProject> inner) { forwardTo(std::move(inner)); }
    int calls = 0;

    HRESULT get_Name(Bstr* pVal) override
    {
        ++calls;
        HRESULT hr = inner()->get_Name(pVal);
        if (SUCCEEDED(hr)) *pVal = Bstr(pVal->toUtf8() + "!");
        return hr;
    }
};

TEST(EngineKit, StubAnswersItsChainAndNothingElse)
{
    ComPtr<ScriptedProject> project = ScriptedProject::create();
    const struct {
        IID iid;
        HRESULT expected;
    } cases[] = {
        {uuidof<IZVProject>(), S_OK},   {uuidof<IZVComponent>(), S_OK}, {uuidof<IZVObject>(), S_OK},
        {IID_IDispatch, S_OK},          {IID_IUnknown, S_OK},           {uuidof<IZVPage>(), E_NOINTERFACE},
        {uuidof<IZVPages>(), E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(project->QueryInterface(c.iid, unknown.putVoid()), c.expected);
        EXPECT_EQ(unknown != nullptr, c.expected == S_OK);
    }
    // The interface a caller asks for is the object's own, with the override in place.
    ComPtr<IZVObject> object;
    ASSERT_EQ(project->QueryInterface(uuidof<IZVObject>(), object.putVoid()), S_OK);
    Bstr name;
    EXPECT_EQ(object->get_Name(&name), S_OK);
    EXPECT_EQ(name.toUtf8(), "Scripted");
}

TEST(EngineKit, StubMembersFailAndClearTheirOutValues)
{
    ComPtr<ScriptedProject> project = ScriptedProject::create();
    Bstr path("stale");
    EXPECT_EQ(project->get_Path(&path), E_NOTIMPL);
    EXPECT_TRUE(path.isEmpty());
    IZVPages* pages = reinterpret_cast<IZVPages*>(project.get());  // a stale pointer the stub must clear
    EXPECT_EQ(project->get_Pages(&pages), E_NOTIMPL);
    EXPECT_EQ(pages, nullptr);
    LONG state = 7;
    EXPECT_EQ(project->get_State(&state), E_NOTIMPL);
    EXPECT_EQ(state, 0);
}

TEST(EngineKit, LateBoundCallsReachTheOverrides)
{
    ComPtr<ScriptedProject> project = ScriptedProject::create();
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(project->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
    EXPECT_EQ(zv::disp::get(dispatch.get(), u"Name").toUtf8(), "Scripted");
    // A member the fake leaves to the stub fails as a late-bound caller sees failures.
    Variant result;
    EXCEPINFO excep;
    EXPECT_EQ(zv::disp::tryInvoke(dispatch.get(), zv::disp::idOf(dispatch.get(), u"Folder"), DISPATCH_PROPERTYGET,
                                  {}, &result, &excep),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_NOTIMPL);
}

TEST(EngineKit, ForwardingPassesWhatItDoesNotOverride)
{
    ComPtr<ScriptedProject> inner = ScriptedProject::create();
    ComPtr<CountingProject> outer = CountingProject::create(ComPtr<IZVProject>(inner.get()));
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(outer->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
    EXPECT_EQ(zv::disp::get(dispatch.get(), u"Name").toUtf8(), "Scripted!");
    EXPECT_EQ(outer->calls, 1);
    Bstr folder("stale");
    EXPECT_EQ(outer->get_Folder(&folder), E_NOTIMPL);  // the inner stub's answer
    EXPECT_TRUE(folder.isEmpty());
}

}  // namespace
}  // namespace zv::test
