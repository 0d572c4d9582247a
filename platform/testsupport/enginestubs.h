#pragma once
// Written by platform/testsupport/enginekit.py from the common/ headers
// zvominterfaces.h, zvoptions.h, zvlang.h: run it again when an interface
// there changes, rather than editing this file.

#include "platform/testsupport/enginekit.h"

namespace zv::test {

// Every layer repeats using Top::Top, so a constructor of whatever lies beneath stays reachable
// through any depth of stacking. A fake that overrides one member here replaces only that
// override; the rest of this layer and the layers below still answer E_NOTIMPL.
template <class Top> class StubLayer<IZVObject, Top> : public Top {
public:
    using Top::Top;
    // clearOut sees IZVProject** as a pointer whose pointee, an interface pointer, is
    // default-constructible, so *pVal becomes nullptr before E_NOTIMPL returns; when pVal itself
    // is null, nothing is written.
    HRESULT get_Project(IZVProject** pVal) override { return notImplemented(pVal); }
    // name arrives as const Bstr&, so clearOut's pointer test rejects it and it is never written;
    // only *pVal is reset to Bstr{}.
    HRESULT get_Attribute(const Bstr& name, Bstr* pVal) override { return notImplemented(name, pVal); }
    // Both arguments are const references, so the fold inside notImplemented writes nothing and
    // the call only returns E_NOTIMPL.
    HRESULT put_Attribute(const Bstr& name, const Bstr& newVal) override { return notImplemented(name, newVal); }
    HRESULT get_TypeName(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Collection(const Bstr& name, IZVCollection** pVal) override { return notImplemented(name, pVal); }
    HRESULT get_Name(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT put_Name(const Bstr& newVal) override { return notImplemented(newVal); }
    HRESULT get_Application(IZVApplication** pVal) override { return notImplemented(pVal); }
    // *pVal is set to a null IDispatch* before the failure code returns, so the caller's variable
    // holds no leftover value.
    HRESULT get_Schema(IDispatch** pVal) override { return notImplemented(pVal); }
    HRESULT get_Parent(IDispatch** pVal) override { return notImplemented(pVal); }
    // With no arguments the fold over clearOut expands to nothing, so the result is E_NOTIMPL with
    // no other effect.
    HRESULT Delete() override { return notImplemented(); }
    HRESULT get_XMLNode(IDispatch** pVal) override { return notImplemented(pVal); }
    HRESULT get_ID(Bstr* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVComponent, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Components(IZVCollection** pVal) override { return notImplemented(pVal); }
    HRESULT get_ServerEvents(IZVEvents** pVal) override { return notImplemented(pVal); }
    HRESULT get_ClientEvents(IZVEvents** pVal) override { return notImplemented(pVal); }
    HRESULT ChangeType(const Bstr& typeName) override { return notImplemented(typeName); }
    HRESULT Copy() override { return notImplemented(); }
    HRESULT get_PasteHTML(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT Paste() override { return notImplemented(); }
    // typeName and name are inputs and are left alone; only the IZVComponent* that pVal addresses
    // is nulled.
    HRESULT AddComponent(const Bstr& typeName, const Bstr& name, IZVComponent** pVal) override
    {
        return notImplemented(typeName, name, pVal);
    }
    HRESULT get_Page(IZVPage** pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVPage, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Path(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT put_Path(const Bstr& newVal) override { return notImplemented(newVal); }
    // LONG* is an out pointer to a plain integer, so *pVal becomes LONG{}, which is 0.
    HRESULT get_Mode(LONG* pVal) override { return notImplemented(pVal); }
    // newVal is passed by value and is not a pointer, so clearOut skips it.
    HRESULT put_Mode(LONG newVal) override { return notImplemented(newVal); }
    // *pVal becomes VARIANT_BOOL{}, which is 0, the COM false value.
    HRESULT get_IsNew(VARIANT_BOOL* pVal) override { return notImplemented(pVal); }
    HRESULT generate() override { return notImplemented(); }
    HRESULT Rename(const Bstr& newPath) override { return notImplemented(newPath); }
    HRESULT Move(const Bstr& folder) override { return notImplemented(folder); }
    HRESULT get_Document(IZVDocument** pVal) override { return notImplemented(pVal); }
    HRESULT ShowClientAction(const Bstr& id) override { return notImplemented(id); }
    HRESULT Sync() override { return notImplemented(); }
    HRESULT Update(LONG what) override { return notImplemented(what); }
    // kind is a by-value LONG input and is not touched; the Bstr that pVal addresses is emptied.
    HRESULT get_Content(LONG kind, Bstr* pVal) override { return notImplemented(kind, pVal); }
    HRESULT put_Content(LONG kind, const Bstr& newVal) override { return notImplemented(kind, newVal); }
    HRESULT get_Extension(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT put_Extension(const Bstr& newVal) override { return notImplemented(newVal); }
    HRESULT Find(const Bstr& text, LONG position, IZVComponent** pVal) override
    {
        // position is an input LONG, so pVal is the only argument written.
        return notImplemented(text, position, pVal);
    }
    HRESULT get_Modified(VARIANT_BOOL* pVal) override { return notImplemented(pVal); }
    HRESULT Save() override { return notImplemented(); }
    HRESULT InsertHTML(const Bstr& html) override { return notImplemented(html); }
    HRESULT InsertComponent(const Bstr& typeName, const Bstr& name, const Bstr& markup, IZVComponent** pVal) override
    {
        // The three Bstr inputs are const references; only the component out pointer is cleared.
        return notImplemented(typeName, name, markup, pVal);
    }
    HRESULT get_Selection(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT put_Selection(LONG newVal) override { return notImplemented(newVal); }
    HRESULT get_SelectedComponent(IZVComponent** pVal) override { return notImplemented(pVal); }
    HRESULT ComponentByName(const Bstr& name, IZVComponent** pVal) override { return notImplemented(name, pVal); }
    HRESULT get_CodeFile(Bstr* pVal) override { return notImplemented(pVal); }
};

// The ComObject example in enginekit.h derives from Stub<IZVProject> and overrides get_State,
// which replaces the override in this layer while every other member here still fails.
template <class Top> class StubLayer<IZVProject, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Pages(IZVPages** pVal) override { return notImplemented(pVal); }
    HRESULT Close() override { return notImplemented(); }
    HRESULT get_State(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT get_ActivePage(IZVPage** pVal) override { return notImplemented(pVal); }
    HRESULT get_Path(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Connections(IDispatch** pVal) override { return notImplemented(pVal); }
    // object is a pointer, but its pointee IDispatch is an abstract interface and so is not
    // default-constructible; clearOut therefore leaves the passed object alone and only zeroes
    // *pIcon.
    HRESULT GetObjectIcon(IDispatch* object, LONG* pIcon) override { return notImplemented(object, pIcon); }
    HRESULT GetComponentSchema(const Bstr& typeName, IDispatch** pVal) override
    {
        return notImplemented(typeName, pVal);
    }
    HRESULT GetComponentIcon(const Bstr& typeName, LONG* pIcon) override { return notImplemented(typeName, pIcon); }
    HRESULT GetActionSchema(const Bstr& name, const Bstr& category, const Bstr& type, IDispatch** pVal) override
    {
        // name, category and type are inputs; the schema out pointer is nulled.
        return notImplemented(name, category, type, pVal);
    }
    HRESULT get_Language(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT put_Language(const Bstr& newVal) override { return notImplemented(newVal); }
    HRESULT get_SiteLanguages(IZVList** pVal) override { return notImplemented(pVal); }
    HRESULT get_CodeLanguage(IZVCodeLanguage** pVal) override { return notImplemented(pVal); }
    HRESULT OpenCommonFiles() override { return notImplemented(); }
    HRESULT CloseCommonFiles() override { return notImplemented(); }
    HRESULT get_CommonFilesOpen(VARIANT_BOOL* pVal) override { return notImplemented(pVal); }
    HRESULT get_CommonFilesDocument(IZVDocument** pVal) override { return notImplemented(pVal); }
    HRESULT generate() override { return notImplemented(); }
    HRESULT Update(LONG what) override { return notImplemented(what); }
    HRESULT Save() override { return notImplemented(); }
    HRESULT get_Folder(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Modified(VARIANT_BOOL* pVal) override { return notImplemented(pVal); }
    HRESULT AddSiteLanguage(const Bstr& name) override { return notImplemented(name); }
    HRESULT RemoveSiteLanguage(const Bstr& name) override { return notImplemented(name); }
    HRESULT get_PublishFolder(Bstr* pVal) override { return notImplemented(pVal); }
};

// A layer may hold a single member; Chain still adds one layer for it whatever the interface
// derives from.
template <class Top> class StubLayer<IZVEvent, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Actions(IZVActions** pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVAction, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Caption(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Category(Bstr* pVal) override { return notImplemented(pVal); }
    // IDispatch** points at an IDispatch*, which is default-constructible, so the definition out
    // value becomes nullptr.
    HRESULT get_Definition(IDispatch** pVal) override { return notImplemented(pVal); }
    HRESULT CopyTo(IZVEvent* target) override { return notImplemented(target); }
};

template <class Top> class StubLayer<IZVContextObject, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Text(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Path(Bstr* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVCodeLanguage, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Comment(Bstr* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVDatabase, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Caption(Bstr* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVCollection, Top> : public Top {
public:
    using Top::Top;
    // index is a const Variant& input and is left alone; *pVal is reset to Variant{} provided
    // Variant is default-constructible and copy-assignable, which clearOut checks at compile time.
    HRESULT get_Item(const Variant& index, Variant* pVal) override { return notImplemented(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    // IUnknown** points at a raw interface pointer, so the enumerator out value becomes nullptr
    // and a caller never receives an enumerator from the stub.
    HRESULT get__NewEnum(IUnknown** pVal) override { return notImplemented(pVal); }
    HRESULT Add(const Bstr& name, IDispatch** pVal) override { return notImplemented(name, pVal); }
    // Remove takes only an input Variant, so nothing is written and E_NOTIMPL comes back.
    HRESULT Remove(const Variant& index) override { return notImplemented(index); }
    HRESULT get_Name(Bstr* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVList, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, Variant* pVal) override { return notImplemented(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVPages, Top> : public Top {
public:
    using Top::Top;
    // The page out pointer is nulled; index is a const Variant& input.
    HRESULT get_Item(const Variant& index, IZVPage** pVal) override { return notImplemented(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return notImplemented(pVal); }
    HRESULT get_ActivePage(IZVPage** pVal) override { return notImplemented(pVal); }
    HRESULT Open(const Bstr& path, IZVPage** pVal) override { return notImplemented(path, pVal); }
    HRESULT ItemByPath(const Bstr& path, IZVPage** pVal) override { return notImplemented(path, pVal); }
    // page is an input, so Close reports E_NOTIMPL without writing through it.
    HRESULT Close(IZVPage* page) override { return notImplemented(page); }
    HRESULT Remove(IZVPage* page) override { return notImplemented(page); }
};

template <class Top> class StubLayer<IZVEvents, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, IZVEvent** pVal) override { return notImplemented(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT Add(const Bstr& name, const Bstr& side, IZVEvent** pVal) override
    {
        return notImplemented(name, side, pVal);
    }
    HRESULT Remove(const Bstr& name) override { return notImplemented(name); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVActions, Top> : public Top {
public:
    using Top::Top;
    // Here the index is a by-value LONG rather than a Variant, but it is an input either way and
    // stays untouched.
    HRESULT get_Item(LONG index, IZVAction** pVal) override { return notImplemented(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT Add(const Bstr& name, const Bstr& category, IZVAction** pVal) override
    {
        return notImplemented(name, category, pVal);
    }
    HRESULT Remove(LONG index) override { return notImplemented(index); }
    // Both positions are by-value LONGs, so Swap writes nothing and only returns E_NOTIMPL.
    HRESULT Swap(LONG first, LONG second) override { return notImplemented(first, second); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVDocument, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, Variant* pVal) override { return notImplemented(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return notImplemented(pVal); }
    HRESULT GotoAction(const Bstr& file, const Bstr& id) override { return notImplemented(file, id); }
    HRESULT get_Path(Bstr* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVObjectRef, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Object(IDispatch** pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVTemplate, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Name(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Index(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT get_IconFile(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Path(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_Kind(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT get_Description(Bstr* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVProjectList, Top> : public Top {
public:
    using Top::Top;
    // The LONG index is not a pointer and is ignored by clearOut; the returned path Bstr is
    // emptied.
    HRESULT get_Item(LONG index, Bstr* pVal) override { return notImplemented(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT Add(const Bstr& path) override { return notImplemented(path); }
    HRESULT Remove(const Bstr& path) override { return notImplemented(path); }
};

template <class Top> class StubLayer<IZVStatusBar, Top> : public Top {
public:
    using Top::Top;
    HRESULT SetData(LONG pane, const Variant& data) override { return notImplemented(pane, data); }
    // pane is an input; *pVal is reset to a default Variant under the same compile-time conditions
    // as other Variant outs.
    HRESULT GetData(LONG pane, Variant* pVal) override { return notImplemented(pane, pVal); }
};

template <class Top> class StubLayer<IZVMessagesWindow, Top> : public Top {
public:
    using Top::Top;
    HRESULT AddMessage(LONG kind, const Bstr& text) override { return notImplemented(kind, text); }
    HRESULT Clear() override { return notImplemented(); }
    HRESULT Show(LONG show) override { return notImplemented(show); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
    // index is an input and the message text out value becomes an empty Bstr.
    HRESULT get_Message(LONG index, Bstr* pVal) override { return notImplemented(index, pVal); }
    // Both the index input and the kind out are LONG, but only the pointer is cleared: *pVal
    // becomes 0.
    HRESULT get_MessageKind(LONG index, LONG* pVal) override { return notImplemented(index, pVal); }
};

template <class Top> class StubLayer<IZVPropertiesWindow, Top> : public Top {
public:
    using Top::Top;
    HRESULT ShowProperties(LONG kind, const Variant& object, LONG switchTab) override
    {
        // object is a const Variant& and switchTab a by-value LONG, so every argument is an input
        // and nothing is written.
        return notImplemented(kind, object, switchTab);
    }
    HRESULT Show(LONG show) override { return notImplemented(show); }
    HRESULT SetActiveTab(LONG tab) override { return notImplemented(tab); }
    // *pTab becomes 0 before E_NOTIMPL returns.
    HRESULT GetActiveTab(LONG* pTab) override { return notImplemented(pTab); }
};

template <class Top> class StubLayer<IZVToolBoxData, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_SheetCount(LONG* pVal) override { return notImplemented(pVal); }
    HRESULT get_SheetName(LONG sheet, Bstr* pVal) override { return notImplemented(sheet, pVal); }
    HRESULT get_ItemCount(LONG sheet, LONG* pVal) override { return notImplemented(sheet, pVal); }
    // Four out pointers share the call: caption, tooltip and script become empty Bstr values and
    // icon becomes 0. Each one is null-checked on its own, so a caller may pass null for any of
    // them.
    HRESULT GetItem(LONG sheet, LONG index, Bstr* caption, Bstr* tooltip, Bstr* script, LONG* icon) override
    {
        return notImplemented(sheet, index, caption, tooltip, script, icon);
    }
    HRESULT Reload() override { return notImplemented(); }
};

// The widest layer; its get_Options and get_Translations hand out plain IDispatch**, which are
// nulled like any other interface out value.
template <class Top> class StubLayer<IZVApplication, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Project(IZVProject** pVal) override { return notImplemented(pVal); }
    HRESULT get_ToolBoxData(IZVToolBoxData** pVal) override { return notImplemented(pVal); }
    HRESULT get_StatusBar(IZVStatusBar** pVal) override { return notImplemented(pVal); }
    HRESULT get_MessagesWindow(IZVMessagesWindow** pVal) override { return notImplemented(pVal); }
    HRESULT get_PropertiesWindow(IZVPropertiesWindow** pVal) override { return notImplemented(pVal); }
    HRESULT get_Options(IDispatch** pVal) override { return notImplemented(pVal); }
    HRESULT get_Translations(IDispatch** pVal) override { return notImplemented(pVal); }
    HRESULT Initialize(LONG window, LONG flags) override { return notImplemented(window, flags); }
    HRESULT get_StatusText(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT put_StatusText(const Bstr& newVal) override { return notImplemented(newVal); }
    HRESULT get_LastError(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT Quit() override { return notImplemented(); }
    HRESULT OpenProjectFile(const Bstr& path) override { return notImplemented(path); }
    HRESULT OpenProject(LONG atStart) override { return notImplemented(atStart); }
    HRESULT NewProject() override { return notImplemented(); }
    HRESULT CreateProject(const Bstr& name, const Bstr& folder, const Bstr& language, const Bstr& templatePath) override
    {
        return notImplemented(name, folder, language, templatePath);
    }
    HRESULT NewPage(const Bstr& folder, IZVPage** pVal) override { return notImplemented(folder, pVal); }
    HRESULT OpenPage() override { return notImplemented(); }
    HRESULT SaveAll(LONG ask) override { return notImplemented(ask); }
    HRESULT SavePageAs() override { return notImplemented(); }
    HRESULT RenameProject() override { return notImplemented(); }
    // address is an out pointer, not an input, so the Bstr it addresses is emptied.
    HRESULT PublishProject(Bstr* address) override { return notImplemented(address); }
    HRESULT PublishPage(IZVPage* page, LONG flags, Bstr* address) override
    {
        // page is an interface input and flags a LONG input; only address is cleared.
        return notImplemented(page, flags, address);
    }
    HRESULT PublishCommonFiles(Bstr* address) override { return notImplemented(address); }
    HRESULT GenerateProject() override { return notImplemented(); }
    HRESULT ShowAbout(LONG window) override { return notImplemented(window); }
    // window is by value and object points at an abstract IDispatch, so neither is written.
    HRESULT ShowError(LONG window, IDispatch* object) override { return notImplemented(window, object); }
    HRESULT ShowPage(IZVPage* page, LONG mode) override { return notImplemented(page, mode); }
    HRESULT QueryClosePage(IZVPage* page, LONG flags) override { return notImplemented(page, flags); }
    HRESULT CreateFolder(const Bstr& parent, const Bstr& name, Bstr* newPath) override
    {
        // parent and name are inputs; newPath is the out value and is reset to an empty Bstr.
        return notImplemented(parent, name, newPath);
    }
    HRESULT RenameFolder(const Bstr& oldPath, const Bstr& newPath) override { return notImplemented(oldPath, newPath); }
    HRESULT DeleteFolder(const Bstr& path) override { return notImplemented(path); }
    HRESULT EditComponent(IZVComponent* component) override { return notImplemented(component); }
    HRESULT Templates(LONG kind, IZVList** pVal) override { return notImplemented(kind, pVal); }
    HRESULT get_Databases(IZVList** pVal) override { return notImplemented(pVal); }
    HRESULT get_ProjectList(IZVProjectList** pVal) override { return notImplemented(pVal); }
    HRESULT SetHostMode(LONG mode) override { return notImplemented(mode); }
    HRESULT SetHostWindow(LONG window) override { return notImplemented(window); }
    HRESULT get_IconFile(LONG icon, Bstr* pVal) override { return notImplemented(icon, pVal); }
    HRESULT get_Version(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT get_HostMode(LONG* pVal) override { return notImplemented(pVal); }
    // object is an input interface pointer; the IZVObjectRef* out value becomes nullptr.
    HRESULT ObjectRef(IDispatch* object, IZVObjectRef** pVal) override { return notImplemented(object, pVal); }
};

// Each of the four members is a stub; get_InTransaction sets its flag to 0, and the other three
// take no arguments and only return E_NOTIMPL.
template <class Top> class StubLayer<IOptionsTransaction, Top> : public Top {
public:
    using Top::Top;
    HRESULT StartTransaction() override { return notImplemented(); }
    HRESULT Commit() override { return notImplemented(); }
    HRESULT get_InTransaction(VARIANT_BOOL* pVal) override { return notImplemented(pVal); }
    HRESULT Abort() override { return notImplemented(); }
};

template <class Top> class StubLayer<IOptionsData, Top> : public Top {
public:
    using Top::Top;
    // The subfolder and name Bstrs are inputs; only the value out Bstr is emptied.
    HRESULT get_item(const Bstr& bstrSubFolder, const Bstr& bstrName, Bstr* pVal) override
    {
        return notImplemented(bstrSubFolder, bstrName, pVal);
    }
    HRESULT put_item(const Bstr& bstrSubFolder, const Bstr& bstrName, const Bstr& newVal) override
    {
        // All three arguments are inputs, so put_item writes nothing.
        return notImplemented(bstrSubFolder, bstrName, newVal);
    }
    HRESULT restore_defaults() override { return notImplemented(); }
    HRESULT set_as_defaults() override { return notImplemented(); }
};

template <class Top> class StubLayer<ILanguages, Top> : public Top {
public:
    using Top::Top;
    HRESULT get__NewEnum(IUnknown** pVal) override { return notImplemented(pVal); }
    // Index is a by-value LONG input; *pVal becomes an empty Bstr.
    HRESULT get_Item(LONG Index, Bstr* pVal) override { return notImplemented(Index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return notImplemented(pVal); }
};

template <class Top> class StubLayer<IZVTranslations, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_resourceString(const Bstr& sKey, Bstr* pVal) override { return notImplemented(sKey, pVal); }
    // arArguments is a const Variant& and stays untouched, along with sKey; only pVal is cleared.
    HRESULT get_resourceStringParam(const Bstr& sKey, const Variant& arArguments, Bstr* pVal) override
    {
        return notImplemented(sKey, arArguments, pVal);
    }
    HRESULT get_language(Bstr* pVal) override { return notImplemented(pVal); }
    HRESULT put_language(const Bstr& newVal) override { return notImplemented(newVal); }
    // The ILanguages* out value becomes nullptr.
    HRESULT get_languages(ILanguages** pVal) override { return notImplemented(pVal); }
    HRESULT cleanUp() override { return notImplemented(); }
    HRESULT get_returnEmpty(VARIANT_BOOL* pVal) override { return notImplemented(pVal); }
    HRESULT put_returnEmpty(VARIANT_BOOL newVal) override { return notImplemented(newVal); }
    // pOptions points at an abstract IDispatch, so clearOut leaves it alone and the call only
    // reports E_NOTIMPL.
    HRESULT Initialize(IDispatch* pOptions) override { return notImplemented(pOptions); }
};

// Probe wraps each Stub in ComObject the way a test fake would, and Probe overrides nothing
// itself. If an interface gains a pure member that none of the layers above overrides, Probe stays
// abstract for that Stub and for every Stub whose chain passes through that interface, and the
// build stops here.
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVObject>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVComponent>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVPage>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVProject>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVEvent>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVAction>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVContextObject>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVCodeLanguage>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVDatabase>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVCollection>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVList>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVPages>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVEvents>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVActions>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVDocument>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVObjectRef>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVTemplate>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVProjectList>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVStatusBar>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVMessagesWindow>>>, "run platform/testsupport/enginekit.py");
// The assertion is wrapped across two lines only for width; it checks the same thing as the lines
// around it.
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVPropertiesWindow>>>,
              "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVToolBoxData>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVApplication>>>, "run platform/testsupport/enginekit.py");
// The options interfaces are checked by the same assertion as the engine ones.
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IOptionsTransaction>>>,
              "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IOptionsData>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<ILanguages>>>, "run platform/testsupport/enginekit.py");
// The translations check covers IZVTranslations' own chain; ILanguages, which get_languages
// returns, has its own assertion above.
static_assert(!std::is_abstract_v<kit_detail::Probe<Stub<IZVTranslations>>>, "run platform/testsupport/enginekit.py");

}  // namespace zv::test
