/*
 * Declares the schema as vtable interfaces with dispatch tables, nearly all getters. Component,
 * action and template objects are loaded by Initialize, whose name arguments pick the definition
 * file; what they answer comes back either as ISchemaElements lists of ISchemaElement entries or
 * as typed objects looked up by name. Every definition except the template derives from
 * ISchemaObject, and the component, action, collection and collection-object tables chain to its
 * table through an upcast. The base holds ids 1 to 5 and 101 to 108 and each derived table numbers
 * its own from 6, while the template stands alone on IDispatch with ids from 1. The enumerations
 * type the Type, DataType, templateType and designType getters.
 */
#pragma once
// The component schema (library ZVSchema): read-only objects over the
// definition files of the components folder. Component, action and template
// definitions are creatable; collections, properties, events, list elements
// and lists are made by the server only. Lists count from 1.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVSCHEMALib, "{6201DF45-F119-496D-AC62-1273AB37410D}");

ZV_GUID(CLSID_SchemaComponent, "{86DDA618-1CF8-475E-B42F-AA3E2F469B22}");
ZV_GUID(CLSID_SchemaAction, "{5C963D7D-B8C8-4823-9D27-4B7AA0664739}");
ZV_GUID(CLSID_SchemaTemplate, "{90795F91-7F8F-44A7-BD7E-452E1C1BF61C}");
ZV_GUID(CLSID_SchemaCollection, "{5ACF078C-1D78-4EB9-8E81-C78E20E5D6B2}");
ZV_GUID(CLSID_SchemaCollectionObject, "{148004CB-09A3-46A8-B111-0CD961C54758}");
ZV_GUID(CLSID_SchemaProperty, "{AAB6D8CF-DB48-4E21-A1DA-79948E78A099}");
ZV_GUID(CLSID_SchemaElements, "{8DB52FA5-5C9C-4D8E-9BD7-98D41D8F3C4B}");
ZV_GUID(CLSID_SchemaElement, "{5AD8993A-5F7D-4F45-B881-F0261CEBF539}");
ZV_GUID(CLSID_SchemaEvent, "{B404DC4A-A52A-4842-8FF9-0AA4AA84BAF4}");

// Enumerations of the type library, with the GUIDs they carry there.
ZV_GUID(TYPEID_PropertyType, "{D4E4D7D2-32E9-43CF-B740-B148ADD8E9C5}");
ZV_GUID(TYPEID_PropertyDataType, "{E435A38F-E30D-4C2A-AE9A-AAFD246F650C}");
ZV_GUID(TYPEID_ComponentType, "{CF7E1750-0B85-49B5-9477-9F207CA69230}");
ZV_GUID(TYPEID_ComponentTemplateType, "{6F47A91A-6B42-4CD8-9D4D-3992AB5AF6D2}");
ZV_GUID(TYPEID_ComponentDesignType, "{32ED5718-844A-4416-B2DC-CF5ECB3316EB}");

// Answered by ISchemaProperty::get_Type. In each enumeration of this file 0 is the NotDefined or
// None value, so a zero-filled field reads as that.
enum PropertyType : int32_t {
    zvPropNotDefined = 0,
    zvPropText = 1,
    zvPropCombo = 2,
    zvPropList = 3,
    zvPropCheck = 4,
    zvPropPassword = 5,
};

// Answered by ISchemaProperty::get_DataType.
enum PropertyDataType : int32_t {
    zvDTNotDefined = 0,
    zvDTText = 1,
    zvDTNumber = 2,
    zvDTBoolean = 3,
    zvDTName = 4,
};

// Answered by ISchemaComponent::get_Type.
enum ComponentType : int32_t {
    zvComponentType_NotDefined = 0,
    zvComponentType_Site = 1,
    zvComponentType_Page = 2,
    zvComponentType_Container = 3,
    zvComponentType_Simple = 4,
    zvComponentType_Collection = 5,  // never the result of reading a definition
    zvComponentType_Object = 6,
};

// Answered by ISchemaComponent::get_templateType.
enum ComponentTemplateType : int32_t {
    zvComponentTemplateType_None = 0,
    zvComponentTemplateType_Simple = 1,
    zvComponentTemplateType_Block = 2,
};

