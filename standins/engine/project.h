#pragma once
// The project: one object for the application's whole life. State tells
// whether a project is open; opening reads the project file (.zvs) and every
// page it lists, checking all of them before anything changes, so a bad
// project leaves the engine without a project and the files untouched.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "codegen.h"
#include "objectbase.h"

#include "platform/com/connectionpoint.h"
#include "platform/paths/files.h"

namespace zv::engine {

class CZVPage;
class CZVPages;
class CZVConnections;
class CZVDocument;
class FilePlan;

class CZVProject : public ObjectBase<CZVProject, IZVProject, ConnectionPointContainerImpl>, public ModelOwner {
public:
    static constexpr const char* kSource = "ZVOM.Project";
    static ComPtr<CZVProject> create(std::shared_ptr<Engine> engine)
    {
        return ComPtr<CZVProject>(new CZVProject(std::move(engine)));
    }
    explicit CZVProject(std::shared_ptr<Engine> engine);
    ~CZVProject() override;

    // IZVComponent
    HRESULT get_Components(IZVCollection** pVal) override;
    HRESULT get_ServerEvents(IZVEvents** pVal) override;
    HRESULT get_ClientEvents(IZVEvents** pVal) override;
    HRESULT ChangeType(const Bstr& typeName) override;
    HRESULT Copy() override;
    HRESULT get_PasteHTML(Bstr* pVal) override;
    HRESULT Paste() override;
    HRESULT AddComponent(const Bstr& typeName, const Bstr& name, IZVComponent** pVal) override;
    HRESULT get_Page(IZVPage** pVal) override;
    // IZVProject
    HRESULT get_Pages(IZVPages** pVal) override;
    HRESULT Close() override;
    HRESULT get_State(LONG* pVal) override;
    HRESULT get_ActivePage(IZVPage** pVal) override;
    HRESULT get_Path(Bstr* pVal) override;
    HRESULT get_Connections(IDispatch** pVal) override;
    HRESULT GetObjectIcon(IDispatch* object, LONG* pIcon) override;
    HRESULT GetComponentSchema(const Bstr& typeName, IDispatch** pVal) override;
    HRESULT GetComponentIcon(const Bstr& typeName, LONG* pIcon) override;
    HRESULT GetActionSchema(const Bstr& name, const Bstr& category, const Bstr& type, IDispatch** pVal) override;
    HRESULT get_Language(Bstr* pVal) override;
    HRESULT put_Language(const Bstr& newVal) override;
    HRESULT get_SiteLanguages(IZVList** pVal) override;
    HRESULT get_CodeLanguage(IZVCodeLanguage** pVal) override;
    HRESULT OpenCommonFiles() override;
    HRESULT CloseCommonFiles() override;
    HRESULT get_CommonFilesOpen(VARIANT_BOOL* pVal) override;
    HRESULT get_CommonFilesDocument(IZVDocument** pVal) override;
    HRESULT generate() override;
    HRESULT Update(LONG what) override;
    HRESULT Save() override;
    HRESULT get_Folder(Bstr* pVal) override;
    HRESULT get_Modified(VARIANT_BOOL* pVal) override;
    HRESULT AddSiteLanguage(const Bstr& name) override;
    HRESULT RemoveSiteLanguage(const Bstr& name) override;
    HRESULT get_PublishFolder(Bstr* pVal) override;

    // ModelOwner
    Engine* engine() override { return engine_.get(); }
    std::shared_ptr<Engine> sharedEngine() override { return engine_; }
    CZVProject* owningProject() override { return isOpen() ? this : nullptr; }
    CZVPage* owningPage() override { return nullptr; }
    IDispatch* ownerDispatch() override { return dispatchOf(this); }
    void markModified() override;
    std::string allocateId() override;

