#pragma once
// A page of the project: its file (.zvp) holds the page's HTML, with a zvid
// marker on each component's element, and the components with their
// properties, collections, children and events. One object per page file for
// as long as the project is open.

#include <filesystem>
#include <optional>
#include <memory>

#include "objectbase.h"

#include "platform/com/connectionpoint.h"
#include "platform/paths/files.h"

namespace zv::engine {

class CZVDocument;
class FilePlan;

class CZVPage : public ObjectBase<CZVPage, IZVPage, ConnectionPointContainerImpl>, public ModelOwner {
public:
    static constexpr const char* kSource = "ZVOM.Page";

    // A page over an already validated document.
    static ComPtr<CZVPage> create(std::shared_ptr<Engine> engine, CZVProject* project, const fs::path& path,
                                  std::shared_ptr<zv::xml::Document> doc, bool isNew);
    CZVPage(std::shared_ptr<Engine> engine, CZVProject* project, const fs::path& path,
            std::shared_ptr<zv::xml::Document> doc, bool isNew);
    ~CZVPage() override;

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
    // IZVPage
    HRESULT get_Path(Bstr* pVal) override;
    HRESULT put_Path(const Bstr& newVal) override;
    HRESULT get_Mode(LONG* pVal) override;
    HRESULT put_Mode(LONG newVal) override;
    HRESULT get_IsNew(VARIANT_BOOL* pVal) override;
    HRESULT generate() override;
    HRESULT Rename(const Bstr& newPath) override;
    HRESULT Move(const Bstr& folder) override;
    HRESULT get_Document(IZVDocument** pVal) override;
    HRESULT ShowClientAction(const Bstr& id) override;
    HRESULT Sync() override;
    HRESULT Update(LONG what) override;
    HRESULT get_Content(LONG kind, Bstr* pVal) override;
    HRESULT put_Content(LONG kind, const Bstr& newVal) override;
    HRESULT get_Extension(Bstr* pVal) override;
    HRESULT put_Extension(const Bstr& newVal) override;
    HRESULT Find(const Bstr& text, LONG position, IZVComponent** pVal) override;
    HRESULT get_Modified(VARIANT_BOOL* pVal) override;
    HRESULT Save() override;
    HRESULT InsertHTML(const Bstr& html) override;
    HRESULT InsertComponent(const Bstr& typeName, const Bstr& name, const Bstr& markup, IZVComponent** pVal) override;
    HRESULT get_Selection(LONG* pVal) override;
    HRESULT put_Selection(LONG newVal) override;
    HRESULT get_SelectedComponent(IZVComponent** pVal) override;
    HRESULT ComponentByName(const Bstr& name, IZVComponent** pVal) override;
    HRESULT get_CodeFile(Bstr* pVal) override;

    // ModelOwner
    Engine* engine() override { return engine_.get(); }
    std::shared_ptr<Engine> sharedEngine() override { return engine_; }
    CZVProject* owningProject() override { return project_; }
    CZVPage* owningPage() override { return this; }
    IDispatch* ownerDispatch() override { return dispatchOf(this); }
    void markModified() override;
    std::string allocateId() override;

    // Hooks of the IZVObject implementation.
    std::string objTypeName() { return "Page"; }
    std::string objName();
    HRESULT objSetName(Call& c, const std::string& name);
    std::optional<std::string> objAttr(const std::string& name);
    bool objReadOnly(const std::string& name) { return name == "format" || name == "nextId"; }
    HRESULT objSetAttr(Call& c, const std::string& name, const std::string& value);
    ComPtr<IDispatch> objParent();
    HRESULT objDelete(Call& c);
    ComPtr<IDispatch> objSchema();

