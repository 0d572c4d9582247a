#pragma once
// ZVOM.Application: the engine's application object. It owns the project
// object, the pane objects, the toolbox data and the recent projects for its
// whole life, creates the options store and the translation service by ProgID,
// and carries the commands that act on projects and pages.

#include <memory>
#include <vector>

#include "engine.h"

#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::engine {

class CZVPage;

class CZVApplication : public ComObject<CZVApplication, IZVApplication, ConnectionPointContainerImpl> {
public:
    CZVApplication();
    ~CZVApplication() override;

    HRESULT get_Project(IZVProject** pVal) override;
    HRESULT get_ToolBoxData(IZVToolBoxData** pVal) override;
    HRESULT get_StatusBar(IZVStatusBar** pVal) override;
    HRESULT get_MessagesWindow(IZVMessagesWindow** pVal) override;
    HRESULT get_PropertiesWindow(IZVPropertiesWindow** pVal) override;
    HRESULT get_Options(IDispatch** pVal) override;
    HRESULT get_Translations(IDispatch** pVal) override;
    HRESULT Initialize(LONG window, LONG flags) override;
    HRESULT get_StatusText(Bstr* pVal) override;
    HRESULT put_StatusText(const Bstr& newVal) override;
    HRESULT get_LastError(Bstr* pVal) override;
    HRESULT Quit() override;
    HRESULT OpenProjectFile(const Bstr& path) override;
    HRESULT OpenProject(LONG atStart) override;
    HRESULT NewProject() override;
    HRESULT CreateProject(const Bstr& name, const Bstr& folder, const Bstr& language,
                          const Bstr& templatePath) override;
    HRESULT NewPage(const Bstr& folder, IZVPage** pVal) override;
    HRESULT OpenPage() override;
    HRESULT SaveAll(LONG ask) override;
    HRESULT SavePageAs() override;
    HRESULT RenameProject() override;
    HRESULT PublishProject(Bstr* address) override;
    HRESULT PublishPage(IZVPage* page, LONG flags, Bstr* address) override;
    HRESULT PublishCommonFiles(Bstr* address) override;
    HRESULT GenerateProject() override;
    HRESULT ShowAbout(LONG window) override;
    HRESULT ShowError(LONG window, IDispatch* object) override;
    HRESULT ShowPage(IZVPage* page, LONG mode) override;
    HRESULT QueryClosePage(IZVPage* page, LONG flags) override;
    HRESULT CreateFolder(const Bstr& parent, const Bstr& name, Bstr* newPath) override;
    HRESULT RenameFolder(const Bstr& oldPath, const Bstr& newPath) override;
    HRESULT DeleteFolder(const Bstr& path) override;
    HRESULT EditComponent(IZVComponent* component) override;
    HRESULT Templates(LONG kind, IZVList** pVal) override;
    HRESULT get_Databases(IZVList** pVal) override;
    HRESULT get_ProjectList(IZVProjectList** pVal) override;
    HRESULT SetHostMode(LONG mode) override;
    HRESULT SetHostWindow(LONG window) override;
    HRESULT get_IconFile(LONG icon, Bstr* pVal) override;
    HRESULT get_Version(Bstr* pVal) override;
    HRESULT get_HostMode(LONG* pVal) override;
    HRESULT ObjectRef(IDispatch* object, IZVObjectRef** pVal) override;

    const std::shared_ptr<Engine>& engine() const { return engine_; }

private:
    CZVPage* pageOf(Call& c, IZVPage* page, HRESULT* hr);
    HRESULT openFile(Call& c, const fs::path& file);
    HRESULT createProject(Call& c, const std::string& name, const fs::path& folder, std::string language,
                          const std::string& templatePath);
    // Generates the common file and every page; missing (when given) gets the number of
    // components whose connection does not exist, each reported in the messages window.
    HRESULT generateAll(Call& c, size_t* missing = nullptr);
    // Publishes roots and the files they use; says in the status bar and the messages window what went where.
    HRESULT publishUsed(Call& c, const std::vector<fs::path>& roots, fs::path* target);
    fs::path folderArgument(Call& c, const Bstr& path, HRESULT* hr);

    std::shared_ptr<Engine> engine_;
};

}  // namespace zv::engine