    // Hooks of the IZVObject implementation.
    HRESULT objCheck(Call& c);
    std::string objTypeName() { return "Site"; }
    std::string objName() { return name_; }
    HRESULT objSetName(Call& c, const std::string& name);
    std::optional<std::string> objAttr(const std::string& name);
    bool objReadOnly(const std::string& name) { return name == "format" || name == "nextId"; }
    HRESULT objSetAttr(Call& c, const std::string& name, const std::string& value);
    ComPtr<IDispatch> objParent() { return nullptr; }
    ComPtr<IDispatch> objSchema() { return schemaFor("Site"); }
    HRESULT objCollection(Call& c, const std::string& name, ComPtr<IZVCollection>* out);

    // For the rest of the engine.
    bool isOpen() const { return state_ != zvStateClosed && doc_ != nullptr; }
    const fs::path& file() const { return file_; }
    fs::path folder() const { return file_.parent_path(); }
    const std::string& name() const { return name_; }
    CodeLanguage language();
    // The extension of generated pages: the project's "extension", else the language's.
    std::string pageExtension();
    std::vector<std::string> siteLanguages();
    fs::path commonFile();
    fs::path publishFolder(std::string* error = nullptr);
    std::string publishAddress(const fs::path& published);

    // Reading is split from opening, so that a bad project file is refused
    // while the project that is open stays open.
    struct Prepared {
        fs::path file;
        std::string text;
        std::shared_ptr<zv::xml::Document> doc;
        std::vector<std::pair<fs::path, std::shared_ptr<zv::xml::Document>>> pages;
    };
    HRESULT prepare(Call& c, const fs::path& file, Prepared* out);
    void commit(Prepared prepared);
    HRESULT open(Call& c, const fs::path& file);
    // ask: whether modified pages are offered for saving; S_FALSE when the user keeps the project.
    HRESULT close(Call& c, bool ask);
    void closeForShutdown();
    // Saves every changed page and the project file with one file plan (pagewrite.h): all or nothing;
    // S_FALSE when the user kept a file another program changed (nothing was written).
    HRESULT save(Call& c);
    // A close the user cancelled: code a sheet's No let go before it counts as a change again.
    void keepDeclinedCode();
    // Drops every unsaved change: pages and project read again from their files.
    HRESULT revertAll(Call& c);
    bool anythingModified() const;
    // The project's pages' paths, in project order.
    std::vector<fs::path> pagePaths() const;
    // Adds to plan the project file with its page list made paths (the rest as last saved), unless it holds that.
    void planPageList(FilePlan& plan, const std::vector<fs::path>& paths);
    // Writes the page list now (a page forgotten or added without other files): a plan of the project file alone.
    HRESULT savePageList(Call& c);
    // Adds to plan what a save of page writes besides its own files: while a connection rename is unsaved, the
    // rename into the project file and every other page file that names the connection (*renames set), else the
    // project file when its page list changes.
    HRESULT planForPage(Call& c, CZVPage* page, FilePlan& plan, bool* renames);
    // A plan carried out: the project file's and other pages' records take what it wrote; renames, whether it
    // wrote an unsaved connection rename into every file (which is then saved).
    void noteCarried(const FilePlan& plan, const std::vector<std::string>& written, bool renames);
    // A plan checked and its questions answered Yes (answered: StagedPlan::answered): those files take the version
    // the user answered for, and are not asked about again.
    void noteChecked(const FilePlan& plan, const std::vector<std::optional<zv::paths::FileVersion>>& answered);
    void pageModified();
    // Runs write, which rewrites the code file of page (null: the common file) for a change the project
    // has not saved yet (a renamed connection). Until the project is saved the file's bytes before are
    // kept, and they go back when the change is dropped (No to saving, closing unsaved) into the file
    // where the page's code is then (a moved or renamed page's new one), unless something wrote it since.
    HRESULT rewriteForUnsavedChange(CZVPage* page, const std::function<HRESULT()>& write);
    // A connection renamed since the project was saved. The rename is one change of the project: a
    // save writes it into every file that names the connection, or into none.
    void noteUnsavedRename(const std::string& oldName, const std::string& newName);
    bool hasUnsavedRename() const { return !unsavedRenames_.empty(); }
    // A page read again from its file (its own changes dropped) still follows the unsaved renames,
    // which are the project's change; whether it named a renamed connection.
    bool followUnsavedRenames(const Node& pageRoot);
    // A page's text as the saved project would have it: the connections renamed since the project
    // was saved under their saved names (a page file written before the rename is saved).
    std::string withSavedConnectionNames(const Node& pageRoot);

