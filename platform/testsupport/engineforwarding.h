/*
 * Pass-through layers for the engine's interfaces. Each ForwardLayer<I, Top> specialization
 * derives from Top, keeps Top's constructors, and overrides every method of I. Each override calls
 * the same method on this->inner() with the same arguments and returns its HRESULT unchanged. A
 * test type built on these layers can override only the calls it wants to change or watch, and
 * every other call still reaches the inner object. The static_asserts at the end stop the build
 * when some Forward<I> is still abstract, so a method without a forwarding line is caught at
 * compile time rather than at a call.
 */
#pragma once
// Written by platform/testsupport/enginekit.py from the common/ headers
// zvominterfaces.h, zvoptions.h, zvlang.h: run it again when an interface
// there changes, rather than editing this file.

#include "platform/testsupport/enginekit.h"

namespace zv::test {

template <class Top> class ForwardLayer<IZVObject, Top> : public Top {
public:
    using Top::Top;
    // this-> is required on every call because inner() belongs to the dependent base Top, and
    // unqualified names are not looked up in a dependent base inside a template. Interface
    // pointers that come out of a forwarded call, like the project here, are the inner object's
    // own and are not wrapped. Calls made on them therefore bypass these layers.
    HRESULT get_Project(IZVProject** pVal) override { return this->inner()->get_Project(pVal); }
    HRESULT get_Attribute(const Bstr& name, Bstr* pVal) override { return this->inner()->get_Attribute(name, pVal); }
    // Both directions of Attribute go to the inner object, and this layer keeps no copy of any
    // value. A put made here is seen by any later get, whether that get comes through the layer or
    // straight to the inner object.
    HRESULT put_Attribute(const Bstr& name, const Bstr& newVal) override
    {
        return this->inner()->put_Attribute(name, newVal);
    }
    HRESULT get_TypeName(Bstr* pVal) override { return this->inner()->get_TypeName(pVal); }
    HRESULT get_Collection(const Bstr& name, IZVCollection** pVal) override
    {
        return this->inner()->get_Collection(name, pVal);
    }
    HRESULT get_Name(Bstr* pVal) override { return this->inner()->get_Name(pVal); }
    HRESULT put_Name(const Bstr& newVal) override { return this->inner()->put_Name(newVal); }
    HRESULT get_Application(IZVApplication** pVal) override { return this->inner()->get_Application(pVal); }
    HRESULT get_Schema(IDispatch** pVal) override { return this->inner()->get_Schema(pVal); }
    HRESULT get_Parent(IDispatch** pVal) override { return this->inner()->get_Parent(pVal); }
    // Delete is forwarded like any other call. The layer neither drops its inner object nor
    // changes any state of its own, so later calls still reach whatever inner() answers.
    HRESULT Delete() override { return this->inner()->Delete(); }
    HRESULT get_XMLNode(IDispatch** pVal) override { return this->inner()->get_XMLNode(pVal); }
    HRESULT get_ID(Bstr* pVal) override { return this->inner()->get_ID(pVal); }
};

// Only IZVComponent's own methods are overridden here. The static check on IZVComponent below
// confirms that every pure method of the final class has a body.
template <class Top> class ForwardLayer<IZVComponent, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Components(IZVCollection** pVal) override { return this->inner()->get_Components(pVal); }
    HRESULT get_ServerEvents(IZVEvents** pVal) override { return this->inner()->get_ServerEvents(pVal); }
    HRESULT get_ClientEvents(IZVEvents** pVal) override { return this->inner()->get_ClientEvents(pVal); }
    HRESULT ChangeType(const Bstr& typeName) override { return this->inner()->ChangeType(typeName); }
    HRESULT Copy() override { return this->inner()->Copy(); }
    HRESULT get_PasteHTML(Bstr* pVal) override { return this->inner()->get_PasteHTML(pVal); }
    HRESULT Paste() override { return this->inner()->Paste(); }
    // pVal is handed straight on, so the new component the caller receives is the inner object's
    // and is not wrapped. A test that needs the child's calls forwarded too must override
    // AddComponent and wrap the result itself.
    HRESULT AddComponent(const Bstr& typeName, const Bstr& name, IZVComponent** pVal) override
    {
        return this->inner()->AddComponent(typeName, name, pVal);
    }
    HRESULT get_Page(IZVPage** pVal) override { return this->inner()->get_Page(pVal); }
};

