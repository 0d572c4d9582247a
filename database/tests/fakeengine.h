#pragma once
// A small stand-in for the engine's object model: components with attributes,
// named collections and child components; a project with its "Connections";
// an application with database definitions, an options store and a
// translation service. Only what the database library reads is answered.

#include <map>
#include <string>
#include <vector>

#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "platform/com/comobject.h"
#include "platform/text/text.h"

namespace zv::database::test {

using Attributes = std::map<std::string, std::string, zv::text::LessNoCase>;

class Collection;
class Application;
class Project;

// Members of IZVObject and IZVComponent shared by components and the project.
template <class Derived, class I>
class ModelObject : public ComObject<Derived, I> {
public:
    HRESULT get_Project(IZVProject** pVal) override;
    HRESULT get_Attribute(const Bstr& name, Bstr* pVal) override
    {
        if (!pVal) return E_POINTER;
        ++attributeReads;
        auto it = attributes.find(name.toUtf8());
        *pVal = it == attributes.end() ? Bstr() : Bstr(it->second);
        return it == attributes.end() ? S_FALSE : S_OK;
    }
    HRESULT put_Attribute(const Bstr& name, const Bstr& v) override
    {
        attributes[name.toUtf8()] = v.toUtf8();
        return S_OK;
    }
    HRESULT get_TypeName(Bstr* pVal) override { *pVal = Bstr(typeName); return S_OK; }
    HRESULT get_Collection(const Bstr& name, IZVCollection** pVal) override;
    HRESULT get_Name(Bstr* pVal) override { *pVal = Bstr(name); return S_OK; }
    HRESULT put_Name(const Bstr& v) override { name = v.toUtf8(); return S_OK; }
    HRESULT get_Application(IZVApplication** pVal) override;
    HRESULT get_Schema(IDispatch** pVal) override { *pVal = nullptr; return S_FALSE; }
    HRESULT get_Parent(IDispatch** pVal) override { *pVal = nullptr; return S_FALSE; }
    HRESULT Delete() override { return E_NOTIMPL; }
    HRESULT get_XMLNode(IDispatch** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT get_ID(Bstr* pVal) override { *pVal = Bstr::empty(); return S_OK; }

    HRESULT get_Components(IZVCollection** pVal) override;
    HRESULT get_ServerEvents(IZVEvents** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT get_ClientEvents(IZVEvents** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT ChangeType(const Bstr&) override { return E_NOTIMPL; }
    HRESULT Copy() override { return E_NOTIMPL; }
    HRESULT get_PasteHTML(Bstr* pVal) override { *pVal = Bstr(); return E_NOTIMPL; }
    HRESULT Paste() override { return E_NOTIMPL; }
    HRESULT AddComponent(const Bstr&, const Bstr&, IZVComponent** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT get_Page(IZVPage** pVal) override { *pVal = nullptr; return E_NOTIMPL; }

    // A collection of this object, created empty on first use.
    Collection& collection(const std::string& name);

    Attributes attributes;
    std::string typeName, name;
    ComPtr<Project> project;
    ComPtr<Application> application;
    std::map<std::string, ComPtr<Collection>, zv::text::LessNoCase> collections;
    int attributeReads = 0;
};

class Component : public ModelObject<Component, IZVComponent> {
public:
    // An item of one of its collections ("Fields", "SQLParameters" ...).
    Component& add(const std::string& collectionName, Attributes attributes);
};

class Collection : public ComObject<Collection, IZVCollection> {
public:
    HRESULT get_Item(const Variant& index, Variant* pVal) override
    {
        if (!pVal) return E_POINTER;
        int i = index.toInt(0);
        if (i < 1 || i > static_cast<int>(items.size())) return E_INVALIDARG;
        *pVal = Variant(static_cast<IDispatch*>(items[static_cast<size_t>(i - 1)].get()));
        return S_OK;
    }
    HRESULT get_Count(LONG* pVal) override
    {
        if (!pVal) return E_POINTER;
        if (failCount) return E_FAIL;
        *pVal = static_cast<LONG>(items.size());
        return S_OK;
    }
    HRESULT get__NewEnum(IUnknown** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT Add(const Bstr&, IDispatch** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT Remove(const Variant&) override { return E_NOTIMPL; }
    HRESULT get_Name(Bstr* pVal) override { *pVal = Bstr(name); return S_OK; }

    std::string name;
    std::vector<ComPtr<Component>> items;
    bool failCount = false;
};

class Project : public ModelObject<Project, IZVProject> {
public:
    // A project connection ("name", "connectionString", "connectionType", "database" ...).
    Component& addConnection(Attributes attributes) { return addItem("Connections", std::move(attributes)); }
    Component& addItem(const std::string& collectionName, Attributes attributes);

    HRESULT get_Pages(IZVPages** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT Close() override { return S_OK; }
    HRESULT get_State(LONG* pVal) override { *pVal = zvStateOpen; return S_OK; }
    HRESULT get_ActivePage(IZVPage** pVal) override { *pVal = nullptr; return S_FALSE; }
    HRESULT get_Path(Bstr* pVal) override { *pVal = Bstr::empty(); return S_OK; }
    HRESULT get_Connections(IDispatch** pVal) override { *pVal = nullptr; return S_FALSE; }
    HRESULT GetObjectIcon(IDispatch*, LONG* p) override { *p = 0; return E_NOTIMPL; }
    HRESULT GetComponentSchema(const Bstr&, IDispatch** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT GetComponentIcon(const Bstr&, LONG* p) override { *p = 0; return E_NOTIMPL; }
    HRESULT GetActionSchema(const Bstr&, const Bstr&, const Bstr&, IDispatch** p) override
    {
        *p = nullptr;
        return E_NOTIMPL;
    }
    HRESULT get_Language(Bstr* p) override { *p = Bstr::empty(); return E_NOTIMPL; }
    HRESULT put_Language(const Bstr&) override { return E_NOTIMPL; }
    HRESULT get_SiteLanguages(IZVList** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT get_CodeLanguage(IZVCodeLanguage** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT OpenCommonFiles() override { return E_NOTIMPL; }
    HRESULT CloseCommonFiles() override { return E_NOTIMPL; }
    HRESULT get_CommonFilesOpen(VARIANT_BOOL* p) override { *p = VARIANT_FALSE; return E_NOTIMPL; }
    HRESULT get_CommonFilesDocument(IZVDocument** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT generate() override { return E_NOTIMPL; }
    HRESULT Update(LONG) override { return E_NOTIMPL; }
    HRESULT Save() override { return E_NOTIMPL; }
    HRESULT get_Folder(Bstr* p) override { *p = Bstr::empty(); return E_NOTIMPL; }
    HRESULT get_Modified(VARIANT_BOOL* p) override { *p = VARIANT_FALSE; return E_NOTIMPL; }
    HRESULT AddSiteLanguage(const Bstr&) override { return E_NOTIMPL; }
    HRESULT RemoveSiteLanguage(const Bstr&) override { return E_NOTIMPL; }
    HRESULT get_PublishFolder(Bstr* p) override { *p = Bstr::empty(); return E_NOTIMPL; }
};

// The engine's database definitions, items of IZVList.
class List : public ComObject<List, IZVList> {
public:
    HRESULT get_Item(const Variant& index, Variant* pVal) override
    {
        int i = index.toInt(0);
        if (i < 1 || i > static_cast<int>(items.size())) return E_INVALIDARG;
        *pVal = Variant(static_cast<IDispatch*>(items[static_cast<size_t>(i - 1)].get()));
        return S_OK;
    }
    HRESULT get_Count(LONG* pVal) override { *pVal = static_cast<LONG>(items.size()); return S_OK; }
    HRESULT get__NewEnum(IUnknown** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    std::vector<ComPtr<Component>> items;
};

class Translations : public ComObject<Translations, IZVTranslations> {
public:
    HRESULT get_resourceString(const Bstr& key, Bstr* pVal) override
    {
        auto it = texts.find(key.toUtf8());
        *pVal = Bstr(it == texts.end() ? key.toUtf8() : it->second);  // a missing key answers itself
        return S_OK;
    }
    HRESULT get_resourceStringParam(const Bstr& key, const Variant&, Bstr* pVal) override
    {
        return get_resourceString(key, pVal);
    }
    HRESULT get_language(Bstr* pVal) override { *pVal = Bstr("English"); return S_OK; }
    HRESULT put_language(const Bstr&) override { return S_OK; }
    HRESULT get_languages(ILanguages** pVal) override { *pVal = nullptr; return E_NOTIMPL; }
    HRESULT cleanUp() override { return S_OK; }
    HRESULT get_returnEmpty(VARIANT_BOOL* pVal) override { *pVal = VARIANT_FALSE; return S_OK; }
    HRESULT put_returnEmpty(VARIANT_BOOL) override { return S_OK; }
    HRESULT Initialize(IDispatch*) override { return S_OK; }
    std::map<std::string, std::string> texts;
};

class Options : public ComObject<Options, IOptionsData> {
public:
    HRESULT StartTransaction() override { return S_OK; }
    HRESULT Commit() override { return S_OK; }
    HRESULT get_InTransaction(VARIANT_BOOL* p) override { *p = VARIANT_FALSE; return S_OK; }
    HRESULT Abort() override { return S_OK; }
    HRESULT get_item(const Bstr& folder, const Bstr& name, Bstr* pVal) override
    {
        auto it = values.find(folder.toUtf8() + "/" + name.toUtf8());
        *pVal = it == values.end() ? Bstr() : Bstr(it->second);
        return S_OK;
    }
    HRESULT put_item(const Bstr& folder, const Bstr& name, const Bstr& v) override
    {
        values[folder.toUtf8() + "/" + name.toUtf8()] = v.toUtf8();
        return S_OK;
    }
    HRESULT restore_defaults() override { return S_OK; }
    HRESULT set_as_defaults() override { return S_OK; }
    std::map<std::string, std::string, zv::text::LessNoCase> values;
};

class Application : public ComObject<Application, IZVApplication> {
public:
    Application();
    // A database definition ("name", "fieldLeftDelim", "keyWords" ...).
    Component& addDatabase(Attributes attributes);

    HRESULT get_Project(IZVProject** pVal) override;
    HRESULT get_ToolBoxData(IZVToolBoxData** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT get_StatusBar(IZVStatusBar** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT get_MessagesWindow(IZVMessagesWindow** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT get_PropertiesWindow(IZVPropertiesWindow** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT get_Options(IDispatch** p) override
    {
        *p = options.get();
        if (*p) (*p)->AddRef();
        return options ? S_OK : E_FAIL;
    }
    HRESULT get_Translations(IDispatch** p) override
    {
        *p = translations.get();
        if (*p) (*p)->AddRef();
        return translations ? S_OK : E_FAIL;
    }
    HRESULT Initialize(LONG, LONG) override { return S_OK; }
    HRESULT get_StatusText(Bstr* p) override { *p = Bstr::empty(); return S_OK; }
    HRESULT put_StatusText(const Bstr&) override { return S_OK; }
    HRESULT get_LastError(Bstr* p) override { *p = Bstr::empty(); return S_OK; }
    HRESULT Quit() override { return S_OK; }
    HRESULT OpenProjectFile(const Bstr&) override { return E_NOTIMPL; }
    HRESULT OpenProject(LONG) override { return E_NOTIMPL; }
    HRESULT NewProject() override { return E_NOTIMPL; }
    HRESULT CreateProject(const Bstr&, const Bstr&, const Bstr&, const Bstr&) override { return E_NOTIMPL; }
    HRESULT NewPage(const Bstr&, IZVPage** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT OpenPage() override { return E_NOTIMPL; }
    HRESULT SaveAll(LONG) override { return E_NOTIMPL; }
    HRESULT SavePageAs() override { return E_NOTIMPL; }
    HRESULT RenameProject() override { return E_NOTIMPL; }
    HRESULT PublishProject(Bstr* a) override { *a = Bstr(); return E_NOTIMPL; }
    HRESULT PublishPage(IZVPage*, LONG, Bstr* a) override { *a = Bstr(); return E_NOTIMPL; }
    HRESULT PublishCommonFiles(Bstr* a) override { *a = Bstr(); return E_NOTIMPL; }
    HRESULT GenerateProject() override { return E_NOTIMPL; }
    HRESULT ShowAbout(LONG) override { return E_NOTIMPL; }
    HRESULT ShowError(LONG, IDispatch*) override { return E_NOTIMPL; }
    HRESULT ShowPage(IZVPage*, LONG) override { return E_NOTIMPL; }
    HRESULT QueryClosePage(IZVPage*, LONG) override { return S_OK; }
    HRESULT CreateFolder(const Bstr&, const Bstr&, Bstr* p) override { *p = Bstr(); return E_NOTIMPL; }
    HRESULT RenameFolder(const Bstr&, const Bstr&) override { return E_NOTIMPL; }
    HRESULT DeleteFolder(const Bstr&) override { return E_NOTIMPL; }
    HRESULT EditComponent(IZVComponent*) override { return E_NOTIMPL; }
    HRESULT Templates(LONG, IZVList** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT get_Databases(IZVList** p) override
    {
        *p = databases.get();
        (*p)->AddRef();
        return S_OK;
    }
    HRESULT get_ProjectList(IZVProjectList** p) override { *p = nullptr; return E_NOTIMPL; }
    HRESULT SetHostMode(LONG) override { return S_OK; }
    HRESULT SetHostWindow(LONG) override { return S_OK; }
    HRESULT get_IconFile(LONG, Bstr* p) override { *p = Bstr(); return E_NOTIMPL; }
    HRESULT get_Version(Bstr* p) override { *p = Bstr("0"); return S_OK; }
    HRESULT get_HostMode(LONG* p) override { *p = zvHostIDE; return S_OK; }
    HRESULT ObjectRef(IDispatch*, IZVObjectRef** p) override { *p = nullptr; return E_NOTIMPL; }

    ComPtr<Project> project;
    ComPtr<List> databases;
    ComPtr<Options> options;
    ComPtr<Translations> translations;
};

// An application with a project; components made with component() belong to them.
struct Model {
    Model();
    ~Model();
    // A data component: "connection" names the project connection.
    ComPtr<Component> component(Attributes attributes, const std::string& typeName = "Grid");
    // The usual database definitions: ANSI, a bracket type, a double-quote type, "Oracle" with the WHERE syntax.
    void addStandardDatabases();
    // The database definitions that ship in components/Databases/Databases.xml.
    void addShippedDatabases();

    ComPtr<Application> app;
};

template <class Derived, class I>
HRESULT ModelObject<Derived, I>::get_Project(IZVProject** pVal)
{
    *pVal = project.get();
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}

template <class Derived, class I>
HRESULT ModelObject<Derived, I>::get_Application(IZVApplication** pVal)
{
    *pVal = application.get();
    if (*pVal) (*pVal)->AddRef();
    return application ? S_OK : E_FAIL;
}

template <class Derived, class I>
Collection& ModelObject<Derived, I>::collection(const std::string& n)
{
    auto& slot = collections[n];
    if (!slot) {
        slot = Collection::create();
        slot->name = n;
    }
    return *slot;
}

template <class Derived, class I>
HRESULT ModelObject<Derived, I>::get_Collection(const Bstr& n, IZVCollection** pVal)
{
    // The engine answers an empty collection for a name it has no items of.
    *pVal = &collection(n.toUtf8());
    (*pVal)->AddRef();
    return S_OK;
}

template <class Derived, class I>
HRESULT ModelObject<Derived, I>::get_Components(IZVCollection** pVal)
{
    return get_Collection(Bstr("Components"), pVal);
}

}  // namespace zv::database::test