    // The pages of the project, in project order.
    const std::vector<ComPtr<CZVPage>>& pages() const { return pages_; }
    CZVPage* findPage(const fs::path& path);
    // The page of that file: known, or read and added; null (with LastError set
    // when the file is bad) when there is none.
    HRESULT pageFor(Call& c, const fs::path& path, bool mustExist, ComPtr<CZVPage>* out);
    void addPage(const ComPtr<CZVPage>& page);
    void forgetPage(CZVPage* page);
    CZVPages* pagesObject() { return pagesObject_.get(); }
    CZVConnections* connectionsObject() { return connections_.get(); }
    CZVPage* activePage();
    void setActivePage(CZVPage* page);

    // Definitions through ZVSchema (null when it is not installed or has none).
    ComPtr<IDispatch> schemaFor(const std::string& typeName);
    std::optional<LONG> componentKind(const std::string& typeName);
    ComPtr<IDispatch> actionSchema(const std::string& name, const std::string& category, const std::string& type);
    ComPtr<IDispatch> collectionObjectSchema(const std::string& ownerType, const std::string& collection);
    LONG iconFor(const std::string& typeName);

    std::vector<ConnectionInfo> connectionInfos();
    // The same of the Connection elements given (the saved project's).
    std::vector<ConnectionInfo> connectionInfosOf(const std::vector<Node>& connections);
    // The project folder written as %PROJECTDIR% in stored connection strings.
    std::string expandFolder(const std::string& value);
    std::string collapseFolder(const std::string& value);

private:
    void resetOpenState();
    // The project file as a save writes it now.
    std::string projectText();
    void takeBackUnsavedRewrites();
    // The project file as last saved with the page list paths (and the unsaved renames).
    std::string listedText(const std::vector<fs::path>& paths, bool withRenames);

    std::shared_ptr<Engine> engine_;
    LONG state_ = zvStateClosed;
    fs::path file_;
    std::string name_;
    std::shared_ptr<zv::xml::Document> doc_;
    std::string savedText_;               // the project file as last read or written
    zv::paths::FileVersion fileVersion_;  // the same, to tell another program's change
    struct Rewrite {
        std::string before;   // the file's bytes when the first unsaved change rewrote it
        std::string written;  // what the last one wrote
        // Someone wrote the file between two of the change's rewrites: it holds what they chose, and stays.
        bool writtenSince = false;
    };
    // By the page whose code file an unsaved change rewrote (null: the common file), not by the file's path,
    // so that a page moved or renamed meanwhile gets its code back in its new place. One record per page from
    // its first rewrite until the project is saved, the change is dropped, or the page is forgotten.
    std::map<CZVPage*, Rewrite> unsavedRewrites_;
    std::vector<std::pair<std::string, std::string>> unsavedRenames_;  // connections: old name, new name
    bool modified_ = false;
    std::vector<ComPtr<CZVPage>> pages_;
    CZVPage* active_ = nullptr;
    bool commonFilesOpen_ = false;
    ComPtr<CZVPages> pagesObject_;
    ComPtr<CZVConnections> connections_;
    ComPtr<IDispatch> zvdb_;
    bool zvdbTried_ = false;
    ComPtr<CZVDocument> commonDocument_;
    std::map<std::string, ComPtr<IDispatch>> schemas_;  // by type and language
    std::map<std::string, ComPtr<IDispatch>> actionSchemas_;
    bool schemaMissing_ = false;
};

}  // namespace zv::engine