// Mode, Selection and Content take LONG selectors that pass through untouched. No value is checked
// or mapped here, so an unknown value succeeds or fails exactly as the inner page decides.
template <class Top> class ForwardLayer<IZVPage, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Path(Bstr* pVal) override { return this->inner()->get_Path(pVal); }
    HRESULT put_Path(const Bstr& newVal) override { return this->inner()->put_Path(newVal); }
    HRESULT get_Mode(LONG* pVal) override { return this->inner()->get_Mode(pVal); }
    HRESULT put_Mode(LONG newVal) override { return this->inner()->put_Mode(newVal); }
    HRESULT get_IsNew(VARIANT_BOOL* pVal) override { return this->inner()->get_IsNew(pVal); }
    // generate is lower case, as in the interface. An override has to match the name and signature
    // exactly: otherwise it declares a new method, the interface's method stays abstract, and the
    // checks at the end fail.
    HRESULT generate() override { return this->inner()->generate(); }
    HRESULT Rename(const Bstr& newPath) override { return this->inner()->Rename(newPath); }
    HRESULT Move(const Bstr& folder) override { return this->inner()->Move(folder); }
    HRESULT get_Document(IZVDocument** pVal) override { return this->inner()->get_Document(pVal); }
    HRESULT ShowClientAction(const Bstr& id) override { return this->inner()->ShowClientAction(id); }
    HRESULT Sync() override { return this->inner()->Sync(); }
    HRESULT Update(LONG what) override { return this->inner()->Update(what); }
    HRESULT get_Content(LONG kind, Bstr* pVal) override { return this->inner()->get_Content(kind, pVal); }
    HRESULT put_Content(LONG kind, const Bstr& newVal) override { return this->inner()->put_Content(kind, newVal); }
    HRESULT get_Extension(Bstr* pVal) override { return this->inner()->get_Extension(pVal); }
    HRESULT put_Extension(const Bstr& newVal) override { return this->inner()->put_Extension(newVal); }
    // The search text and start position are passed unchanged. The component found comes back
    // unwrapped, like every other interface pointer these layers return.
    HRESULT Find(const Bstr& text, LONG position, IZVComponent** pVal) override
    {
        return this->inner()->Find(text, position, pVal);
    }
    HRESULT get_Modified(VARIANT_BOOL* pVal) override { return this->inner()->get_Modified(pVal); }
    HRESULT Save() override { return this->inner()->Save(); }
    HRESULT InsertHTML(const Bstr& html) override { return this->inner()->InsertHTML(html); }
    // All four arguments go to the inner page in the interface's order, and the out pointer is the
    // caller's own.
    HRESULT InsertComponent(const Bstr& typeName, const Bstr& name, const Bstr& markup, IZVComponent** pVal) override
    {
        return this->inner()->InsertComponent(typeName, name, markup, pVal);
    }
    HRESULT get_Selection(LONG* pVal) override { return this->inner()->get_Selection(pVal); }
    HRESULT put_Selection(LONG newVal) override { return this->inner()->put_Selection(newVal); }
    HRESULT get_SelectedComponent(IZVComponent** pVal) override { return this->inner()->get_SelectedComponent(pVal); }
    HRESULT ComponentByName(const Bstr& name, IZVComponent** pVal) override
    {
        return this->inner()->ComponentByName(name, pVal);
    }
    HRESULT get_CodeFile(Bstr* pVal) override { return this->inner()->get_CodeFile(pVal); }
};

