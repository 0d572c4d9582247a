#pragma once
// A small stand-in for the engine's object model: components with attributes,
// named collections and child components; a project with its "Connections";
// an application with database definitions, an options store and a
// translation service. Only what the database library reads is answered;
// every other member is the test kit's E_NOTIMPL.

#include <map>
#include <string>
#include <vector>

#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "platform/com/comobject.h"
#include "platform/testsupport/enginestubs.h"
#include "platform/text/text.h"

namespace zv::database::test {

using Attributes = std::map<std::string, std::string, zv::text::LessNoCase>;

class Collection;
class Application;
class Project;

// Members of IZVObject and IZVComponent shared by components and the project.
template <class Derived, class I> class ModelObject : public ComObject<Derived, zv::test::Stub<I>> {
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
    HRESULT get_TypeName(Bstr* pVal) override
    {
        *pVal = Bstr(typeName);
        return S_OK;
    }
    HRESULT get_Collection(const Bstr& name, IZVCollection** pVal) override;
    HRESULT get_Name(Bstr* pVal) override
    {
        *pVal = Bstr(name);
        return S_OK;
    }
    HRESULT put_Name(const Bstr& v) override
    {
        name = v.toUtf8();
        return S_OK;
    }
    HRESULT get_Application(IZVApplication** pVal) override;
    HRESULT get_Components(IZVCollection** pVal) override;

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

class Collection : public ComObject<Collection, zv::test::Stub<IZVCollection>> {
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
    HRESULT get_Name(Bstr* pVal) override
    {
        *pVal = Bstr(name);
        return S_OK;
    }

    std::string name;
    std::vector<ComPtr<Component>> items;
    bool failCount = false;
};

class Project : public ModelObject<Project, IZVProject> {
public:
    // A project connection ("name", "connectionString", "connectionType", "database" ...).
    Component& addConnection(Attributes attributes) { return addItem("Connections", std::move(attributes)); }
    Component& addItem(const std::string& collectionName, Attributes attributes);
};

// The engine's database definitions, items of IZVList.
class List : public ComObject<List, zv::test::Stub<IZVList>> {
public:
    HRESULT get_Item(const Variant& index, Variant* pVal) override
    {
        int i = index.toInt(0);
        if (i < 1 || i > static_cast<int>(items.size())) return E_INVALIDARG;
        *pVal = Variant(static_cast<IDispatch*>(items[static_cast<size_t>(i - 1)].get()));
        return S_OK;
    }
    HRESULT get_Count(LONG* pVal) override
    {
        *pVal = static_cast<LONG>(items.size());
        return S_OK;
    }
    std::vector<ComPtr<Component>> items;
};

class Translations : public ComObject<Translations, zv::test::Stub<IZVTranslations>> {
public:
    HRESULT get_resourceString(const Bstr& key, Bstr* pVal) override
    {
        auto it = texts.find(key.toUtf8());
        *pVal = Bstr(it == texts.end() ? key.toUtf8() : it->second);  // a missing key answers itself
        return S_OK;
    }
    std::map<std::string, std::string> texts;
};

class Options : public ComObject<Options, zv::test::Stub<IOptionsData>> {
public:
    HRESULT get_item(const Bstr& folder, const Bstr& name, Bstr* pVal) override
    {
        auto it = values.find(folder.toUtf8() + "/" + name.toUtf8());
        *pVal = it == values.end() ? Bstr() : Bstr(it->second);
        return S_OK;
    }
    std::map<std::string, std::string, zv::text::LessNoCase> values;
};

class Application : public ComObject<Application, zv::test::Stub<IZVApplication>> {
public:
    Application();
    // A database definition ("name", "fieldLeftDelim", "keyWords" ...).
    Component& addDatabase(Attributes attributes);

    HRESULT get_Project(IZVProject** pVal) override;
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
    HRESULT get_Databases(IZVList** p) override
    {
        *p = databases.get();
        (*p)->AddRef();
        return S_OK;
    }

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

template <class Derived, class I> HRESULT ModelObject<Derived, I>::get_Project(IZVProject** pVal)
{
    *pVal = project.get();
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}

template <class Derived, class I> HRESULT ModelObject<Derived, I>::get_Application(IZVApplication** pVal)
{
    *pVal = application.get();
    if (*pVal) (*pVal)->AddRef();
    return application ? S_OK : E_FAIL;
}

template <class Derived, class I> Collection& ModelObject<Derived, I>::collection(const std::string& n)
{
    auto& slot = collections[n];
    if (!slot) {
        slot = Collection::create();
        slot->name = n;
    }
    return *slot;
}

template <class Derived, class I> HRESULT ModelObject<Derived, I>::get_Collection(const Bstr& n, IZVCollection** pVal)
{
    // The engine answers an empty collection for a name it has no items of.
    *pVal = &collection(n.toUtf8());
    (*pVal)->AddRef();
    return S_OK;
}

template <class Derived, class I> HRESULT ModelObject<Derived, I>::get_Components(IZVCollection** pVal)
{
    return get_Collection(Bstr("Components"), pVal);
}

}  // namespace zv::database::test