// Answered by ISchemaComponent::get_designType.
enum ComponentDesignType : int32_t {
    zvComponentDesignType_None = 0,
    zvComponentDesignType_Image = 1,
    zvComponentDesignType_ZVID = 2,
    zvComponentDesignType_Span = 3,
    zvComponentDesignType_Comment = 4,
    zvComponentDesignType_ImagePlus = 5,
};

// Every list-valued getter here answers this type. Items count from 1: with Count 3, Item(1) to
// Item(3) are the entries, Item(0) or Item(-5) also give the first, and Item(4) fails with E_FAIL.
struct ISchemaElements : IDispatch {
    ZV_IID("{BE5655D5-A2A6-45DB-841B-834DA73895B3}");
    ZV_BASE(IDispatch);
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    // Index 1 or less gives the first item; past the last E_FAIL.
    virtual HRESULT get_Item(LONG Index, Variant* pVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;

protected:
    ~ISchemaElements() = default;
};

struct ISchemaElement : IDispatch {
    ZV_IID("{3C886245-5E7F-49D1-851E-4141C4E382FB}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Value(Bstr* pVal) = 0;
    // List items: the filter text (VT_NULL without one); actions and languages: VT_EMPTY.
    virtual HRESULT get_Data(Variant* pVal) = 0;

protected:
    ~ISchemaElement() = default;
};

// Read-only: each of the twenty members is a getter, and the table gives them ids 1 to 20 in the
// order declared here.
struct ISchemaProperty : IDispatch {
    ZV_IID("{727E7F74-AB1D-44BF-B971-FF2506B6E25F}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Caption(Bstr* pVal) = 0;
    virtual HRESULT get_Description(Bstr* pVal) = 0;
    virtual HRESULT get_Type(PropertyType* pVal) = 0;
    virtual HRESULT get_Source(Bstr* pVal) = 0;
    virtual HRESULT get_DataType(PropertyDataType* pVal) = 0;
    virtual HRESULT get_Required(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_CustomDialog(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_DialogPath(Bstr* pVal) = 0;
    virtual HRESULT get_ValidationRule(Bstr* pVal) = 0;
    virtual HRESULT get_ValidationMessage(Bstr* pVal) = 0;
    virtual HRESULT get_FromListOnly(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Default(Bstr* pVal) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_DependsFrom(Bstr* pVal) = 0;
    virtual HRESULT get_DialogParams(Bstr* pVal) = 0;
    virtual HRESULT get_DefaultFilter(Bstr* pVal) = 0;
    virtual HRESULT get_XPathQuery(Bstr* pVal) = 0;
    virtual HRESULT get_IsLanguageDependent(VARIANT_BOOL* pVal) = 0;

protected:
    ~ISchemaProperty() = default;
};

struct ISchemaEvent : IDispatch {
    ZV_IID("{B9B655D1-7232-46F5-AF68-70B6C95EA7D9}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Description(Bstr* pVal) = 0;
    virtual HRESULT get_Caption(Bstr* pVal) = 0;

protected:
    ~ISchemaEvent() = default;
};

// Declared ahead because ISchemaObject::get_Collection answers it while ISchemaCollection itself
// derives from ISchemaObject and so must be defined after it.
struct ISchemaCollection;

// What every definition answers: components, actions, collections and their objects.
struct ISchemaObject : IDispatch {
    ZV_IID("{C92F15C8-C55D-4EC7-B64B-BF39FAA756C5}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Properties(ISchemaElements** pVal) = 0;
    virtual HRESULT get_Collections(ISchemaElements** pVal) = 0;
    // Names compare exactly; a name not defined gives null and S_FALSE.
    virtual HRESULT get_Property(const Bstr& sName, ISchemaProperty** pVal) = 0;
    // The named counterpart of Collections; the collection definition it answers gives its object
    // definition through get_Object.
    virtual HRESULT get_Collection(const Bstr& sName, ISchemaCollection** pVal) = 0;
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    // A value list of the definition, a shared list of TypeLib.xml, or "Language":
    // the code languages of the components folder.
    virtual HRESULT get_List(const Bstr& sName, ISchemaElements** pVal) = 0;
    // ServerEvent and ClientEvent look up one event by name; ServerEvents and ClientEvents answer
    // the whole list as ISchemaElements.
    virtual HRESULT get_ServerEvent(const Bstr& sName, ISchemaEvent** pVal) = 0;
    virtual HRESULT get_ServerEvents(ISchemaElements** pVal) = 0;
    // Hands over the root element of a loaded TypeLib.xml for the next read.
    virtual HRESULT put__typelib(IDispatch* newVal) = 0;
    virtual HRESULT get_Caption(Bstr* pVal) = 0;
    virtual HRESULT get_ClientEvent(const Bstr& sName, ISchemaEvent** pVal) = 0;
    virtual HRESULT get_ClientEvents(ISchemaElements** pVal) = 0;
    virtual HRESULT get_HasDependentProps(VARIANT_BOOL* pVal) = 0;

protected:
    ~ISchemaObject() = default;
};

// Adds no members: it differs from ISchemaObject only by its IID, and it is what
// ISchemaCollection::get_Object hands out.
struct ISchemaCollectionObject : ISchemaObject {
    ZV_IID("{8CA920C6-D622-4C5B-81BC-49B25D711E9B}");
    ZV_BASE(ISchemaObject);

protected:
    ~ISchemaCollectionObject() = default;
};

struct ISchemaCollection : ISchemaObject {
    ZV_IID("{76FB7091-84C9-4ECB-896D-4F8A6DDC1200}");
    ZV_BASE(ISchemaObject);
    // Answers the object definition of this collection definition as its own interface, though
    // that interface carries only the ISchemaObject members.
    virtual HRESULT get_Object(ISchemaCollectionObject** pVal) = 0;

protected:
    ~ISchemaCollection() = default;
};

struct ISchemaComponent : ISchemaObject {
    ZV_IID("{F4BF83E2-BBC4-4822-9588-138F633E1D1F}");
    ZV_BASE(ISchemaObject);
    virtual HRESULT get_Type(ComponentType* pVal) = 0;
    // Reads <sName>.xml, then merges CodeTemplates\<sLang>\<sName><sLang>.xml:
    // S_OK, S_FALSE without the code template part, E_FAIL without the definition.
    virtual HRESULT Initialize(const Bstr& sName, const Bstr& sLang) = 0;
    virtual HRESULT get_actions(ISchemaElements** pVal) = 0;
    virtual HRESULT get_compatibilityList(ISchemaElements** pVal) = 0;
    virtual HRESULT get_includes(ISchemaElements** pVal) = 0;
    virtual HRESULT get_editDialog(Bstr* pVal) = 0;
    virtual HRESULT get_templateType(ComponentTemplateType* pVal) = 0;
    virtual HRESULT get_designType(ComponentDesignType* pVal) = 0;
    virtual HRESULT get_beginningImage(Bstr* pVal) = 0;
    virtual HRESULT get_endingImage(Bstr* pVal) = 0;
    virtual HRESULT get_editable(VARIANT_BOOL* pVal) = 0;

protected:
    ~ISchemaComponent() = default;
};

struct ISchemaAction : ISchemaObject {
    ZV_IID("{70E22252-A750-4137-9CA8-BB29E58BE3B2}");
    ZV_BASE(ISchemaObject);
    // Reads Actions\<sType>\<sCat>\<sName>.xml.
    virtual HRESULT Initialize(const Bstr& sName, const Bstr& sCat, const Bstr& sType) = 0;
    virtual HRESULT get__parsingError(Bstr* pVal) = 0;
    // The root element of the action's document (a DOM node).
    virtual HRESULT get_XML(IDispatch** pVal) = 0;
    virtual HRESULT get_Description(Bstr* pVal) = 0;

protected:
    ~ISchemaAction() = default;
};

// Derives from IDispatch, not ISchemaObject, so a template answers none of the Properties, List or
// event members, and its dispatch ids start again at 1.
struct ISchemaTemplate : IDispatch {
    ZV_IID("{46B7AD19-3A96-4F6F-98F9-B31072AABC43}");
    ZV_BASE(IDispatch);
    // Reads Templates\<sLang>\<sName><sLang>.xml.
    virtual HRESULT Initialize(const Bstr& sName, const Bstr& sLang) = 0;
    virtual HRESULT get_Search(Bstr* pVal) = 0;
    virtual HRESULT get_Update(Bstr* pVal) = 0;
    virtual HRESULT get__parsingError(Bstr* pVal) = 0;
    // The xsl:stylesheet element (a DOM node); null and S_FALSE without one.
    virtual HRESULT get_Template(IDispatch** pVal) = 0;

protected:
    ~ISchemaTemplate() = default;
};

// clang-format off
ZV_DISPATCH_TABLE(ISchemaElements)
{
    using I = ISchemaElements;
    // Item is the default member at DISPID_VALUE and _NewEnum supports For Each; Count uses id 1
    // here, while IMatchCollection puts its Count at 6.
    static const DispatchTable t(uuidof<I>(), "ISchemaElements", {
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"Index"}),
        dispGet<&I::get_Count>(1, "Count"),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISchemaElement)
{
    using I = ISchemaElement;
    static const DispatchTable t(uuidof<I>(), "ISchemaElement", {
        dispGet<&I::get_Name>(1, "Name"),
        dispGet<&I::get_Value>(2, "Value"),
        dispGet<&I::get_Data>(3, "Data"),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISchemaProperty)
{
    using I = ISchemaProperty;
    // Getters only, ids 1 to 20 in declaration order; a property added later takes 21 so that
    // existing ids stay where callers expect them.
    static const DispatchTable t(uuidof<I>(), "ISchemaProperty", {
        dispGet<&I::get_Name>(1, "Name"),
        dispGet<&I::get_Caption>(2, "Caption"),
        dispGet<&I::get_Description>(3, "Description"),
        dispGet<&I::get_Type>(4, "Type"),
        dispGet<&I::get_Source>(5, "Source"),
        dispGet<&I::get_DataType>(6, "DataType"),
        dispGet<&I::get_Required>(7, "Required"),
        dispGet<&I::get_ReadOnly>(8, "ReadOnly"),
        dispGet<&I::get_CustomDialog>(9, "CustomDialog"),
        dispGet<&I::get_DialogPath>(10, "DialogPath"),
        dispGet<&I::get_ValidationRule>(11, "ValidationRule"),
        dispGet<&I::get_ValidationMessage>(12, "ValidationMessage"),
        dispGet<&I::get_FromListOnly>(13, "FromListOnly"),
        dispGet<&I::get_Default>(14, "Default"),
        dispGet<&I::get_Visible>(15, "Visible"),
        dispGet<&I::get_DependsFrom>(16, "DependsFrom"),
        dispGet<&I::get_DialogParams>(17, "DialogParams"),
        dispGet<&I::get_DefaultFilter>(18, "DefaultFilter"),
        dispGet<&I::get_XPathQuery>(19, "XPathQuery"),
        dispGet<&I::get_IsLanguageDependent>(20, "IsLanguageDependent"),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISchemaEvent)
{
    using I = ISchemaEvent;
    static const DispatchTable t(uuidof<I>(), "ISchemaEvent", {
        dispGet<&I::get_Name>(1, "Name"),
        dispGet<&I::get_Description>(2, "Description"),
        dispGet<&I::get_Caption>(3, "Caption"),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISchemaObject)
{
    using I = ISchemaObject;
    // The base ids are 1 to 5 and 101 to 108; derived tables number from 6 up to 16, so a new base
    // member must stay out of that range. Property, Collection, List, ServerEvent and ClientEvent
    // are getters indexed by name, and _typelib is set-only, so scripts cannot read it back.
    static const DispatchTable t(uuidof<I>(), "ISchemaObject", {
        dispGet<&I::get_Properties>(1, "Properties"),
        dispGet<&I::get_Collections>(2, "Collections"),
        dispGet<&I::get_Property>(3, "Property", {"sName"}),
        dispGet<&I::get_Collection>(4, "Collection", {"sName"}),
        dispGet<&I::get_Name>(5, "Name"),
        dispGet<&I::get_List>(101, "List", {"sName"}),
        dispGet<&I::get_ServerEvent>(102, "ServerEvent", {"sName"}),
        dispGet<&I::get_ServerEvents>(103, "ServerEvents"),
        dispPut<&I::put__typelib>(104, "_typelib", {"newVal"}),
        dispGet<&I::get_Caption>(105, "Caption"),
        dispGet<&I::get_ClientEvent>(106, "ClientEvent", {"sName"}),
        dispGet<&I::get_ClientEvents>(107, "ClientEvents"),
        dispGet<&I::get_HasDependentProps>(108, "HasDependentProps"),
    });
    return t;
}

ZV_DISPATCH_TABLE(ISchemaCollectionObject)
{
    using I = ISchemaCollectionObject;
    // An empty list: every id resolves through the chained ISchemaObject table after the upcast.
    static const DispatchTable t(uuidof<I>(), "ISchemaCollectionObject", {},
                                 &DispatchTableOf<ISchemaObject>::get(), &dispUpcast<I, ISchemaObject>);
    return t;
}

ZV_DISPATCH_TABLE(ISchemaCollection)
{
    using I = ISchemaCollection;
    // Object takes id 6, the same id that the component's Type and the action's Initialize use;
    // that does not clash, since tables share only the chained base ids.
    static const DispatchTable t(uuidof<I>(), "ISchemaCollection", {
        dispGet<&I::get_Object>(6, "Object"),
    }, &DispatchTableOf<ISchemaObject>::get(), &dispUpcast<I, ISchemaObject>);
    return t;
}

ZV_DISPATCH_TABLE(ISchemaComponent)
{
    using I = ISchemaComponent;
    // Ids 6 to 16; Initialize at 7 takes name and language, both required since neither has a
    // default here.
    static const DispatchTable t(uuidof<I>(), "ISchemaComponent", {
        dispGet<&I::get_Type>(6, "Type"),
        dispMethod<&I::Initialize>(7, "Initialize", {"sName", "sLang"}),
        dispGet<&I::get_actions>(8, "actions"),
        dispGet<&I::get_compatibilityList>(9, "compatibilityList"),
        dispGet<&I::get_includes>(10, "includes"),
        dispGet<&I::get_editDialog>(11, "editDialog"),
        dispGet<&I::get_templateType>(12, "templateType"),
        dispGet<&I::get_designType>(13, "designType"),
        dispGet<&I::get_beginningImage>(14, "beginningImage"),
        dispGet<&I::get_endingImage>(15, "endingImage"),
        dispGet<&I::get_editable>(16, "editable"),
    }, &DispatchTableOf<ISchemaObject>::get(), &dispUpcast<I, ISchemaObject>);
    return t;
}

ZV_DISPATCH_TABLE(ISchemaAction)
{
    using I = ISchemaAction;
    // Initialize sits at 6 here but at 7 on the component, so callers that cache ids must look
    // them up per interface; all three of its arguments are required.
    static const DispatchTable t(uuidof<I>(), "ISchemaAction", {
        dispMethod<&I::Initialize>(6, "Initialize", {"sName", "sCat", "sType"}),
        dispGet<&I::get__parsingError>(7, "_parsingError"),
        dispGet<&I::get_XML>(8, "XML"),
        dispGet<&I::get_Description>(9, "Description"),
    }, &DispatchTableOf<ISchemaObject>::get(), &dispUpcast<I, ISchemaObject>);
    return t;
}

ZV_DISPATCH_TABLE(ISchemaTemplate)
{
    using I = ISchemaTemplate;
    // Ids from 1, independent of the ISchemaObject range because nothing is chained; Initialize
    // takes name and language as the component's does.
    static const DispatchTable t(uuidof<I>(), "ISchemaTemplate", {
        dispMethod<&I::Initialize>(1, "Initialize", {"sName", "sLang"}),
        dispGet<&I::get_Search>(2, "Search"),
        dispGet<&I::get_Update>(3, "Update"),
        dispGet<&I::get__parsingError>(4, "_parsingError"),
        dispGet<&I::get_Template>(5, "Template"),
    });
    return t;
}
// clang-format on
