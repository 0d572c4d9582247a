#pragma once
// The engine's dual interfaces (type library ZVOMLib). Collections count from 1,
// the toolbox data from 0. Include "common/zvom.h" rather than this file: the
// dispatch tables (zvomtables.h) need every interface complete.

#include "common/zvomtypes.h"
#include "platform/com/unknown.h"

struct IZVApplication;
struct IZVProject;
struct IZVPage;
struct IZVPages;
struct IZVComponent;
struct IZVCollection;
struct IZVList;
struct IZVEvents;
struct IZVEvent;
struct IZVActions;
struct IZVAction;
struct IZVDocument;
struct IZVCodeLanguage;
struct IZVStatusBar;
struct IZVMessagesWindow;
struct IZVPropertiesWindow;
struct IZVToolBoxData;
struct IZVProjectList;
struct IZVObjectRef;

// What every object of the model answers: projects, pages, components,
// collection items, connections, events, actions, code files, database
// definitions and code languages.
struct IZVObject : IDispatch {
    ZV_IID("{31B00D40-80E9-44F3-9A96-733B4433DCEA}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Project(IZVProject** pVal) = 0;
    // A missing attribute reads as a null string with S_FALSE.
    virtual HRESULT get_Attribute(const Bstr& name, Bstr* pVal) = 0;
    virtual HRESULT put_Attribute(const Bstr& name, const Bstr& newVal) = 0;
    virtual HRESULT get_TypeName(Bstr* pVal) = 0;
    // A named collection of items ("Fields", "JoinLinks", "Connections" on the
    // project, ...); never null for a valid name: an absent one is empty.
    virtual HRESULT get_Collection(const Bstr& name, IZVCollection** pVal) = 0;
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    // S_OK when accepted; a refused name fails with LastError saying why.
    virtual HRESULT put_Name(const Bstr& newVal) = 0;
    virtual HRESULT get_Application(IZVApplication** pVal) = 0;
    // The definition (ZVSchema); null with S_FALSE when there is none.
    virtual HRESULT get_Schema(IDispatch** pVal) = 0;
    virtual HRESULT get_Parent(IDispatch** pVal) = 0;
    virtual HRESULT Delete() = 0;
    // The object's element in the engine's XML model, as a DOM node.
    virtual HRESULT get_XMLNode(IDispatch** pVal) = 0;
    // The identifier: a component's zvid, an action's id; empty for others.
    virtual HRESULT get_ID(Bstr* pVal) = 0;

protected:
    ~IZVObject() = default;
};

struct IZVComponent : IZVObject {
    ZV_IID("{3623AC0E-0A9B-4A55-9360-7FA78915AE14}");
    ZV_BASE(IZVObject);
    virtual HRESULT get_Components(IZVCollection** pVal) = 0;
    virtual HRESULT get_ServerEvents(IZVEvents** pVal) = 0;
    virtual HRESULT get_ClientEvents(IZVEvents** pVal) = 0;
    virtual HRESULT ChangeType(const Bstr& typeName) = 0;
    // Copies the component (with its children and markup) to the engine's clipboard.
    virtual HRESULT Copy() = 0;
    // The markup Paste would insert into this component; empty when nothing can be pasted here.
    virtual HRESULT get_PasteHTML(Bstr* pVal) = 0;
    virtual HRESULT Paste() = 0;
    // A new child component of that type (name empty: the type and a number), without markup.
    virtual HRESULT AddComponent(const Bstr& typeName, const Bstr& name, IZVComponent** pVal) = 0;
    virtual HRESULT get_Page(IZVPage** pVal) = 0;

protected:
    ~IZVComponent() = default;
};

struct IZVPage : IZVComponent {
    ZV_IID("{2BF893EB-B7CD-495C-96FA-5F3D92685820}");
    ZV_BASE(IZVComponent);
    virtual HRESULT get_Path(Bstr* pVal) = 0;
    virtual HRESULT put_Path(const Bstr& newVal) = 0;
    virtual HRESULT get_Mode(LONG* pVal) = 0;
    virtual HRESULT put_Mode(LONG newVal) = 0;
    virtual HRESULT get_IsNew(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT generate() = 0;
    virtual HRESULT Rename(const Bstr& newPath) = 0;
    virtual HRESULT Move(const Bstr& folder) = 0;
    virtual HRESULT get_Document(IZVDocument** pVal) = 0;
    virtual HRESULT ShowClientAction(const Bstr& id) = 0;
    virtual HRESULT Sync() = 0;
    virtual HRESULT Update(LONG what) = 0;
    // kind 0: the page's HTML; kind 1: the text of its generated code file.
    virtual HRESULT get_Content(LONG kind, Bstr* pVal) = 0;
    virtual HRESULT put_Content(LONG kind, const Bstr& newVal) = 0;
    virtual HRESULT get_Extension(Bstr* pVal) = 0;
    virtual HRESULT put_Extension(const Bstr& newVal) = 0;
    // The innermost component whose element holds the character at position of
    // text (the page's HTML when text is empty); null with S_FALSE when none.
    virtual HRESULT Find(const Bstr& text, LONG position, IZVComponent** pVal) = 0;
    virtual HRESULT get_Modified(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Save() = 0;
    // The document API of toolbox item scripts (the page is "zvPage" there).
    virtual HRESULT InsertHTML(const Bstr& html) = 0;
    virtual HRESULT InsertComponent(const Bstr& typeName, const Bstr& name, const Bstr& markup,
                                    IZVComponent** pVal) = 0;
    virtual HRESULT get_Selection(LONG* pVal) = 0;
    virtual HRESULT put_Selection(LONG newVal) = 0;
    virtual HRESULT get_SelectedComponent(IZVComponent** pVal) = 0;
    virtual HRESULT ComponentByName(const Bstr& name, IZVComponent** pVal) = 0;
    virtual HRESULT get_CodeFile(Bstr* pVal) = 0;

protected:
    ~IZVPage() = default;
};

struct IZVProject : IZVComponent {
    ZV_IID("{C0837697-20E2-49C0-81C8-C2C781DB0B98}");
    ZV_BASE(IZVComponent);
    virtual HRESULT get_Pages(IZVPages** pVal) = 0;
    // S_FALSE when the user chose to keep the project open.
    virtual HRESULT Close() = 0;
    virtual HRESULT get_State(LONG* pVal) = 0;
    virtual HRESULT get_ActivePage(IZVPage** pVal) = 0;
    virtual HRESULT get_Path(Bstr* pVal) = 0;
    // The project's ZVDB Connections object; null when ZVDB is not installed.
    virtual HRESULT get_Connections(IDispatch** pVal) = 0;
    virtual HRESULT GetObjectIcon(IDispatch* object, LONG* pIcon) = 0;
    virtual HRESULT GetComponentSchema(const Bstr& typeName, IDispatch** pVal) = 0;
    virtual HRESULT GetComponentIcon(const Bstr& typeName, LONG* pIcon) = 0;
    virtual HRESULT GetActionSchema(const Bstr& name, const Bstr& category, const Bstr& type, IDispatch** pVal) = 0;
    virtual HRESULT get_Language(Bstr* pVal) = 0;
    virtual HRESULT put_Language(const Bstr& newVal) = 0;
    virtual HRESULT get_SiteLanguages(IZVList** pVal) = 0;
    virtual HRESULT get_CodeLanguage(IZVCodeLanguage** pVal) = 0;
    virtual HRESULT OpenCommonFiles() = 0;
    virtual HRESULT CloseCommonFiles() = 0;
    virtual HRESULT get_CommonFilesOpen(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_CommonFilesDocument(IZVDocument** pVal) = 0;
    virtual HRESULT generate() = 0;
    virtual HRESULT Update(LONG what) = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT get_Folder(Bstr* pVal) = 0;
    virtual HRESULT get_Modified(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT AddSiteLanguage(const Bstr& name) = 0;
    virtual HRESULT RemoveSiteLanguage(const Bstr& name) = 0;
    virtual HRESULT get_PublishFolder(Bstr* pVal) = 0;

protected:
    ~IZVProject() = default;
};

struct IZVEvent : IZVObject {
    ZV_IID("{2819EE1B-F538-4CD7-9729-6F0963B861F3}");
    ZV_BASE(IZVObject);
    virtual HRESULT get_Actions(IZVActions** pVal) = 0;

protected:
    ~IZVEvent() = default;
};

struct IZVAction : IZVObject {
    ZV_IID("{4F9F1C3A-0841-4E6B-B0EA-95ACC17C0E95}");
    ZV_BASE(IZVObject);
    virtual HRESULT get_Caption(Bstr* pVal) = 0;
    virtual HRESULT get_Category(Bstr* pVal) = 0;
    virtual HRESULT get_Definition(IDispatch** pVal) = 0;
    virtual HRESULT CopyTo(IZVEvent* target) = 0;

protected:
    ~IZVAction() = default;
};

// A code file of a page or of the common files: Name is the file name, Text the
// folder relative to the page's folder ("" or ending with "/").
struct IZVContextObject : IZVObject {
    ZV_IID("{40D49636-2005-4FA8-91EB-BBE35F3AB0E9}");
    ZV_BASE(IZVObject);
    virtual HRESULT get_Text(Bstr* pVal) = 0;
    virtual HRESULT get_Path(Bstr* pVal) = 0;

protected:
    ~IZVContextObject() = default;
};

// The project's code language: attributes "name", "caption", "comment", "extension".
struct IZVCodeLanguage : IZVObject {
    ZV_IID("{4F2357D6-8A39-41C9-BDAA-CDA9D68732F0}");
    ZV_BASE(IZVObject);
    virtual HRESULT get_Comment(Bstr* pVal) = 0;

protected:
    ~IZVCodeLanguage() = default;
};

// A database definition: attributes "name", "caption", "fieldLeftDelim",
// "fieldRightDelim", "dateLeftDelim", "dateRightDelim", "joinSyntax", "joinType", "keyWords".
struct IZVDatabase : IZVObject {
    ZV_IID("{401C1FBD-5EF1-4D24-A657-80BCDD6C62B1}");
    ZV_BASE(IZVObject);
    virtual HRESULT get_Caption(Bstr* pVal) = 0;

protected:
    ~IZVDatabase() = default;
};

struct IZVCollection : IDispatch {
    ZV_IID("{E5926350-763D-4970-AB30-88E82A2C1E73}");
    ZV_BASE(IDispatch);
    // index: a number from 1, or a name (compared without case).
    virtual HRESULT get_Item(const Variant& index, Variant* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    virtual HRESULT Add(const Bstr& name, IDispatch** pVal) = 0;
    virtual HRESULT Remove(const Variant& index) = 0;
    virtual HRESULT get_Name(Bstr* pVal) = 0;

protected:
    ~IZVCollection() = default;
};

// A read-only list: database definitions, templates, site languages (strings).
struct IZVList : IDispatch {
    ZV_IID("{40264423-0347-4C3F-8D60-D2B096BB9DB6}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Item(const Variant& index, Variant* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;

protected:
    ~IZVList() = default;
};

struct IZVPages : IDispatch {
    ZV_IID("{8556B975-D6F6-4B56-AFEF-16EF14DE4D93}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Item(const Variant& index, IZVPage** pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    virtual HRESULT get_ActivePage(IZVPage** pVal) = 0;
    virtual HRESULT Open(const Bstr& path, IZVPage** pVal) = 0;
    // Null with S_FALSE when no page file has that path.
    virtual HRESULT ItemByPath(const Bstr& path, IZVPage** pVal) = 0;
    virtual HRESULT Close(IZVPage* page) = 0;
    // Forgets a page whose files the host has removed.
    virtual HRESULT Remove(IZVPage* page) = 0;

protected:
    ~IZVPages() = default;
};

struct IZVEvents : IDispatch {
    ZV_IID("{3C7CBA74-4F6B-434E-B111-892B659D39D9}");
    ZV_BASE(IDispatch);
    // index: an event name, or a number from 1. Null with S_FALSE when absent.
    virtual HRESULT get_Item(const Variant& index, IZVEvent** pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    // side: "Server" or "Client"; must match the collection's side.
    virtual HRESULT Add(const Bstr& name, const Bstr& side, IZVEvent** pVal) = 0;
    virtual HRESULT Remove(const Bstr& name) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;

protected:
    ~IZVEvents() = default;
};

struct IZVActions : IDispatch {
    ZV_IID("{78C68599-7E08-4A07-BFB9-207A8E8167BB}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Item(LONG index, IZVAction** pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT Add(const Bstr& name, const Bstr& category, IZVAction** pVal) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Swap(LONG first, LONG second) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;

protected:
    ~IZVActions() = default;
};

// The code of a page or of the common files. The object also answers
// IZVCollection: its items are the code files (IZVContextObject).
struct IZVDocument : IDispatch {
    ZV_IID("{7CF71ECA-272D-4670-B7E1-DDA2C168DC9B}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Item(const Variant& index, Variant* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    // file: a code file name, empty for the main one; fires _IDocumentEvents::GotoBlock.
    virtual HRESULT GotoAction(const Bstr& file, const Bstr& id) = 0;
    virtual HRESULT get_Path(Bstr* pVal) = 0;

protected:
    ~IZVDocument() = default;
};

struct IZVObjectRef : IDispatch {
    ZV_IID("{BF6A7CD0-A11A-4118-A14C-B02F991F1A72}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Object(IDispatch** pVal) = 0;

protected:
    ~IZVObjectRef() = default;
};

struct IZVTemplate : IDispatch {
    ZV_IID("{BC5B4208-BD30-47AE-9742-9236240C6293}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Index(LONG* pVal) = 0;  // 0, 1, 2 ... in list order
    virtual HRESULT get_IconFile(Bstr* pVal) = 0;
    virtual HRESULT get_Path(Bstr* pVal) = 0;
    virtual HRESULT get_Kind(LONG* pVal) = 0;
    virtual HRESULT get_Description(Bstr* pVal) = 0;

protected:
    ~IZVTemplate() = default;
};

// The recent projects, newest first, kept where the shell and the project dialogs keep them.
struct IZVProjectList : IDispatch {
    ZV_IID("{5A78119F-210D-49A9-AE9E-4D06C890A0DE}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Item(LONG index, Bstr* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT Add(const Bstr& path) = 0;
    virtual HRESULT Remove(const Bstr& path) = 0;

protected:
    ~IZVProjectList() = default;
};

// The pane objects: each method makes the object fire the matching event.
struct IZVStatusBar : IDispatch {
    ZV_IID("{75C2D52B-1122-4AB4-AE4E-CF03C75BC306}");
    ZV_BASE(IDispatch);
    virtual HRESULT SetData(LONG pane, const Variant& data) = 0;
    virtual HRESULT GetData(LONG pane, Variant* pVal) = 0;

protected:
    ~IZVStatusBar() = default;
};

struct IZVMessagesWindow : IDispatch {
    ZV_IID("{A2C2E722-5078-4EAC-9624-A85676CD693E}");
    ZV_BASE(IDispatch);
    virtual HRESULT AddMessage(LONG kind, const Bstr& text) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Show(LONG show) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Message(LONG index, Bstr* pVal) = 0;  // from 1
    virtual HRESULT get_MessageKind(LONG index, LONG* pVal) = 0;

protected:
    ~IZVMessagesWindow() = default;
};

struct IZVPropertiesWindow : IDispatch {
    ZV_IID("{7AA88331-796B-422D-812D-2032DE39A88B}");
    ZV_BASE(IDispatch);
    // kind 1 (Data: an engine object) or 2 (Format: a tag helper); any non-zero switchTab is true.
    virtual HRESULT ShowProperties(LONG kind, const Variant& object, LONG switchTab) = 0;
    virtual HRESULT Show(LONG show) = 0;
    virtual HRESULT SetActiveTab(LONG tab) = 0;
    // The tab a sink reports (0 when none answers).
    virtual HRESULT GetActiveTab(LONG* pTab) = 0;

protected:
    ~IZVPropertiesWindow() = default;
};

struct IZVToolBoxData : IDispatch {
    ZV_IID("{47723ED5-51B1-4E12-B63B-548F1D33F4D3}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_SheetCount(LONG* pVal) = 0;
    virtual HRESULT get_SheetName(LONG sheet, Bstr* pVal) = 0;  // sheet from 0
    virtual HRESULT get_ItemCount(LONG sheet, LONG* pVal) = 0;
    // Item from 0. The script is an absolute path; the icon a handle that
    // IZVApplication::IconFile turns into a picture file (0: none).
    virtual HRESULT GetItem(LONG sheet, LONG index, Bstr* caption, Bstr* tooltip, Bstr* script, LONG* icon) = 0;
    virtual HRESULT Reload() = 0;

protected:
    ~IZVToolBoxData() = default;
};

struct IZVApplication : IDispatch {
    ZV_IID("{3786B62A-B598-4352-930C-3296F43A130B}");
    ZV_BASE(IDispatch);
    // The one project object of the application; IZVProject::State tells whether a project is open.
    virtual HRESULT get_Project(IZVProject** pVal) = 0;
    virtual HRESULT get_ToolBoxData(IZVToolBoxData** pVal) = 0;
    virtual HRESULT get_StatusBar(IZVStatusBar** pVal) = 0;
    virtual HRESULT get_MessagesWindow(IZVMessagesWindow** pVal) = 0;
    virtual HRESULT get_PropertiesWindow(IZVPropertiesWindow** pVal) = 0;
    virtual HRESULT get_Options(IDispatch** pVal) = 0;       // answers IOptionsData
    virtual HRESULT get_Translations(IDispatch** pVal) = 0;  // answers IZVTranslations
    virtual HRESULT Initialize(LONG window, LONG flags) = 0;
    virtual HRESULT get_StatusText(Bstr* pVal) = 0;
    virtual HRESULT put_StatusText(const Bstr& newVal) = 0;
    // The text of the last failed call; empty after any call that succeeded.
    virtual HRESULT get_LastError(Bstr* pVal) = 0;
    virtual HRESULT Quit() = 0;
    virtual HRESULT OpenProjectFile(const Bstr& path) = 0;
    // Offers a project to open (atStart 1 at start-up); S_FALSE when cancelled.
    virtual HRESULT OpenProject(LONG atStart) = 0;
    virtual HRESULT NewProject() = 0;
    // Creates folder/name/name.zvs from a project template or example folder
    // (empty: the first project template) and opens it.
    virtual HRESULT CreateProject(const Bstr& name, const Bstr& folder, const Bstr& language,
                                  const Bstr& templatePath) = 0;
    // A new page "NewPage<n>.zvp" in folder (empty: the project folder), opened.
    virtual HRESULT NewPage(const Bstr& folder, IZVPage** pVal) = 0;
    virtual HRESULT OpenPage() = 0;
    // ask 0: asks whether to save (S_FALSE when cancelled); otherwise saves without asking.
    virtual HRESULT SaveAll(LONG ask) = 0;
    virtual HRESULT SavePageAs() = 0;
    virtual HRESULT RenameProject() = 0;
    virtual HRESULT PublishProject(Bstr* address) = 0;
    virtual HRESULT PublishPage(IZVPage* page, LONG flags, Bstr* address) = 0;
    virtual HRESULT PublishCommonFiles(Bstr* address) = 0;
    virtual HRESULT GenerateProject() = 0;
    virtual HRESULT ShowAbout(LONG window) = 0;
    virtual HRESULT ShowError(LONG window, IDispatch* object) = 0;
    virtual HRESULT ShowPage(IZVPage* page, LONG mode) = 0;
    // S_OK: the page may close; S_FALSE: the user keeps it.
    virtual HRESULT QueryClosePage(IZVPage* page, LONG flags) = 0;
    virtual HRESULT CreateFolder(const Bstr& parent, const Bstr& name, Bstr* newPath) = 0;
    virtual HRESULT RenameFolder(const Bstr& oldPath, const Bstr& newPath) = 0;
    virtual HRESULT DeleteFolder(const Bstr& path) = 0;
    virtual HRESULT EditComponent(IZVComponent* component) = 0;
    virtual HRESULT Templates(LONG kind, IZVList** pVal) = 0;
    virtual HRESULT get_Databases(IZVList** pVal) = 0;
    virtual HRESULT get_ProjectList(IZVProjectList** pVal) = 0;
    virtual HRESULT SetHostMode(LONG mode) = 0;
    virtual HRESULT SetHostWindow(LONG window) = 0;
    virtual HRESULT get_IconFile(LONG icon, Bstr* pVal) = 0;
    virtual HRESULT get_Version(Bstr* pVal) = 0;
    virtual HRESULT get_HostMode(LONG* pVal) = 0;
    virtual HRESULT ObjectRef(IDispatch* object, IZVObjectRef** pVal) = 0;

protected:
    ~IZVApplication() = default;
};