// This interface has its own get_Path, Save, Update, generate and get_Modified, with the same
// signatures as IZVPage's. Each layer overrides only the methods of the interface it is named for.
template <class Top> class ForwardLayer<IZVProject, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Pages(IZVPages** pVal) override { return this->inner()->get_Pages(pVal); }
    HRESULT Close() override { return this->inner()->Close(); }
    HRESULT get_State(LONG* pVal) override { return this->inner()->get_State(pVal); }
    HRESULT get_ActivePage(IZVPage** pVal) override { return this->inner()->get_ActivePage(pVal); }
    HRESULT get_Path(Bstr* pVal) override { return this->inner()->get_Path(pVal); }
    HRESULT get_Connections(IDispatch** pVal) override { return this->inner()->get_Connections(pVal); }
    // object is passed as the caller gave it. If it is itself a forwarding wrapper, the inner
    // project receives the wrapper and not that wrapper's inner object.
    HRESULT GetObjectIcon(IDispatch* object, LONG* pIcon) override
    {
        return this->inner()->GetObjectIcon(object, pIcon);
    }
    HRESULT GetComponentSchema(const Bstr& typeName, IDispatch** pVal) override
    {
        return this->inner()->GetComponentSchema(typeName, pVal);
    }
    HRESULT GetComponentIcon(const Bstr& typeName, LONG* pIcon) override
    {
        return this->inner()->GetComponentIcon(typeName, pIcon);
    }
    // The three strings keep their order name, category, type. Because nothing is reordered, a
    // mix-up among them can only come from the caller or the inner project.
    HRESULT GetActionSchema(const Bstr& name, const Bstr& category, const Bstr& type, IDispatch** pVal) override
    {
        return this->inner()->GetActionSchema(name, category, type, pVal);
    }
    HRESULT get_Language(Bstr* pVal) override { return this->inner()->get_Language(pVal); }
    HRESULT put_Language(const Bstr& newVal) override { return this->inner()->put_Language(newVal); }
    HRESULT get_SiteLanguages(IZVList** pVal) override { return this->inner()->get_SiteLanguages(pVal); }
    HRESULT get_CodeLanguage(IZVCodeLanguage** pVal) override { return this->inner()->get_CodeLanguage(pVal); }
    // This layer keeps no flag of its own for the common files. get_CommonFilesOpen therefore
    // reports the inner project's state, whichever path made the open or close call.
    HRESULT OpenCommonFiles() override { return this->inner()->OpenCommonFiles(); }
    HRESULT CloseCommonFiles() override { return this->inner()->CloseCommonFiles(); }
    HRESULT get_CommonFilesOpen(VARIANT_BOOL* pVal) override { return this->inner()->get_CommonFilesOpen(pVal); }
    HRESULT get_CommonFilesDocument(IZVDocument** pVal) override
    {
        return this->inner()->get_CommonFilesDocument(pVal);
    }
    HRESULT generate() override { return this->inner()->generate(); }
    HRESULT Update(LONG what) override { return this->inner()->Update(what); }
    HRESULT Save() override { return this->inner()->Save(); }
    HRESULT get_Folder(Bstr* pVal) override { return this->inner()->get_Folder(pVal); }
    HRESULT get_Modified(VARIANT_BOOL* pVal) override { return this->inner()->get_Modified(pVal); }
    HRESULT AddSiteLanguage(const Bstr& name) override { return this->inner()->AddSiteLanguage(name); }
    HRESULT RemoveSiteLanguage(const Bstr& name) override { return this->inner()->RemoveSiteLanguage(name); }
    HRESULT get_PublishFolder(Bstr* pVal) override { return this->inner()->get_PublishFolder(pVal); }
};

// This layer adds a single override. The static check on IZVEvent below confirms that nothing pure
// is left without a body.
template <class Top> class ForwardLayer<IZVEvent, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Actions(IZVActions** pVal) override { return this->inner()->get_Actions(pVal); }
};