    // For the rest of the engine.
    const fs::path& path() const { return path_; }
    LONG mode() const { return mode_; }
    bool isNew() const { return isNew_; }
    // Changed since read or saved: its model, or code a sheet holds unsaved.
    bool modified() const { return modified_ || filesAt_ != path_ || (heldCode_ && !heldCode_->declined); }
    // Its model changed since read or saved.
    bool modifiedModel() const { return modified_; }
    // The user let the code a sheet holds go (No to the page, or its close).
    void dropHeldCode() { heldCode_.reset(); }
    // The user answered No for the code a sheet holds while a close was not decided yet (Exit, Close Project):
    // it is neither written nor counted as a change, and goes when the project closes; a close cancelled
    // afterwards keeps it again (keepDeclinedCode), as does the sheet's next edit.
    void declineHeldCode();
    void keepDeclinedCode();
    bool holdsCode() const { return heldCode_.has_value(); }
    std::u16string html() const;
    // The text the user sees: inside FrontPage the open document's, read without taking it into the page.
    std::u16string shownHtml();
    // A host window shows the page's document (inside FrontPage, while the add-in binds it).
    bool shownByHost();
    void setHtml(const std::u16string& html);  // marks modified, tells the views
    void removeMarkup(const std::u16string& zvid);
    // Inserts markup inside element's markup (the page: at the insertion point).
    void insertMarkupInto(const Node& element, const std::u16string& markup);
    // Sets the mode and fires PageShowMode; opening events are the pages collection's.
    void setMode(LONG mode);
    void setModeQuietly(LONG mode) { mode_ = mode; }
    // What a save of the page writes: Whole, its page file and the code a sheet holds; Code, that code alone.
    enum class SaveWhat { Whole, Code };
    // Saves the page through one file plan (pagewrite.h): its page file, the code a sheet holds with its
    // generated blocks brought up to date, its files moved from where they were when a host moved its document,
    // the project file when its page list or an unsaved connection rename changes it, and every other page file
    // such a rename changes. S_FALSE: the user kept a file another program changed (nothing was written).
    // hostWrote: the host's Update(0)/Update(1) right after its own write of the document, the one save that may
    // put in place what its check (checkSave) staged; every other save drops that and plans anew.
    HRESULT save(Call& c, SaveWhat what = SaveWhat::Whole, bool hostWrote = false);
    // The page's own files of a save (Save All plans every page's with one project file).
    void planSave(FilePlan& plan, SaveWhat what);
    // A plan with the page's save carried out: the page's records take what it wrote (written: carryOut's).
    void noteSaved(SaveWhat what, const FilePlan& plan, const std::vector<std::string>& written);
    // Before a host writes the page's document: the save's other files checked, asked about and written beside
    // their targets (hostSave_), refused as the save would be, S_FALSE for a No; each Yes is not asked again.
    HRESULT checkSave(Call& c);
    // The page file was written with text by the project: what it now holds, and whether the page
    // still has changes it does not hold.
    void noteWritten(const std::string& text);
    const zv::paths::FileVersion& fileVersion() const { return fileVersion_; }
    // Reads the file again, dropping changes (the user chose not to save).
    HRESULT revert(Call& c);
    // The page's file was changed by someone else since it was read or written here.
    bool fileChangedOutside() const;
    // Takes the file's present state as the one read or written here.
    void noteFileState();
    // The user answered Yes to saving over the page file as it was in version.
    void noteAnswered(const zv::paths::FileVersion& version) { fileVersion_ = version; }
    // Writes the generated code file; the caller reports.
    HRESULT generateCode(Call& c);
    // The code file as regeneration leaves it (the generator's text for a new
    // file); none when the file cannot be read (*readError its errno value).
    std::optional<std::string> regeneratedCode(int* readError);
    HRESULT writeCode(Call& c, std::u16string_view text);
    // Text a user edited as the code file, its generated blocks brought up to date with the page.
    std::u16string editedCode(std::u16string_view text);
    // The code the page's file would take now at target: what a sheet holds, else the code file's text,
    // its generated blocks brought up to date and named for target (none when there is no code file, or
    // when it cannot be read: *readError its errno value then).
    // model: the page whose components the blocks are generated from (this page's unless given).
    std::optional<std::u16string> codeFor(const fs::path& target, CZVPage* model = nullptr, int* readError = nullptr);
    // The generated code file: <page>.<the project's page extension>.
    fs::path codeFile() const;
    fs::path codeFileAt(const fs::path& page) const;
    // The page's document as a host keeps it beside the page file: <page>.<Extension>.
    fs::path documentFile() const;
    std::string extension() const;
    // Where the page's files are (its path, unless a host moved its document and the page has not followed).
    const fs::path& filesAt() const { return filesAt_; }
    // Moves the page to another file (renames the files unless the host did).
    HRESULT moveTo(Call& c, const fs::path& target, LONG operation);
    // Deletes the page's files and forgets it (the host may do the files).
    HRESULT deletePage(Call& c);
    void firePageEvent(DISPID id, std::vector<Variant> args);
    // Asks the hosts to write what their sheets hold of the page into it (UpdatePageContent).
    void takeHostText();
    // Tells the hosts to show the page's own text (RefreshPageView).
    void refreshViews(LONG reason);
    // Drops every object of the page; the page answers errors afterwards.
    void detachPage();
    // The page's files were moved to path (a rename, a move, its folder's rename): the page is there, and the
    // sheets show its code file under the new name (what they held of it the page holds already).
    void noteMoved(const fs::path& path);
    CZVDocument* codeDocument();

private:
    // Where inserted markup goes: the host's caret (asked through
    // GetSelectedComponent), else the page's Selection, else before </body>.
    size_t insertionPoint();
    Node containerAt(size_t position);
    HRESULT insertAt(Call& c, size_t position, const std::u16string& markup);

    std::shared_ptr<Engine> engine_;
    CZVProject* project_;
    fs::path path_;
    // The path the page's files were last read from or written at: path_ but between a host's move of the
    // document (put_Path) and the save that writes the page there.
    fs::path filesAt_;
    std::shared_ptr<zv::xml::Document> doc_;
    LONG mode_ = zvModeHidden;
    bool isNew_ = false;
    bool modified_ = false;
    // The model changed since the code file was last generated or written: the file's code is old.
    bool codeStale_ = false;
    // The page's code a sheet holds and has not written: its text and the code file's version that text was
    // based on (the file as the sheet read it), so that another program's change since is asked about
    // however the user goes on. Begun by a sheet's first edit, ended by writing it, by the user's No (or a
    // sheet undone to what it read) and by the page's close; while it lasts the page counts as changed.
    struct HeldCode {
        std::u16string text;
        zv::paths::FileVersion base;
        bool declined = false;  // see declineHeldCode
    };
    std::optional<HeldCode> heldCode_;
    // A host's save between its check and its write of the page's document: the page's other files written
    // beside their targets, for the page at path. Made by checkSave (zvUpdateCheckSave); put in place by the
    // Update(0) after the host wrote the document; dropped (the staged files removed) when the host's write
    // failed (zvUpdateCancelSave), by the next check or any other save, a move of the page, and its end.
    struct HostSave;
    std::unique_ptr<HostSave> hostSave_;
    // The code file as get_Content(1) last gave it: the base of the next held code.
    zv::paths::FileVersion codeShown_;
    std::string markupAtGeneration_;  // the HTML the code file was last generated with, as far as known
    LONG selection_ = -1;
    // The file as it was last read or written here.
    zv::paths::FileVersion fileVersion_;
    // While a refresh is delivered, the page's text is its own, not the host document it replaces.
    bool refreshing_ = false;
    std::vector<std::u16string> markersAtSync_;  // the markers the HTML held at load or the last sync
    ComPtr<CZVDocument> document_;
};

}  // namespace zv::engine
