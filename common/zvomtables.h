/*
 * Declares one DispatchTable per engine interface, mapping each dispid and member name to a
 * getter, putter or method pointer, together with the parameter names and default values a
 * late-bound call may use. Each ZV_DISPATCH_TABLE body builds its table once in a function-local
 * static and returns it. A derived interface passes the base table, fetched through
 * DispatchTableOf<Base>::get(), and a dispUpcast conversion: IZVPage and IZVProject chain through
 * IZVComponent to IZVObject, and several others chain straight to IZVObject. The collection,
 * window, template and application tables take no base. A property's getter and putter share one
 * dispid.
 */
#pragma once
// Dispatch tables of the engine's dual interfaces: the dispids and parameter
// names that IDispatch, scripts and late-bound callers use. Dispids of an
// interface and of the interfaces it derives from never overlap. Include
// "common/zvom.h" rather than this file.

#include "common/zvominterfaces.h"
#include "platform/com/dispatch.h"

// clang-format off
ZV_DISPATCH_TABLE(IZVObject)
{
    using I = IZVObject;
    // The static is built on the first call and then reused; C++ initialises a function-local
    // static once, even when the first calls race. Attribute is an indexed property: its getter
    // takes name, and its putter takes the same name first and then newVal, both under dispid 2.
    static const DispatchTable t(uuidof<I>(), "IZVObject", {
        dispGet<&I::get_Project>(1, "Project"),
        dispGet<&I::get_Attribute>(2, "Attribute", {"name"}),
        dispPut<&I::put_Attribute>(2, "Attribute", {"name", "newVal"}),
        dispGet<&I::get_TypeName>(3, "TypeName"),
        dispGet<&I::get_Collection>(4, "Collection", {"name"}),
        dispGet<&I::get_Name>(5, "Name"),
        dispPut<&I::put_Name>(5, "Name", {"newVal"}),
        dispGet<&I::get_Application>(6, "Application"),
        dispGet<&I::get_Schema>(7, "Schema"),
        dispGet<&I::get_Parent>(8, "Parent"),
        dispMethod<&I::Delete>(9, "Delete"),
        dispGet<&I::get_XMLNode>(10, "XMLNode"),
        dispGet<&I::get_ID>(11, "ID"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVComponent)
{
    using I = IZVComponent;
    // Passes the IZVObject table and dispUpcast<IZVComponent, IZVObject> as the base link, so
    // IZVObject's dispids 1 to 11 sit beside this range of 50 to 58. AddComponent's name defaults
    // to an empty string, so a script may pass typeName alone.
    static const DispatchTable t(uuidof<I>(), "IZVComponent", {
        dispGet<&I::get_Components>(50, "Components"),
        dispGet<&I::get_ServerEvents>(51, "ServerEvents"),
        dispGet<&I::get_ClientEvents>(52, "ClientEvents"),
        dispMethod<&I::ChangeType>(53, "ChangeType", {"typeName"}),
        dispMethod<&I::Copy>(54, "Copy"),
        dispGet<&I::get_PasteHTML>(55, "PasteHTML"),
        dispMethod<&I::Paste>(56, "Paste"),
        dispMethod<&I::AddComponent>(57, "AddComponent", {"typeName", ParamSpec("name", Variant(u""))}),
        dispGet<&I::get_Page>(58, "Page"),
    }, &DispatchTableOf<IZVObject>::get(), &dispUpcast<IZVComponent, IZVObject>);
    return t;
}

ZV_DISPATCH_TABLE(IZVPage)
{
    using I = IZVPage;
    // Chains two levels: first to IZVComponent, then through it to IZVObject, so the ranges 1–11,
    // 50–58 and 100–120 must stay apart. Content's getter and putter both default kind to 0, so a
    // read and a write that omit kind address the same content. InsertComponent defaults both name
    // and markup to empty strings, so one, two or three arguments are accepted.
    static const DispatchTable t(uuidof<I>(), "IZVPage", {
        dispGet<&I::get_Path>(100, "Path"),
        dispPut<&I::put_Path>(100, "Path", {"newVal"}),
        dispGet<&I::get_Mode>(101, "Mode"),
        dispPut<&I::put_Mode>(101, "Mode", {"newVal"}),
        dispGet<&I::get_IsNew>(102, "IsNew"),
        dispMethod<&I::generate>(103, "generate"),
        dispMethod<&I::Rename>(104, "Rename", {"newPath"}),
        dispMethod<&I::Move>(105, "Move", {"folder"}),
        dispGet<&I::get_Document>(106, "Document"),
        dispMethod<&I::ShowClientAction>(107, "ShowClientAction", {"id"}),
        dispMethod<&I::Sync>(108, "Sync"),
        dispMethod<&I::Update>(109, "Update", {"what"}),
        dispGet<&I::get_Content>(110, "Content", {ParamSpec("kind", Variant(0))}),
        dispPut<&I::put_Content>(110, "Content", {ParamSpec("kind", Variant(0)), "newVal"}),
        dispGet<&I::get_Extension>(111, "Extension"),
        dispPut<&I::put_Extension>(111, "Extension", {"newVal"}),
        dispMethod<&I::Find>(112, "Find", {"text", "position"}),
        dispGet<&I::get_Modified>(113, "Modified"),
        dispMethod<&I::Save>(114, "Save"),
        dispMethod<&I::InsertHTML>(115, "InsertHTML", {"html"}),
        dispMethod<&I::InsertComponent>(116, "InsertComponent",
                                        {"typeName", ParamSpec("name", Variant(u"")), ParamSpec("markup", Variant(u""))}),
        dispGet<&I::get_Selection>(117, "Selection"),
        dispPut<&I::put_Selection>(117, "Selection", {"newVal"}),
        dispGet<&I::get_SelectedComponent>(118, "SelectedComponent"),
        dispMethod<&I::ComponentByName>(119, "ComponentByName", {"name"}),
        dispGet<&I::get_CodeFile>(120, "CodeFile"),
    }, &DispatchTableOf<IZVComponent>::get(), &dispUpcast<IZVPage, IZVComponent>);
    return t;
}

ZV_DISPATCH_TABLE(IZVProject)
{
    using I = IZVProject;
    // Bases on IZVComponent, not on IZVPage. Path, generate, Update, Save and Modified therefore
    // get their own dispids (204, 217, 218, 219 and 221), apart from IZVPage's 100-range members
    // of the same names. Language is the only property here with a putter. GetActionSchema takes
    // all three of its arguments, none of them with a default.
    static const DispatchTable t(uuidof<I>(), "IZVProject", {
        dispGet<&I::get_Pages>(200, "Pages"),
        dispMethod<&I::Close>(201, "Close"),
        dispGet<&I::get_State>(202, "State"),
        dispGet<&I::get_ActivePage>(203, "ActivePage"),
        dispGet<&I::get_Path>(204, "Path"),
        dispGet<&I::get_Connections>(205, "Connections"),
        dispMethod<&I::GetObjectIcon>(206, "GetObjectIcon", {"object"}),
        dispMethod<&I::GetComponentSchema>(207, "GetComponentSchema", {"typeName"}),
        dispMethod<&I::GetComponentIcon>(208, "GetComponentIcon", {"typeName"}),
        dispMethod<&I::GetActionSchema>(209, "GetActionSchema", {"name", "category", "type"}),
        dispGet<&I::get_Language>(210, "Language"),
        dispPut<&I::put_Language>(210, "Language", {"newVal"}),
        dispGet<&I::get_SiteLanguages>(211, "SiteLanguages"),
        dispGet<&I::get_CodeLanguage>(212, "CodeLanguage"),
        dispMethod<&I::OpenCommonFiles>(213, "OpenCommonFiles"),
        dispMethod<&I::CloseCommonFiles>(214, "CloseCommonFiles"),
        dispGet<&I::get_CommonFilesOpen>(215, "CommonFilesOpen"),
        dispGet<&I::get_CommonFilesDocument>(216, "CommonFilesDocument"),
        dispMethod<&I::generate>(217, "generate"),
        dispMethod<&I::Update>(218, "Update", {"what"}),
        dispMethod<&I::Save>(219, "Save"),
        dispGet<&I::get_Folder>(220, "Folder"),
        dispGet<&I::get_Modified>(221, "Modified"),
        dispMethod<&I::AddSiteLanguage>(222, "AddSiteLanguage", {"name"}),
        dispMethod<&I::RemoveSiteLanguage>(223, "RemoveSiteLanguage", {"name"}),
        dispGet<&I::get_PublishFolder>(224, "PublishFolder"),
    }, &DispatchTableOf<IZVComponent>::get(), &dispUpcast<IZVProject, IZVComponent>);
    return t;
}

ZV_DISPATCH_TABLE(IZVEvent)
{
    // IZVEvent, IZVAction, IZVContextObject, IZVCodeLanguage and IZVDatabase chain straight to
    // IZVObject and skip IZVComponent. Their ranges start at 300, 320, 340, 360 and 380, so each
    // clears IZVObject's 1 to 11.
    static const DispatchTable t(uuidof<IZVEvent>(), "IZVEvent", {
        dispGet<&IZVEvent::get_Actions>(300, "Actions"),
    }, &DispatchTableOf<IZVObject>::get(), &dispUpcast<IZVEvent, IZVObject>);
    return t;
}

ZV_DISPATCH_TABLE(IZVAction)
{
    using I = IZVAction;
    // Every entry here is a read-only property except CopyTo, which takes a single target
    // argument.
    static const DispatchTable t(uuidof<I>(), "IZVAction", {
        dispGet<&I::get_Caption>(320, "Caption"),
        dispGet<&I::get_Category>(321, "Category"),
        dispGet<&I::get_Definition>(322, "Definition"),
        dispMethod<&I::CopyTo>(323, "CopyTo", {"target"}),
    }, &DispatchTableOf<IZVObject>::get(), &dispUpcast<IZVAction, IZVObject>);
    return t;
}

ZV_DISPATCH_TABLE(IZVContextObject)
{
    static const DispatchTable t(uuidof<IZVContextObject>(), "IZVContextObject", {
        dispGet<&IZVContextObject::get_Text>(340, "Text"),
        dispGet<&IZVContextObject::get_Path>(341, "Path"),
    }, &DispatchTableOf<IZVObject>::get(), &dispUpcast<IZVContextObject, IZVObject>);
    return t;
}

ZV_DISPATCH_TABLE(IZVCodeLanguage)
{
    static const DispatchTable t(uuidof<IZVCodeLanguage>(), "IZVCodeLanguage", {
        dispGet<&IZVCodeLanguage::get_Comment>(360, "Comment"),
    }, &DispatchTableOf<IZVObject>::get(), &dispUpcast<IZVCodeLanguage, IZVObject>);
    return t;
}

ZV_DISPATCH_TABLE(IZVDatabase)
{
    static const DispatchTable t(uuidof<IZVDatabase>(), "IZVDatabase", {
        dispGet<&IZVDatabase::get_Caption>(380, "Caption"),
    }, &DispatchTableOf<IZVObject>::get(), &dispUpcast<IZVDatabase, IZVObject>);
    return t;
}

ZV_DISPATCH_TABLE(IZVCollection)
{
    using I = IZVCollection;
    // Item sits on DISPID_VALUE, which makes it the default member, so coll(i) and coll.Item(i)
    // reach the same getter. _NewEnum on DISPID_NEWENUM is the member that For Each enumeration
    // asks for. With no base table, numbering restarts at 1 and cannot collide with IZVObject.
    // Add's name defaults to an empty string, so Add() with no arguments is a valid call.
    static const DispatchTable t(uuidof<I>(), "IZVCollection", {
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&I::get_Count>(1, "Count"),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
        dispMethod<&I::Add>(2, "Add", {ParamSpec("name", Variant(u""))}),
        dispMethod<&I::Remove>(3, "Remove", {"index"}),
        dispGet<&I::get_Name>(4, "Name"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVList)
{
    using I = IZVList;
    // Carries the same three dispids as IZVCollection (DISPID_VALUE, 1 and DISPID_NEWENUM) but has
    // no Add, Remove or Name, so a list reached through this table can be read and enumerated
    // only.
    static const DispatchTable t(uuidof<I>(), "IZVList", {
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&I::get_Count>(1, "Count"),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVPages)
{
    using I = IZVPages;
    // Keeps the collection layout for Item, Count and _NewEnum and adds page operations from
    // dispid 2. Close and Remove take a page argument, while Open and ItemByPath take a path.
    // ActivePage here is separate from IZVProject's ActivePage at 203 and belongs to another
    // table.
    static const DispatchTable t(uuidof<I>(), "IZVPages", {
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&I::get_Count>(1, "Count"),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
        dispGet<&I::get_ActivePage>(2, "ActivePage"),
        dispMethod<&I::Open>(3, "Open", {"path"}),
        dispMethod<&I::ItemByPath>(4, "ItemByPath", {"path"}),
        dispMethod<&I::Close>(5, "Close", {"page"}),
        dispMethod<&I::Remove>(6, "Remove", {"page"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVEvents)
{
    using I = IZVEvents;
    // Add requires name, and side defaults to an empty string. Remove goes by name, whereas
    // IZVCollection and IZVActions remove by index.
    static const DispatchTable t(uuidof<I>(), "IZVEvents", {
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&I::get_Count>(1, "Count"),
        dispMethod<&I::Add>(2, "Add", {"name", ParamSpec("side", Variant(u""))}),
        dispMethod<&I::Remove>(3, "Remove", {"name"}),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVActions)
{
    using I = IZVActions;
    // Add defaults category to an empty string. Swap takes two required arguments, first and
    // second, and Remove goes by index.
    static const DispatchTable t(uuidof<I>(), "IZVActions", {
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&I::get_Count>(1, "Count"),
        dispMethod<&I::Add>(2, "Add", {"name", ParamSpec("category", Variant(u""))}),
        dispMethod<&I::Remove>(3, "Remove", {"index"}),
        dispMethod<&I::Swap>(4, "Swap", {"first", "second"}),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVDocument)
{
    using I = IZVDocument;
    // Adds GotoAction, which needs both file and id, and a read-only Path next to the default Item
    // and enumeration members.
    static const DispatchTable t(uuidof<I>(), "IZVDocument", {
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&I::get_Count>(1, "Count"),
        dispGet<&I::get__NewEnum>(DISPID_NEWENUM, "_NewEnum"),
        dispMethod<&I::GotoAction>(2, "GotoAction", {"file", "id"}),
        dispGet<&I::get_Path>(3, "Path"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVObjectRef)
{
    // Stands alone with its single Object property on dispid 1. Because there is no base, that
    // number is free to reuse.
    static const DispatchTable t(uuidof<IZVObjectRef>(), "IZVObjectRef", {
        dispGet<&IZVObjectRef::get_Object>(1, "Object"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVTemplate)
{
    using I = IZVTemplate;
    // Holds only getters with no putters, so a late-bound caller can read a template's fields but
    // has no dispid through which to assign them.
    static const DispatchTable t(uuidof<I>(), "IZVTemplate", {
        dispGet<&I::get_Name>(1, "Name"),
        dispGet<&I::get_Index>(2, "Index"),
        dispGet<&I::get_IconFile>(3, "IconFile"),
        dispGet<&I::get_Path>(4, "Path"),
        dispGet<&I::get_Kind>(5, "Kind"),
        dispGet<&I::get_Description>(6, "Description"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVProjectList)
{
    using I = IZVProjectList;
    // Has Item on DISPID_VALUE and Count, but no DISPID_NEWENUM entry. A For Each over this object
    // finds no _NewEnum in this table, so callers walk Item from Count instead. Add and Remove
    // both take a path.
    static const DispatchTable t(uuidof<I>(), "IZVProjectList", {
        dispGet<&I::get_Item>(DISPID_VALUE, "Item", {"index"}),
        dispGet<&I::get_Count>(1, "Count"),
        dispMethod<&I::Add>(2, "Add", {"path"}),
        dispMethod<&I::Remove>(3, "Remove", {"path"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVStatusBar)
{
    // Both methods address a status bar pane. SetData takes the pane and the data to store, and
    // GetData takes the pane alone.
    static const DispatchTable t(uuidof<IZVStatusBar>(), "IZVStatusBar", {
        dispMethod<&IZVStatusBar::SetData>(1, "SetData", {"pane", "data"}),
        dispMethod<&IZVStatusBar::GetData>(2, "GetData", {"pane"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVMessagesWindow)
{
    using I = IZVMessagesWindow;
    // This is not a collection, since it has no DISPID_VALUE or DISPID_NEWENUM. A caller reads
    // Count and then asks for Message and MessageKind by index; both are indexed getters.
    // AddMessage requires both kind and text.
    static const DispatchTable t(uuidof<I>(), "IZVMessagesWindow", {
        dispMethod<&I::AddMessage>(1, "AddMessage", {"kind", "text"}),
        dispMethod<&I::Clear>(2, "Clear"),
        dispMethod<&I::Show>(3, "Show", {"show"}),
        dispGet<&I::get_Count>(4, "Count"),
        dispGet<&I::get_Message>(5, "Message", {"index"}),
        dispGet<&I::get_MessageKind>(6, "MessageKind", {"index"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVPropertiesWindow)
{
    using I = IZVPropertiesWindow;
    // ShowProperties defaults switchTab to 0, so ShowProperties(kind, object) is the two-argument
    // form. GetActiveTab takes no arguments and pairs with SetActiveTab's tab.
    static const DispatchTable t(uuidof<I>(), "IZVPropertiesWindow", {
        dispMethod<&I::ShowProperties>(1, "ShowProperties", {"kind", "object", ParamSpec("switchTab", Variant(0))}),
        dispMethod<&I::Show>(2, "Show", {"show"}),
        dispMethod<&I::SetActiveTab>(3, "SetActiveTab", {"tab"}),
        dispMethod<&I::GetActiveTab>(4, "GetActiveTab"),
    });
    return t;
}
// clang-format on

// Through IDispatch GetItem answers the icon handle and fills the three strings by reference.
// clang-format off
ZV_DISPATCH_TABLE(IZVToolBoxData)
{
    using I = IZVToolBoxData;
    // SheetName and ItemCount are getters indexed by sheet. A caller walks SheetCount, then
    // ItemCount(sheet) for each sheet, then GetItem(sheet, index, ...) for each item. Reload takes
    // no arguments.
    static const DispatchTable t(uuidof<I>(), "IZVToolBoxData", {
        dispGet<&I::get_SheetCount>(1, "SheetCount"),
        dispGet<&I::get_SheetName>(2, "SheetName", {"sheet"}),
        dispGet<&I::get_ItemCount>(3, "ItemCount", {"sheet"}),
        dispMethod<&I::GetItem>(4, "GetItem", {"sheet", "index", "caption", "tooltip", "script"}),
        dispMethod<&I::Reload>(5, "Reload"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVApplication)
{
    using I = IZVApplication;
    // Initialize defaults both window and flags to 0, so Initialize() alone is accepted. SaveAll
    // defaults ask to -1, and PublishPage defaults flags to -1. CreateProject needs name and
    // folder, and language and templatePath fall back to empty strings. ShowError marks object
    // optional through ParamSpec::opt instead of giving it a default Variant. StatusText is the
    // only get/put pair, on dispid 9, and IconFile is a getter indexed by icon.
    static const DispatchTable t(uuidof<I>(), "IZVApplication", {
        dispGet<&I::get_Project>(1, "Project"),
        dispGet<&I::get_ToolBoxData>(2, "ToolBoxData"),
        dispGet<&I::get_StatusBar>(3, "StatusBar"),
        dispGet<&I::get_MessagesWindow>(4, "MessagesWindow"),
        dispGet<&I::get_PropertiesWindow>(5, "PropertiesWindow"),
        dispGet<&I::get_Options>(6, "Options"),
        dispGet<&I::get_Translations>(7, "Translations"),
        dispMethod<&I::Initialize>(8, "Initialize", {ParamSpec("window", Variant(0)), ParamSpec("flags", Variant(0))}),
        dispGet<&I::get_StatusText>(9, "StatusText"),
        dispPut<&I::put_StatusText>(9, "StatusText", {"newVal"}),
        dispGet<&I::get_LastError>(10, "LastError"),
        dispMethod<&I::Quit>(11, "Quit"),
        dispMethod<&I::OpenProjectFile>(12, "OpenProjectFile", {"path"}),
        dispMethod<&I::OpenProject>(13, "OpenProject", {ParamSpec("atStart", Variant(0))}),
        dispMethod<&I::NewProject>(14, "NewProject"),
        dispMethod<&I::CreateProject>(15, "CreateProject",
                                      {"name", "folder", ParamSpec("language", Variant(u"")),
                                       ParamSpec("templatePath", Variant(u""))}),
        dispMethod<&I::NewPage>(16, "NewPage", {ParamSpec("folder", Variant(u""))}),
        dispMethod<&I::OpenPage>(17, "OpenPage"),
        dispMethod<&I::SaveAll>(18, "SaveAll", {ParamSpec("ask", Variant(-1))}),
        dispMethod<&I::SavePageAs>(19, "SavePageAs"),
        dispMethod<&I::RenameProject>(20, "RenameProject"),
        dispMethod<&I::PublishProject>(21, "PublishProject"),
        dispMethod<&I::PublishPage>(22, "PublishPage", {"page", ParamSpec("flags", Variant(-1))}),
        dispMethod<&I::PublishCommonFiles>(23, "PublishCommonFiles"),
        dispMethod<&I::GenerateProject>(24, "GenerateProject"),
        dispMethod<&I::ShowAbout>(25, "ShowAbout", {ParamSpec("window", Variant(0))}),
        dispMethod<&I::ShowError>(26, "ShowError", {ParamSpec("window", Variant(0)), ParamSpec::opt("object")}),
        dispMethod<&I::ShowPage>(27, "ShowPage", {"page", "mode"}),
        dispMethod<&I::QueryClosePage>(28, "QueryClosePage", {"page", ParamSpec("flags", Variant(0))}),
        dispMethod<&I::CreateFolder>(29, "CreateFolder", {"parent", ParamSpec("name", Variant(u""))}),
        dispMethod<&I::RenameFolder>(30, "RenameFolder", {"oldPath", "newPath"}),
        dispMethod<&I::DeleteFolder>(31, "DeleteFolder", {"path"}),
        dispMethod<&I::EditComponent>(32, "EditComponent", {"component"}),
        dispMethod<&I::Templates>(33, "Templates", {"kind"}),
        dispGet<&I::get_Databases>(34, "Databases"),
        dispGet<&I::get_ProjectList>(35, "ProjectList"),
        dispMethod<&I::SetHostMode>(36, "SetHostMode", {"mode"}),
        dispMethod<&I::SetHostWindow>(37, "SetHostWindow", {"window"}),
        dispGet<&I::get_IconFile>(38, "IconFile", {"icon"}),
        dispGet<&I::get_Version>(39, "Version"),
        dispGet<&I::get_HostMode>(40, "HostMode"),
        dispMethod<&I::ObjectRef>(41, "ObjectRef", {"object"}),
    });
    return t;
}
// clang-format on