// CopyTo passes target exactly as the caller gave it. When the target is itself a forwarding
// object, the inner action works on that wrapper, and whatever it calls on the target goes through
// the wrapper's layers.
template <class Top> class ForwardLayer<IZVAction, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Caption(Bstr* pVal) override { return this->inner()->get_Caption(pVal); }
    HRESULT get_Category(Bstr* pVal) override { return this->inner()->get_Category(pVal); }
    HRESULT get_Definition(IDispatch** pVal) override { return this->inner()->get_Definition(pVal); }
    HRESULT CopyTo(IZVEvent* target) override { return this->inner()->CopyTo(target); }
};

template <class Top> class ForwardLayer<IZVContextObject, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Text(Bstr* pVal) override { return this->inner()->get_Text(pVal); }
    HRESULT get_Path(Bstr* pVal) override { return this->inner()->get_Path(pVal); }
};

template <class Top> class ForwardLayer<IZVCodeLanguage, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Comment(Bstr* pVal) override { return this->inner()->get_Comment(pVal); }
};

template <class Top> class ForwardLayer<IZVDatabase, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Caption(Bstr* pVal) override { return this->inner()->get_Caption(pVal); }
};

// Items come back as Variant here, while IZVPages and IZVEvents answer typed pointers and
// IZVActions and IZVProjectList index by LONG. Each layer copies its own interface's signature,
// because an override with other parameter types would not override anything.
template <class Top> class ForwardLayer<IZVCollection, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, Variant* pVal) override { return this->inner()->get_Item(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    // get__NewEnum is the accessor of the _NewEnum property in the usual COM naming. The
    // enumerator is the inner collection's own, so the items it yields are unwrapped inner
    // objects.
    HRESULT get__NewEnum(IUnknown** pVal) override { return this->inner()->get__NewEnum(pVal); }
    HRESULT Add(const Bstr& name, IDispatch** pVal) override { return this->inner()->Add(name, pVal); }
    // The index Variant reaches the inner collection unchanged. A missing or out-of-range index is
    // reported by the inner collection, not by this layer.
    HRESULT Remove(const Variant& index) override { return this->inner()->Remove(index); }
    HRESULT get_Name(Bstr* pVal) override { return this->inner()->get_Name(pVal); }
};

// The list layer forwards only reads, with the same three methods and signatures as the read side
// of IZVCollection.
template <class Top> class ForwardLayer<IZVList, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, Variant* pVal) override { return this->inner()->get_Item(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return this->inner()->get__NewEnum(pVal); }
};

// Open and ItemByPath hand back the inner collection's page. A test that needs that page's calls
// forwarded must wrap the returned pointer itself.
template <class Top> class ForwardLayer<IZVPages, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, IZVPage** pVal) override { return this->inner()->get_Item(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return this->inner()->get__NewEnum(pVal); }
    HRESULT get_ActivePage(IZVPage** pVal) override { return this->inner()->get_ActivePage(pVal); }
    HRESULT Open(const Bstr& path, IZVPage** pVal) override { return this->inner()->Open(path, pVal); }
    HRESULT ItemByPath(const Bstr& path, IZVPage** pVal) override { return this->inner()->ItemByPath(path, pVal); }
    // Close and Remove receive the page pointer exactly as given. Passing a wrapper gives the
    // inner collection the wrapper, not the page the wrapper stands on.
    HRESULT Close(IZVPage* page) override { return this->inner()->Close(page); }
    HRESULT Remove(IZVPage* page) override { return this->inner()->Remove(page); }
};

