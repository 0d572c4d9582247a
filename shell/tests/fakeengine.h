#pragma once
// A scripted engine for the sequences that the stand-in engine cannot show:
// a project whose state cannot be read, a Close that fails or is refused,
// and the order of the calls. Every other member answers E_NOTIMPL.

#include <string>
#include <vector>

#include "common/zvom.h"
#include "platform/com/comobject.h"
#include "platform/com/errorinfo.h"

namespace zv::shell::test {

class FakeProject : public ComObject<FakeProject, IZVProject> {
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
    HRESULT get_Project(IZVProject**) override { return E_NOTIMPL; }
    HRESULT get_Attribute(const Bstr&, Bstr*) override { return E_NOTIMPL; }
    HRESULT put_Attribute(const Bstr&, const Bstr&) override { return E_NOTIMPL; }
    HRESULT get_TypeName(Bstr*) override { return E_NOTIMPL; }
    HRESULT get_Collection(const Bstr&, IZVCollection**) override { return E_NOTIMPL; }
    HRESULT put_Name(const Bstr&) override { return E_NOTIMPL; }
    HRESULT get_Application(IZVApplication**) override { return E_NOTIMPL; }
    HRESULT get_Schema(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT Delete() override { return E_NOTIMPL; }
    HRESULT get_XMLNode(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_ID(Bstr*) override { return E_NOTIMPL; }
    HRESULT get_Components(IZVCollection**) override { return E_NOTIMPL; }
    HRESULT get_ServerEvents(IZVEvents**) override { return E_NOTIMPL; }
    HRESULT get_ClientEvents(IZVEvents**) override { return E_NOTIMPL; }
    HRESULT ChangeType(const Bstr&) override { return E_NOTIMPL; }
    HRESULT Copy() override { return E_NOTIMPL; }
    HRESULT get_PasteHTML(Bstr*) override { return E_NOTIMPL; }
    HRESULT Paste() override { return E_NOTIMPL; }
    HRESULT AddComponent(const Bstr&, const Bstr&, IZVComponent**) override { return E_NOTIMPL; }
    HRESULT get_Page(IZVPage**) override { return E_NOTIMPL; }
    HRESULT get_Pages(IZVPages**) override { return E_NOTIMPL; }
    HRESULT get_ActivePage(IZVPage**) override { return E_NOTIMPL; }
    HRESULT get_Path(Bstr*) override { return E_NOTIMPL; }
    HRESULT get_Connections(IDispatch**) override { return E_NOTIMPL; }
    HRESULT GetObjectIcon(IDispatch*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetComponentSchema(const Bstr&, IDispatch**) override { return E_NOTIMPL; }
    HRESULT GetComponentIcon(const Bstr&, LONG*) override { return E_NOTIMPL; }
    HRESULT GetActionSchema(const Bstr&, const Bstr&, const Bstr&, IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Language(Bstr*) override { return E_NOTIMPL; }
    HRESULT put_Language(const Bstr&) override { return E_NOTIMPL; }
    HRESULT get_SiteLanguages(IZVList**) override { return E_NOTIMPL; }
    HRESULT get_CodeLanguage(IZVCodeLanguage**) override { return E_NOTIMPL; }
    HRESULT OpenCommonFiles() override { return E_NOTIMPL; }
    HRESULT CloseCommonFiles() override { return E_NOTIMPL; }
    HRESULT get_CommonFilesOpen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_CommonFilesDocument(IZVDocument**) override { return E_NOTIMPL; }
    HRESULT generate() override { return E_NOTIMPL; }
    HRESULT Update(LONG) override { return E_NOTIMPL; }
    HRESULT Save() override { return E_NOTIMPL; }
    HRESULT get_Folder(Bstr*) override { return E_NOTIMPL; }
    HRESULT get_Modified(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT AddSiteLanguage(const Bstr&) override { return E_NOTIMPL; }
    HRESULT RemoveSiteLanguage(const Bstr&) override { return E_NOTIMPL; }
    HRESULT get_PublishFolder(Bstr*) override { return E_NOTIMPL; }
};

class FakeApplication : public ComObject<FakeApplication, IZVApplication> {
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
    HRESULT get_Project(IZVProject**) override { return E_NOTIMPL; }
    HRESULT get_ToolBoxData(IZVToolBoxData**) override { return E_NOTIMPL; }
    HRESULT get_StatusBar(IZVStatusBar**) override { return E_NOTIMPL; }
    HRESULT get_MessagesWindow(IZVMessagesWindow**) override { return E_NOTIMPL; }
    HRESULT get_PropertiesWindow(IZVPropertiesWindow**) override { return E_NOTIMPL; }
    HRESULT get_Options(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Translations(IDispatch**) override { return E_NOTIMPL; }
    HRESULT Initialize(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_StatusText(Bstr*) override { return E_NOTIMPL; }
    HRESULT put_StatusText(const Bstr&) override { return E_NOTIMPL; }
    HRESULT Quit() override { return E_NOTIMPL; }
    HRESULT CreateProject(const Bstr&, const Bstr&, const Bstr&, const Bstr&) override { return E_NOTIMPL; }
    HRESULT NewPage(const Bstr&, IZVPage**) override { return E_NOTIMPL; }
    HRESULT OpenPage() override { return E_NOTIMPL; }
    HRESULT SaveAll(LONG) override { return E_NOTIMPL; }
    HRESULT SavePageAs() override { return E_NOTIMPL; }
    HRESULT RenameProject() override { return E_NOTIMPL; }
    HRESULT PublishProject(Bstr*) override { return E_NOTIMPL; }
    HRESULT PublishPage(IZVPage*, LONG, Bstr*) override { return E_NOTIMPL; }
    HRESULT PublishCommonFiles(Bstr*) override { return E_NOTIMPL; }
    HRESULT GenerateProject() override { return E_NOTIMPL; }
    HRESULT ShowAbout(LONG) override { return E_NOTIMPL; }
    HRESULT ShowError(LONG, IDispatch*) override { return E_NOTIMPL; }
    HRESULT ShowPage(IZVPage*, LONG) override { return E_NOTIMPL; }
    HRESULT QueryClosePage(IZVPage*, LONG) override { return E_NOTIMPL; }
    HRESULT CreateFolder(const Bstr&, const Bstr&, Bstr*) override { return E_NOTIMPL; }
    HRESULT RenameFolder(const Bstr&, const Bstr&) override { return E_NOTIMPL; }
    HRESULT DeleteFolder(const Bstr&) override { return E_NOTIMPL; }
    HRESULT EditComponent(IZVComponent*) override { return E_NOTIMPL; }
    HRESULT Templates(LONG, IZVList**) override { return E_NOTIMPL; }
    HRESULT get_Databases(IZVList**) override { return E_NOTIMPL; }
    HRESULT get_ProjectList(IZVProjectList**) override { return E_NOTIMPL; }
    HRESULT SetHostMode(LONG) override { return E_NOTIMPL; }
    HRESULT SetHostWindow(LONG) override { return E_NOTIMPL; }
    HRESULT get_IconFile(LONG, Bstr*) override { return E_NOTIMPL; }
    HRESULT get_Version(Bstr*) override { return E_NOTIMPL; }
    HRESULT get_HostMode(LONG*) override { return E_NOTIMPL; }
    HRESULT ObjectRef(IDispatch*, IZVObjectRef**) override { return E_NOTIMPL; }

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
