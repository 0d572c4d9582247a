#pragma once
// A scripted engine for the sequences that the stand-in engine cannot show:
// a project whose state cannot be read, a Close that fails or is refused,
// and the order of the calls. Every other member is the kit's stub (E_NOTIMPL).

#include <string>
#include <vector>

#include "platform/com/comobject.h"
#include "platform/testsupport/enginestubs.h"

namespace zv::shell::test {

class FakeProject : public ComObject<FakeProject, zv::test::Stub<IZVProject>> {
public:
    HRESULT stateResult = S_OK;
    LONG state = 1;
    HRESULT closeResult = S_OK;
    std::string name = "Scripted";
    std::vector<std::string>* log = nullptr;

    HRESULT get_State(LONG* pVal) override
    {
        if (log) log->push_back("State");
        *pVal = state;
        return stateResult;
    }
    HRESULT Close() override
    {
        if (log) log->push_back("Close");
        if (SUCCEEDED(closeResult) && closeResult == S_OK) state = 1;
        return closeResult;
    }
    HRESULT get_Name(Bstr* pVal) override
    {
        *pVal = Bstr(name);
        return S_OK;
    }
};

class FakeApplication : public ComObject<FakeApplication, zv::test::Stub<IZVApplication>> {
public:
    FakeProject* project = nullptr;
    HRESULT openResult = S_OK;  // OpenProject, NewProject and OpenProjectFile
    std::vector<std::string> log;

    HRESULT OpenProject(LONG atStart) override { return opened("OpenProject(" + std::to_string(atStart) + ")"); }
    HRESULT NewProject() override { return opened("NewProject"); }
    HRESULT OpenProjectFile(const Bstr& path) override { return opened("OpenProjectFile(" + path.toUtf8() + ")"); }
    HRESULT get_LastError(Bstr* pVal) override
    {
        *pVal = Bstr();
        return S_OK;
    }

private:
    HRESULT opened(const std::string& what)
    {
        log.push_back(what);
        if (FAILED(openResult)) return openResult;
        if (openResult == S_OK && project) project->state = 2;
        return openResult;
    }
};

}  // namespace zv::shell::test