template <class Top> class ForwardLayer<IZVEvents, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, IZVEvent** pVal) override { return this->inner()->get_Item(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    // The event name and side are passed through without any check. A duplicate name gets whatever
    // answer the inner collection gives.
    HRESULT Add(const Bstr& name, const Bstr& side, IZVEvent** pVal) override
    {
        return this->inner()->Add(name, side, pVal);
    }
    HRESULT Remove(const Bstr& name) override { return this->inner()->Remove(name); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return this->inner()->get__NewEnum(pVal); }
};

template <class Top> class ForwardLayer<IZVActions, Top> : public Top {
public:
    using Top::Top;
    // Here indexes are LONG, and both Remove and Swap forward their indexes untouched. For
    // example, Swap(0, 5) on a list of three actions fails or succeeds only as the inner list
    // decides.
    HRESULT get_Item(LONG index, IZVAction** pVal) override { return this->inner()->get_Item(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    HRESULT Add(const Bstr& name, const Bstr& category, IZVAction** pVal) override
    {
        return this->inner()->Add(name, category, pVal);
    }
    HRESULT Remove(LONG index) override { return this->inner()->Remove(index); }
    HRESULT Swap(LONG first, LONG second) override { return this->inner()->Swap(first, second); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return this->inner()->get__NewEnum(pVal); }
};

// GotoAction passes file and id through unchanged. Any failure to find them comes back as the
// inner document's HRESULT.
template <class Top> class ForwardLayer<IZVDocument, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(const Variant& index, Variant* pVal) override { return this->inner()->get_Item(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    HRESULT get__NewEnum(IUnknown** pVal) override { return this->inner()->get__NewEnum(pVal); }
    HRESULT GotoAction(const Bstr& file, const Bstr& id) override { return this->inner()->GotoAction(file, id); }
    HRESULT get_Path(Bstr* pVal) override { return this->inner()->get_Path(pVal); }
};

template <class Top> class ForwardLayer<IZVObjectRef, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Object(IDispatch** pVal) override { return this->inner()->get_Object(pVal); }
};

// The template layer forwards only getters, so every value a test reads through it is the inner
// template's value.
template <class Top> class ForwardLayer<IZVTemplate, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Name(Bstr* pVal) override { return this->inner()->get_Name(pVal); }
    HRESULT get_Index(LONG* pVal) override { return this->inner()->get_Index(pVal); }
    HRESULT get_IconFile(Bstr* pVal) override { return this->inner()->get_IconFile(pVal); }
    HRESULT get_Path(Bstr* pVal) override { return this->inner()->get_Path(pVal); }
    HRESULT get_Kind(LONG* pVal) override { return this->inner()->get_Kind(pVal); }
    HRESULT get_Description(Bstr* pVal) override { return this->inner()->get_Description(pVal); }
};

// This list indexes by LONG and answers paths as Bstr. Add and Remove take the path itself, so
// matching one path against another is up to the inner list.
template <class Top> class ForwardLayer<IZVProjectList, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Item(LONG index, Bstr* pVal) override { return this->inner()->get_Item(index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    HRESULT Add(const Bstr& path) override { return this->inner()->Add(path); }
    HRESULT Remove(const Bstr& path) override { return this->inner()->Remove(path); }
};

// pane selects the slot in both directions. Data set through the layer is read back from the inner
// status bar, because no copy is kept here.
template <class Top> class ForwardLayer<IZVStatusBar, Top> : public Top {
public:
    using Top::Top;
    HRESULT SetData(LONG pane, const Variant& data) override { return this->inner()->SetData(pane, data); }
    HRESULT GetData(LONG pane, Variant* pVal) override { return this->inner()->GetData(pane, pVal); }
};

// get_Message and get_MessageKind take the same index. Both read the inner window's list, so they
// stay paired after AddMessage or Clear calls made through any path.
template <class Top> class ForwardLayer<IZVMessagesWindow, Top> : public Top {
public:
    using Top::Top;
    HRESULT AddMessage(LONG kind, const Bstr& text) override { return this->inner()->AddMessage(kind, text); }
    HRESULT Clear() override { return this->inner()->Clear(); }
    HRESULT Show(LONG show) override { return this->inner()->Show(show); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
    HRESULT get_Message(LONG index, Bstr* pVal) override { return this->inner()->get_Message(index, pVal); }
    HRESULT get_MessageKind(LONG index, LONG* pVal) override { return this->inner()->get_MessageKind(index, pVal); }
};

template <class Top> class ForwardLayer<IZVPropertiesWindow, Top> : public Top {
public:
    using Top::Top;
    // kind, object and switchTab travel unchanged. object is a Variant, so a wrapped interface
    // inside it reaches the inner window as the wrapper.
    HRESULT ShowProperties(LONG kind, const Variant& object, LONG switchTab) override
    {
        return this->inner()->ShowProperties(kind, object, switchTab);
    }
    HRESULT Show(LONG show) override { return this->inner()->Show(show); }
    HRESULT SetActiveTab(LONG tab) override { return this->inner()->SetActiveTab(tab); }
    HRESULT GetActiveTab(LONG* pTab) override { return this->inner()->GetActiveTab(pTab); }
};

template <class Top> class ForwardLayer<IZVToolBoxData, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_SheetCount(LONG* pVal) override { return this->inner()->get_SheetCount(pVal); }
    HRESULT get_SheetName(LONG sheet, Bstr* pVal) override { return this->inner()->get_SheetName(sheet, pVal); }
    HRESULT get_ItemCount(LONG sheet, LONG* pVal) override { return this->inner()->get_ItemCount(sheet, pVal); }
    // The four out parameters are handed on in the interface's order: caption, tooltip, script,
    // icon. Any of them left unset after the call is unset by the inner object.
    HRESULT GetItem(LONG sheet, LONG index, Bstr* caption, Bstr* tooltip, Bstr* script, LONG* icon) override
    {
        return this->inner()->GetItem(sheet, index, caption, tooltip, script, icon);
    }
    HRESULT Reload() override { return this->inner()->Reload(); }
};

template <class Top> class ForwardLayer<IZVApplication, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_Project(IZVProject** pVal) override { return this->inner()->get_Project(pVal); }
    HRESULT get_ToolBoxData(IZVToolBoxData** pVal) override { return this->inner()->get_ToolBoxData(pVal); }
    HRESULT get_StatusBar(IZVStatusBar** pVal) override { return this->inner()->get_StatusBar(pVal); }
    HRESULT get_MessagesWindow(IZVMessagesWindow** pVal) override { return this->inner()->get_MessagesWindow(pVal); }
    HRESULT get_PropertiesWindow(IZVPropertiesWindow** pVal) override
    {
        return this->inner()->get_PropertiesWindow(pVal);
    }
    HRESULT get_Options(IDispatch** pVal) override { return this->inner()->get_Options(pVal); }
    HRESULT get_Translations(IDispatch** pVal) override { return this->inner()->get_Translations(pVal); }
    // window and flags are passed unchanged, with no defaulting or checking in this layer.
    HRESULT Initialize(LONG window, LONG flags) override { return this->inner()->Initialize(window, flags); }
    HRESULT get_StatusText(Bstr* pVal) override { return this->inner()->get_StatusText(pVal); }
    HRESULT put_StatusText(const Bstr& newVal) override { return this->inner()->put_StatusText(newVal); }
    // The error text is the inner application's. It only describes failures that reached the inner
    // object, not a failure answered by some overriding layer on its own.
    HRESULT get_LastError(Bstr* pVal) override { return this->inner()->get_LastError(pVal); }
    HRESULT Quit() override { return this->inner()->Quit(); }
    HRESULT OpenProjectFile(const Bstr& path) override { return this->inner()->OpenProjectFile(path); }
    HRESULT OpenProject(LONG atStart) override { return this->inner()->OpenProject(atStart); }
    HRESULT NewProject() override { return this->inner()->NewProject(); }
    HRESULT CreateProject(const Bstr& name, const Bstr& folder, const Bstr& language, const Bstr& templatePath) override
    {
        return this->inner()->CreateProject(name, folder, language, templatePath);
    }
    HRESULT NewPage(const Bstr& folder, IZVPage** pVal) override { return this->inner()->NewPage(folder, pVal); }
    HRESULT OpenPage() override { return this->inner()->OpenPage(); }
    HRESULT SaveAll(LONG ask) override { return this->inner()->SaveAll(ask); }
    HRESULT SavePageAs() override { return this->inner()->SavePageAs(); }
    HRESULT RenameProject() override { return this->inner()->RenameProject(); }
    // The address out parameter is filled by the inner application. The layer adds nothing before
    // or after the publish.
    HRESULT PublishProject(Bstr* address) override { return this->inner()->PublishProject(address); }
    HRESULT PublishPage(IZVPage* page, LONG flags, Bstr* address) override
    {
        return this->inner()->PublishPage(page, flags, address);
    }
    HRESULT PublishCommonFiles(Bstr* address) override { return this->inner()->PublishCommonFiles(address); }
    HRESULT GenerateProject() override { return this->inner()->GenerateProject(); }
    HRESULT ShowAbout(LONG window) override { return this->inner()->ShowAbout(window); }
    HRESULT ShowError(LONG window, IDispatch* object) override { return this->inner()->ShowError(window, object); }
    // page is passed as the caller gave it, as are the pages and components of the other calls
    // here. A wrapper passed in reaches the inner application as the wrapper.
    HRESULT ShowPage(IZVPage* page, LONG mode) override { return this->inner()->ShowPage(page, mode); }
    HRESULT QueryClosePage(IZVPage* page, LONG flags) override { return this->inner()->QueryClosePage(page, flags); }
    HRESULT CreateFolder(const Bstr& parent, const Bstr& name, Bstr* newPath) override
    {
        return this->inner()->CreateFolder(parent, name, newPath);
    }
    HRESULT RenameFolder(const Bstr& oldPath, const Bstr& newPath) override
    {
        return this->inner()->RenameFolder(oldPath, newPath);
    }
    HRESULT DeleteFolder(const Bstr& path) override { return this->inner()->DeleteFolder(path); }
    HRESULT EditComponent(IZVComponent* component) override { return this->inner()->EditComponent(component); }
    HRESULT Templates(LONG kind, IZVList** pVal) override { return this->inner()->Templates(kind, pVal); }
    HRESULT get_Databases(IZVList** pVal) override { return this->inner()->get_Databases(pVal); }
    HRESULT get_ProjectList(IZVProjectList** pVal) override { return this->inner()->get_ProjectList(pVal); }
    // Host mode is set and read on the inner application alone, so get_HostMode reflects
    // SetHostMode calls from any path.
    HRESULT SetHostMode(LONG mode) override { return this->inner()->SetHostMode(mode); }
    HRESULT SetHostWindow(LONG window) override { return this->inner()->SetHostWindow(window); }
    HRESULT get_IconFile(LONG icon, Bstr* pVal) override { return this->inner()->get_IconFile(icon, pVal); }
    HRESULT get_Version(Bstr* pVal) override { return this->inner()->get_Version(pVal); }
    HRESULT get_HostMode(LONG* pVal) override { return this->inner()->get_HostMode(pVal); }
    // The reference object is created by the inner application for the object passed in, wrapper
    // or not.
    HRESULT ObjectRef(IDispatch* object, IZVObjectRef** pVal) override
    {
        return this->inner()->ObjectRef(object, pVal);
    }
};

template <class Top> class ForwardLayer<IOptionsTransaction, Top> : public Top {
public:
    using Top::Top;
    // The transaction state lives in the inner object. get_InTransaction therefore reflects
    // starts, commits and aborts made through any path, not only through this layer.
    HRESULT StartTransaction() override { return this->inner()->StartTransaction(); }
    HRESULT Commit() override { return this->inner()->Commit(); }
    HRESULT get_InTransaction(VARIANT_BOOL* pVal) override { return this->inner()->get_InTransaction(pVal); }
    HRESULT Abort() override { return this->inner()->Abort(); }
};

template <class Top> class ForwardLayer<IOptionsData, Top> : public Top {
public:
    using Top::Top;
    // The lower-case names and the bstr prefixes follow the interface as declared, which the
    // override must match exactly.
    HRESULT get_item(const Bstr& bstrSubFolder, const Bstr& bstrName, Bstr* pVal) override
    {
        return this->inner()->get_item(bstrSubFolder, bstrName, pVal);
    }
    HRESULT put_item(const Bstr& bstrSubFolder, const Bstr& bstrName, const Bstr& newVal) override
    {
        return this->inner()->put_item(bstrSubFolder, bstrName, newVal);
    }
    HRESULT restore_defaults() override { return this->inner()->restore_defaults(); }
    HRESULT set_as_defaults() override { return this->inner()->set_as_defaults(); }
};

// ILanguages gets the same read-only trio as the other lists here, with a LONG index and Bstr
// items.
template <class Top> class ForwardLayer<ILanguages, Top> : public Top {
public:
    using Top::Top;
    HRESULT get__NewEnum(IUnknown** pVal) override { return this->inner()->get__NewEnum(pVal); }
    HRESULT get_Item(LONG Index, Bstr* pVal) override { return this->inner()->get_Item(Index, pVal); }
    HRESULT get_Count(LONG* pVal) override { return this->inner()->get_Count(pVal); }
};

template <class Top> class ForwardLayer<IZVTranslations, Top> : public Top {
public:
    using Top::Top;
    HRESULT get_resourceString(const Bstr& sKey, Bstr* pVal) override
    {
        return this->inner()->get_resourceString(sKey, pVal);
    }
    HRESULT get_resourceStringParam(const Bstr& sKey, const Variant& arArguments, Bstr* pVal) override
    {
        return this->inner()->get_resourceStringParam(sKey, arArguments, pVal);
    }
    HRESULT get_language(Bstr* pVal) override { return this->inner()->get_language(pVal); }
    HRESULT put_language(const Bstr& newVal) override { return this->inner()->put_language(newVal); }
    HRESULT get_languages(ILanguages** pVal) override { return this->inner()->get_languages(pVal); }
    HRESULT cleanUp() override { return this->inner()->cleanUp(); }
    HRESULT get_returnEmpty(VARIANT_BOOL* pVal) override { return this->inner()->get_returnEmpty(pVal); }
    HRESULT put_returnEmpty(VARIANT_BOOL newVal) override { return this->inner()->put_returnEmpty(newVal); }
    // This Initialize takes an options object, unlike the application's Initialize(LONG, LONG).
    // Each is forwarded to its own interface's method.
    HRESULT Initialize(IDispatch* pOptions) override { return this->inner()->Initialize(pOptions); }
};

// std::is_abstract_v stays true while any pure virtual function of a class lacks a final
// overrider. Each assertion therefore holds only when kit_detail::Probe<Forward<I>> has a body for
// every pure method. A method added to an interface without a matching forwarding line stops the
// build here, before any test runs.
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVObject>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVComponent>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVPage>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVProject>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVEvent>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVAction>>>, "run platform/testsupport/enginekit.py");
// Each assertion names a single interface, so a failure points straight at the interface whose
// layer is incomplete.
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVContextObject>>>,
              "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVCodeLanguage>>>,
              "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVDatabase>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVCollection>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVList>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVPages>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVEvents>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVActions>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVDocument>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVObjectRef>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVTemplate>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVProjectList>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVStatusBar>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVMessagesWindow>>>,
              "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVPropertiesWindow>>>,
              "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVToolBoxData>>>, "run platform/testsupport/enginekit.py");
// The application layer has the most overrides, so it is the likeliest to miss a newly declared
// method.
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVApplication>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IOptionsTransaction>>>,
              "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IOptionsData>>>, "run platform/testsupport/enginekit.py");
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<ILanguages>>>, "run platform/testsupport/enginekit.py");
// Failures are reported here only for the interfaces listed. An interface with a layer above but
// no check below would show up as abstract only where a test tries to create it.
static_assert(!std::is_abstract_v<kit_detail::Probe<Forward<IZVTranslations>>>,
              "run platform/testsupport/enginekit.py");

}  // namespace zv::test
