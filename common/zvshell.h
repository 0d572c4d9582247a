/*
 * Declares the vtable interfaces of the shell library's classes and, at the end, one dispatch
 * table per interface, through which dialog-page scripts reach them. The four page controls share
 * ICommon for their Enter handler; the list box and combo box extend IIBaseCtrl, while the list
 * view and tree view reach their columns, rows and nodes through ICollection-based collections,
 * and each column, row and node has an Update that writes one more entry into the window. Derived
 * tables chain to their base table through an upcast, so a script sees the base ids beside the
 * derived ones. Outgoing interfaces declare no vtable methods; their events exist as dispatch ids,
 * listed again as constants in zv::shell::dispid.
 */
#pragma once
// The objects dialog pages create by ProgID (library ZVShell): the file
// manager, the file-system object, script files, fonts, collections, and the
// list box, combo box, list view and tree view controls with their item
// objects and outgoing interfaces. Every class is "ZVShell.<class>" and
// "ZVShell.<class>.1"; failures come back as E_FAIL with error info whose
// source is the versioned ProgID.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVSHELLLib, "{161C1047-0F2E-403F-97FE-2CE055BA0065}");

ZV_GUID(CLSID_FileManager, "{EEBC7209-3C82-449D-95CE-0DCE780DF451}");
ZV_GUID(CLSID_FileSysScript, "{316E4CA6-D504-4685-B1CF-A3F35F5259E0}");
ZV_GUID(CLSID_ScriptFile, "{06A54872-B8D6-4177-9803-9AA712E6B3A6}");
ZV_GUID(CLSID_Fonts, "{DDA58C86-06B7-4161-86EE-5C74A647DF1F}");
ZV_GUID(CLSID_Collection, "{6D79A522-14B9-4A88-8F47-F02BE5713990}");
ZV_GUID(CLSID_IEListBox, "{A0246247-F3C8-4D57-97B1-ABD366C06546}");
ZV_GUID(CLSID_IEComboBox, "{8E2031DF-5AEA-4C86-9273-5F4CA3819623}");
ZV_GUID(CLSID_IEListView, "{6A279057-D614-4F6E-8874-1792E70EA4AF}");
ZV_GUID(CLSID_ColumnHeaders, "{F4B5B087-4A13-4D52-BEE7-5F53F9CD4013}");
ZV_GUID(CLSID_ColumnHeader, "{24AE12E6-1343-44E9-941E-37D9DDAF02C2}");
ZV_GUID(CLSID_ListItems, "{45E4E383-C6F4-4DF8-8F51-7D2AC5273ECD}");
ZV_GUID(CLSID_ListItem, "{F8558953-B4AC-4ECA-A4E3-2BD0382BCC46}");
ZV_GUID(CLSID_ListSubItems, "{1C0CEFA1-0012-4BD6-BE8C-985861CEF905}");
ZV_GUID(CLSID_ListSubItem, "{BCB65574-320A-4BAD-AE50-72E48C3D4E12}");
ZV_GUID(CLSID_IETreeView, "{81EB9924-44D6-468A-B27F-22E7511F7C85}");
ZV_GUID(CLSID_Nodes, "{3D75F790-B927-4CD5-BC3E-391E44D36AD7}");
ZV_GUID(CLSID_Node, "{1C2C6C20-9C1D-412A-B559-F92A5B187E8D}");

// Enumerations of the library.
enum IOMode : LONG { ForReading = 1, ForWriting = 2, ForAppending = 8 };
// TristateUseDefault and TristateMixed share -2, so they compare equal and a switch cannot list
// both as cases; OpenTextFile's table defaults Format to TristateFalse and Mode to ForReading (1),
// and ForAppending is 8, not 3.
enum Tristate : LONG { TristateTrue = -1, TristateFalse = 0, TristateUseDefault = -2, TristateMixed = -2 };
enum ListViewConstants : LONG { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };

// Declared ahead because IFileManager::get_FileSystemObject answers it before its definition
// below.
struct IFileSysScript;

// ---------------------------------------------------------------- file manager

struct IFileManager : IDispatch {
    ZV_IID("{172E17C8-BF1F-4D56-B6C9-97AE011894F5}");
    ZV_BASE(IDispatch);
    virtual HRESULT BrowseFolder(const Bstr& InitCatalog, LONG* lVal) = 0;  // 1 chosen, 0 not
    virtual HRESULT get_FolderPath(Bstr* pVal) = 0;
    virtual HRESULT MsgBox(const Bstr& Message, const Bstr& Title, UINT Type, LONG* pVal) = 0;
    virtual HRESULT OpenFile(LONG* lVal) = 0;
    virtual HRESULT SaveFile(LONG* lVal) = 0;
    virtual HRESULT get_Filter(Bstr* pVal) = 0;
    virtual HRESULT put_Filter(const Bstr& newVal) = 0;
    virtual HRESULT get_Title(Bstr* pVal) = 0;
    virtual HRESULT put_Title(const Bstr& newVal) = 0;
    virtual HRESULT get_FileName(Bstr* pVal) = 0;
    virtual HRESULT put_FileName(const Bstr& newVal) = 0;
    // S_FALSE and null when the object has none.
    virtual HRESULT get_FileSystemObject(IFileSysScript** pVal) = 0;
    virtual HRESULT CreateDSN(const Bstr& Driver, const Bstr& Attributes) = 0;
    virtual HRESULT ExecHTML(const Bstr& Path) = 0;
    virtual HRESULT get_InitDir(Bstr* pVal) = 0;
    virtual HRESULT put_InitDir(const Bstr& newVal) = 0;
    // Starts a program (never through a shell) and waits for its end.
    virtual HRESULT Run(const Bstr& Path, const Bstr& parameters) = 0;
    virtual HRESULT ShowColor(LONG* pVal) = 0;
    virtual HRESULT get_Color(LONG* pVal) = 0;  // 0x00BBGGRR
    virtual HRESULT put_Color(LONG newVal) = 0;
    virtual HRESULT LoadXMLFile(const Bstr& FileName, Bstr* pVal) = 0;
    virtual HRESULT FormatDateTime(const Variant& Date, const Bstr& Format, Bstr* pResult) = 0;  // does nothing
    virtual HRESULT ShowHelp(const Bstr& Path, LONG Topic) = 0;                                  // does nothing
    virtual HRESULT SaveXMLFile(const Bstr& FileName, const Bstr& pVal) = 0;

protected:
    // Protected and non-virtual, as on the other method-bearing interfaces here: code holding the
    // pointer cannot delete the object, leaving its lifetime to reference counting.
    ~IFileManager() = default;
};

// ---------------------------------------------------------------- file-system object

// Hands the page the file-system object's own text streams, drives, files and folders.
struct IFileSysScript : IDispatch {
    ZV_IID("{D5F53AFA-84CB-4008-9324-59DF7E04F728}");
    ZV_BASE(IDispatch);
    // The streams, drives, files and folders these members answer are plain IDispatch, so callers
    // use them late-bound.
    virtual HRESULT CreateTextFile(const Bstr& FileName, LONG Overwrite, LONG Unicode, IDispatch** lVal) = 0;
    virtual HRESULT OpenTextFile(const Bstr& FileName, IOMode Mode, LONG Create, Tristate Format, IDispatch** lVal) = 0;
    virtual HRESULT BuildPath(const Bstr& Path, const Bstr& Name, Bstr* pbstrResult) = 0;
    virtual HRESULT GetDriveName(const Bstr& Path, Bstr* pbstrResult) = 0;
    virtual HRESULT GetParentFolderName(const Bstr& Path, Bstr* pbstrResult) = 0;
    virtual HRESULT GetFileName(const Bstr& Path, Bstr* pbstrResult) = 0;
    virtual HRESULT GetBaseName(const Bstr& Path, Bstr* pbstrResult) = 0;
    virtual HRESULT GetExtensionName(const Bstr& Path, Bstr* pbstrResult) = 0;
    virtual HRESULT GetAbsolutePathName(const Bstr& Path, Bstr* pbstrResult) = 0;
    // The Exists results come back as LONG, not VARIANT_BOOL; test them against 0 rather than
    // against one particular true value.
    virtual HRESULT FileExists(const Bstr& FileSpec, LONG* pfExists) = 0;
    virtual HRESULT FolderExists(const Bstr& FolderSpec, LONG* pfExists) = 0;
    virtual HRESULT GetDrive(const Bstr& DriveSpec, IDispatch** lVal) = 0;
    virtual HRESULT GetFile(const Bstr& FilePath, IDispatch** lVal) = 0;
    virtual HRESULT GetFolder(const Bstr& FolderPath, IDispatch** lVal) = 0;
    virtual HRESULT DeleteFile(const Bstr& FileSpec, LONG Force) = 0;
    virtual HRESULT DeleteFolder(const Bstr& FolderSpec, LONG Force) = 0;
    virtual HRESULT MoveFile(const Bstr& Source, const Bstr& Destination) = 0;
    virtual HRESULT MoveFolder(const Bstr& Source, const Bstr& Destination) = 0;
    virtual HRESULT CopyFile(const Bstr& Source, const Bstr& Destination, LONG OverWriteFiles) = 0;
    virtual HRESULT CopyFolder(const Bstr& Source, const Bstr& Destination, LONG OverWriteFiles) = 0;
    virtual HRESULT CreateFolder(const Bstr& Path, IDispatch** lVal) = 0;
    virtual HRESULT DriveExists(const Bstr& DriveSpec, LONG* pfExists) = 0;

protected:
    ~IFileSysScript() = default;
};

// Appends text to files through numbered handles.
struct IScriptFile : IDispatch {
    ZV_IID("{73053F35-B363-4A64-A859-E84B0E96A8DB}");
    ZV_BASE(IDispatch);
    virtual HRESULT Open(const Bstr& FileName, LONG Option, LONG* FileID) = 0;  // FileID -1 on failure
    // Takes the id Open answered; -1 marks a failed Open, so check for it before writing.
    virtual HRESULT Write(const Bstr& String, LONG FileID) = 0;
    virtual HRESULT Close(LONG FileID) = 0;

protected:
    ~IScriptFile() = default;
};

struct IFonts : IDispatch {
    ZV_IID("{1E50FB18-3987-428B-B0FF-36BC54743F8B}");
    ZV_BASE(IDispatch);
    virtual HRESULT FetchFonts() = 0;
    // Item indexes 0 to CountFont - 1: with CountFont 5 the last font is Item(4).
    virtual HRESULT get_CountFont(LONG* pVal) = 0;
    virtual HRESULT get_Item(LONG Index, Bstr* pVal) = 0;  // 0-based

protected:
    ~IFonts() = default;
};

// The base of every collection: a string index is a key (case matters), a
// number a 1-based position.
struct ICollection : IDispatch {
    ZV_IID("{3A941766-4E37-4488-976C-C02F6F31F949}");
    ZV_BASE(IDispatch);
    virtual HRESULT Clear() = 0;
    // Index follows the base rule: Remove("name") removes the entry keyed exactly "name" (not
    // "Name"), and Remove(2) the second entry.
    virtual HRESULT Remove(const Variant& Index) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(const Variant& Index, IDispatch** pVal) = 0;

protected:
    ~ICollection() = default;
};

// ---------------------------------------------------------------- list box and combo box

// What the four page controls share: the function a page wants called on Enter.
struct ICommon : IDispatch {
    ZV_IID("{C1817B30-1DA0-42B1-A212-A452B70A4137}");
    ZV_BASE(IDispatch);
    virtual HRESULT put_EventOK(const Variant& newVal) = 0;  // an object, else E_INVALIDARG

protected:
    ~ICommon() = default;
};

// Positions are 0-based.
struct IIBaseCtrl : ICommon {
    ZV_IID("{F9B4534C-70C0-4412-BACB-B34A9C681986}");
    ZV_BASE(ICommon);
    // Index is a 0-based position; the table defaults it to -1 and Description to an empty string,
    // so AddString("x") is a valid script call.
    virtual HRESULT AddString(const Bstr& NewString, const Bstr& Description, LONG Index) = 0;
    virtual HRESULT get_Item(LONG Index, Bstr* pVal) = 0;
    virtual HRESULT put_Item(LONG Index, const Bstr& newVal) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT Remove() = 0;  // every item
    virtual HRESULT get_Value(Bstr* pVal) = 0;
    virtual HRESULT put_Value(const Bstr& newVal) = 0;
    virtual HRESULT get_SelIndex(LONG* pVal) = 0;
    virtual HRESULT put_SelIndex(LONG newVal) = 0;
    virtual HRESULT get_Disabled(LONG* pVal) = 0;
    virtual HRESULT put_Disabled(LONG newVal) = 0;
    virtual HRESULT get_UseDescription(LONG* pVal) = 0;
    virtual HRESULT put_UseDescription(LONG newVal) = 0;

protected:
    ~IIBaseCtrl() = default;
};

struct IIEListBox : IIBaseCtrl {
    ZV_IID("{90ED095E-4792-4C5B-9C3A-E23E51F142D8}");
    ZV_BASE(IIBaseCtrl);
    // Selected and Text are indexed by position as Item is, so on a list box of 4 items the last
    // position is 3.
    virtual HRESULT get_Selected(LONG Index, LONG* pVal) = 0;
    virtual HRESULT put_Selected(LONG Index, LONG newVal) = 0;
    virtual HRESULT get_Text(LONG Index, Bstr* pVal) = 0;  // the description
    virtual HRESULT put_Text(LONG Index, const Bstr& newVal) = 0;
    // "Remove" with a position; without one it removes every item as the base's Remove does.
    virtual HRESULT RemoveAt(const Variant& Index) = 0;

protected:
    ~IIEListBox() = default;
};

struct IIEComboBox : IIBaseCtrl {
    ZV_IID("{826889AF-D038-488E-AD73-05C73ED5A529}");
    ZV_BASE(IIBaseCtrl);

protected:
    ~IIEComboBox() = default;
};

// Both event interfaces declare no vtable methods; a sink receives their events only through
// IDispatch, by the ids in the tables below.
struct _IIEListBoxEvents : IDispatch {
    ZV_IID("{1B14F4AC-FCB0-42B9-91E2-EAD5118C621F}");
    ZV_BASE(IDispatch);
};

struct _IIEComboBoxEvents : IDispatch {
    ZV_IID("{06336CE3-E543-4878-96E4-256CAA138E08}");
    ZV_BASE(IDispatch);
};

namespace zv::shell::dispid {
// _IIEListBoxEvents and _IIEComboBoxEvents
inline constexpr DISPID OnKillFocus = 1, OnSetFocus = 2, OnDbClick = 3, OnCloseUp = 4, OnDropDown = 5, OnEditChange = 6,
                        OnEditUpdate = 7, OnErrSpace = 8, OnSelChange = 9, OnSelCancel = 10, OnSelEndOk = 10,
                        OnDelete = 11, OnSelEndCancel = 11, OnChange = 12, OnLoad = 13, OnDestroy = 14, OnClick = 15;
// _IIEListViewEvents
inline constexpr DISPID LvDblClick = 1, LvItemClick = 2, LvClick = 3, LvItemChanged = 4, LvOnDelete = 5;
// _IIETreeViewEvents
inline constexpr DISPID TvNodeClick = 1, TvSelChanged = 2;
}  // namespace zv::shell::dispid

// ---------------------------------------------------------------- list view

struct IColumnHeaders;
// Declared ahead because IIEListView and the interfaces before them name these types before their
// definitions; IColumnHeader and IListSubItem need no such line since no earlier member names
// them.
struct IListItems;
struct IListItem;
struct IListSubItems;

// The list view: columns come from ColumnHeaders and rows from ListItems, and the ICommon base
// gives it EventOK.
struct IIEListView : ICommon {
    ZV_IID("{6876B3D9-E9A4-4132-A08E-22218EB0BE76}");
    ZV_BASE(ICommon);
    virtual HRESULT get_ColumnHeaders(IColumnHeaders** pVal) = 0;
    virtual HRESULT get_ListItems(IListItems** pVal) = 0;
    virtual HRESULT get_SelectedItem(IListItem** pVal) = 0;  // null when nothing is selected
    virtual HRESULT get_MultiSelect(LONG* pVal) = 0;
    virtual HRESULT put_MultiSelect(LONG newVal) = 0;
    virtual HRESULT get_Enabled(LONG* pVal) = 0;
    virtual HRESULT put_Enabled(LONG newVal) = 0;

protected:
    ~IIEListView() = default;
};

// Lookup comes from ICollection: Item("id") finds the column keyed exactly "id" and Item(1) the
// first in the collection, though IColumnHeader::Index counts columns from 0.
struct IColumnHeaders : ICollection {
    ZV_IID("{F379DBB4-B773-4E95-BD71-4E9F62E0EB04}");
    ZV_BASE(ICollection);
    // Takes every argument but Width, which the table defaults to -1, the value
    // IColumnHeader::Width reports when no width was given.
    virtual HRESULT Add(LONG Index, const Bstr& Key, const Bstr& Text, LONG Width) = 0;

protected:
    ~IColumnHeaders() = default;
};

struct IColumnHeader : IDispatch {
    ZV_IID("{01A55527-2B51-4F29-B47F-36670876D649}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Alignment(LONG* pVal) = 0;
    virtual HRESULT put_Alignment(LONG newVal) = 0;
    virtual HRESULT get_Index(LONG* pVal) = 0;  // 0-based column position
    virtual HRESULT put_Index(LONG newVal) = 0;
    virtual HRESULT get_Key(Bstr* pVal) = 0;
    virtual HRESULT put_Key(const Bstr& newVal) = 0;
    virtual HRESULT get_SubItemIndex(LONG* pVal) = 0;
    virtual HRESULT put_SubItemIndex(LONG newVal) = 0;
    virtual HRESULT get_Text(Bstr* pVal) = 0;
    virtual HRESULT put_Text(const Bstr& newVal) = 0;
    virtual HRESULT get_Width(LONG* pVal) = 0;  // -1: no width given
    virtual HRESULT put_Width(LONG newVal) = 0;
    virtual HRESULT Update() = 0;  // writes one more column into the window

protected:
    ~IColumnHeader() = default;
};

struct IListItems : ICollection {
    ZV_IID("{CD103053-9940-4DCF-AEF9-AA449612723C}");
    ZV_BASE(ICollection);
    // Appends to the collection; the window shows the row at Index - 1.
    virtual HRESULT Add(LONG Index, const Bstr& Key, const Bstr& Text, IListItem** pVal) = 0;

protected:
    ~IListItems() = default;
};

// Index here counts rows from 1, unlike IColumnHeader::Index, which counts columns from 0; a row
// added with Index 1 shows at window row 0.
struct IListItem : IDispatch {
    ZV_IID("{EC17671A-FE65-4CE9-87A1-0AEAF49955C7}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Height(LONG* pVal) = 0;
    virtual HRESULT put_Height(LONG newVal) = 0;
    virtual HRESULT get_Index(LONG* pVal) = 0;  // 1-based row position
    virtual HRESULT put_Index(LONG newVal) = 0;
    virtual HRESULT get_Key(Bstr* pVal) = 0;
    virtual HRESULT put_Key(const Bstr& newVal) = 0;
    virtual HRESULT get_Selected(LONG* pVal) = 0;
    virtual HRESULT put_Selected(LONG newVal) = 0;
    virtual HRESULT get_SubItems(LONG Index, Bstr* pVal) = 0;
    virtual HRESULT put_SubItems(LONG Index, const Bstr& newVal) = 0;
    virtual HRESULT get_Text(Bstr* pVal) = 0;
    virtual HRESULT put_Text(const Bstr& newVal) = 0;
    virtual HRESULT get_Width(LONG* pVal) = 0;
    virtual HRESULT put_Width(LONG newVal) = 0;
    virtual HRESULT Update() = 0;  // writes one more row into the window
    virtual HRESULT get_ListSubItems(IListSubItems** pVal) = 0;

protected:
    ~IListItem() = default;
};

// Answered by IListItem::get_ListSubItems; lookup by key or 1-based position comes from
// ICollection.
struct IListSubItems : ICollection {
    ZV_IID("{EACACC25-72A3-4910-AAEA-FD02E06E939D}");
    ZV_BASE(ICollection);
    virtual HRESULT Add(LONG Index, const Bstr& Key, const Bstr& Text) = 0;

protected:
    ~IListSubItems() = default;
};

struct IListSubItem : IDispatch {
    ZV_IID("{917FFD95-B104-43D8-AC0D-2D10BDCAF187}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Index(LONG* pVal) = 0;  // the column
    virtual HRESULT put_Index(LONG newVal) = 0;
    virtual HRESULT get_Key(Bstr* pVal) = 0;
    virtual HRESULT put_Key(const Bstr& newVal) = 0;
    virtual HRESULT get_Text(Bstr* pVal) = 0;
    virtual HRESULT put_Text(const Bstr& newVal) = 0;
    virtual HRESULT Update() = 0;

protected:
    ~IListSubItem() = default;
};

// Declares no vtable methods; the list view's events reach a sink only as dispatch ids through
// IDispatch.
struct _IIEListViewEvents : IDispatch {
    ZV_IID("{E4166D25-7D58-482E-9E8A-F1C57D7F683B}");
    ZV_BASE(IDispatch);
};

// ---------------------------------------------------------------- tree view

struct INodes;
struct INode;

// The tree view: nodes are built through Nodes, and since SelectedItem answers nothing, a script
// that needs a node object gets one from Nodes.Add or from NodeClick's pNode argument.
struct IIETreeView : ICommon {
    ZV_IID("{50781BAB-14B9-447E-BC83-0C3CA1957EB0}");
    ZV_BASE(ICommon);
    virtual HRESULT get_SelectedItem(INode** pVal) = 0;  // answers nothing
    virtual HRESULT get_Nodes(INodes** pVal) = 0;
    virtual HRESULT get_Enabled(LONG* pVal) = 0;
    virtual HRESULT put_Enabled(LONG newVal) = 0;

protected:
    ~IIETreeView() = default;
};

// Inherits Clear, Remove, Count and Item from ICollection, so nodes can also be reached by key or
// by 1-based position through Item.
struct INodes : ICollection {
    ZV_IID("{AA8136B8-B11A-4C88-BBA6-81FCF5B44612}");
    ZV_BASE(ICollection);
    // The new node goes under the last node added with the key Relative, else to the top.
    virtual HRESULT Add(const Bstr& Relative, const Variant& Relationship, const Bstr& Key, const Bstr& Text,
                        const Variant& Image, INode** pNode) = 0;

protected:
    ~INodes() = default;
};

struct INode : IDispatch {
    ZV_IID("{53B10951-B6BA-49B2-BBBB-534A5ECCB306}");
    ZV_BASE(IDispatch);
    // The navigation members answer nothing.
    virtual HRESULT get_Child(INode** pVal) = 0;
    virtual HRESULT get_Children(LONG* pVal) = 0;
    virtual HRESULT get_Expanded(LONG* pVal) = 0;
    virtual HRESULT get_Key(Bstr* pVal) = 0;
    virtual HRESULT put_Key(const Bstr& newVal) = 0;
    virtual HRESULT get_Index(LONG* pVal) = 0;
    virtual HRESULT put_Index(LONG newVal) = 0;
    virtual HRESULT get_Text(Bstr* pVal) = 0;
    virtual HRESULT put_Text(const Bstr& newVal) = 0;
    virtual HRESULT get_Image(Variant* pVal) = 0;
    virtual HRESULT put_Image(const Variant& newVal) = 0;
    virtual HRESULT get_Next(INode** pVal) = 0;
    virtual HRESULT get_Parent(INode** pVal) = 0;
    virtual HRESULT get_Previous(INode** pVal) = 0;
    virtual HRESULT get_Root(INode** pVal) = 0;
    virtual HRESULT Update() = 0;  // writes one more item into the window
    virtual HRESULT get_Selected(LONG* pVal) = 0;
    virtual HRESULT put_Selected(LONG newVal) = 0;

protected:
    ~INode() = default;
};

struct _IIETreeViewEvents : IDispatch {
    ZV_IID("{ECBE230C-7840-4464-A71D-FDE9FD80DB53}");
    ZV_BASE(IDispatch);
};

// ---------------------------------------------------------------- dispatch tables

// clang-format off
ZV_DISPATCH_TABLE(IFileManager)
{
    using I = IFileManager;
    // Getter and setter of each property share one id, and no member takes id 6. Run's parameters
    // argument defaults to an empty string, so Run(path) passes an empty parameter string, while
    // MsgBox needs all three arguments.
    static const DispatchTable t(uuidof<I>(), "IFileManager", {
        dispMethod<&I::BrowseFolder>(1, "BrowseFolder", {"InitCatalog"}),
        dispGet<&I::get_FolderPath>(2, "FolderPath"),
        dispMethod<&I::MsgBox>(3, "MsgBox", {"Message", "Title", "Type"}),
        dispMethod<&I::OpenFile>(4, "OpenFile"),
        dispMethod<&I::SaveFile>(5, "SaveFile"),
        dispGet<&I::get_Filter>(7, "Filter"),
        dispPut<&I::put_Filter>(7, "Filter", {"newVal"}),
        dispGet<&I::get_Title>(8, "Title"),
        dispPut<&I::put_Title>(8, "Title", {"newVal"}),
        dispGet<&I::get_FileName>(9, "FileName"),
        dispPut<&I::put_FileName>(9, "FileName", {"newVal"}),
        dispGet<&I::get_FileSystemObject>(10, "FileSystemObject"),
        dispMethod<&I::CreateDSN>(11, "CreateDSN", {"Driver", "Attributes"}),
        dispMethod<&I::ExecHTML>(12, "ExecHTML", {"Path"}),
        dispGet<&I::get_InitDir>(13, "InitDir"),
        dispPut<&I::put_InitDir>(13, "InitDir", {"newVal"}),
        dispMethod<&I::Run>(14, "Run", {"Path", ParamSpec("parameters", Variant(Bstr()))}),
        dispMethod<&I::ShowColor>(15, "ShowColor"),
        dispGet<&I::get_Color>(16, "Color"),
        dispPut<&I::put_Color>(16, "Color", {"newVal"}),
        dispMethod<&I::LoadXMLFile>(17, "LoadXMLFile", {"FileName"}),
        dispMethod<&I::FormatDateTime>(18, "FormatDateTime", {"Date", "Format"}),
        dispMethod<&I::ShowHelp>(19, "ShowHelp", {"Path", "Topic"}),
        dispMethod<&I::SaveXMLFile>(20, "SaveXMLFile", {"FileName", "pVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IFileSysScript)
{
    using I = IFileSysScript;
    // Omitted trailing arguments take the listed values: CreateTextFile gets Overwrite 1 and
    // Unicode 0, OpenTextFile Mode ForReading, Create 0 and Format TristateFalse, DeleteFile and
    // DeleteFolder Force 0, and CopyFile and CopyFolder OverWriteFiles 1. So CopyFile(a, b) passes
    // 1 for OverWriteFiles, while DeleteFile(a) passes 0 for Force.
    static const DispatchTable t(uuidof<I>(), "IFileSysScript", {
        dispMethod<&I::CreateTextFile>(1, "CreateTextFile",
                                       {"FileName", ParamSpec("Overwrite", Variant(1)),
                                        ParamSpec("Unicode", Variant(0))}),
        dispMethod<&I::OpenTextFile>(2, "OpenTextFile",
                                     {"FileName", ParamSpec("Mode", Variant(int32_t(ForReading))),
                                      ParamSpec("Create", Variant(0)),
                                      ParamSpec("Format", Variant(int32_t(TristateFalse)))}),
        dispMethod<&I::BuildPath>(3, "BuildPath", {"Path", "Name"}),
        dispMethod<&I::GetDriveName>(4, "GetDriveName", {"Path"}),
        dispMethod<&I::GetParentFolderName>(5, "GetParentFolderName", {"Path"}),
        dispMethod<&I::GetFileName>(6, "GetFileName", {"Path"}),
        dispMethod<&I::GetBaseName>(7, "GetBaseName", {"Path"}),
        dispMethod<&I::GetExtensionName>(8, "GetExtensionName", {"Path"}),
        dispMethod<&I::GetAbsolutePathName>(9, "GetAbsolutePathName", {"Path"}),
        dispMethod<&I::FileExists>(10, "FileExists", {"FileSpec"}),
        dispMethod<&I::FolderExists>(11, "FolderExists", {"FolderSpec"}),
        dispMethod<&I::GetDrive>(12, "GetDrive", {"DriveSpec"}),
        dispMethod<&I::GetFile>(13, "GetFile", {"FilePath"}),
        dispMethod<&I::GetFolder>(14, "GetFolder", {"FolderPath"}),
        dispMethod<&I::DeleteFile>(15, "DeleteFile", {"FileSpec", ParamSpec("Force", Variant(0))}),
        dispMethod<&I::DeleteFolder>(16, "DeleteFolder", {"FolderSpec", ParamSpec("Force", Variant(0))}),
        dispMethod<&I::MoveFile>(17, "MoveFile", {"Source", "Destination"}),
        dispMethod<&I::MoveFolder>(18, "MoveFolder", {"Source", "Destination"}),
        dispMethod<&I::CopyFile>(19, "CopyFile",
                                 {"Source", "Destination", ParamSpec("OverWriteFiles", Variant(1))}),
        dispMethod<&I::CopyFolder>(20, "CopyFolder",
                                   {"Source", "Destination", ParamSpec("OverWriteFiles", Variant(1))}),
        dispMethod<&I::CreateFolder>(21, "CreateFolder", {"Path"}),
        dispMethod<&I::DriveExists>(22, "DriveExists", {"DriveSpec"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IScriptFile)
{
    using I = IScriptFile;
    // Open's Option defaults to 0, so Open(name) is a valid call; Write and Close require the id.
    static const DispatchTable t(uuidof<I>(), "IScriptFile", {
        dispMethod<&I::Open>(1, "Open", {"FileName", ParamSpec("Option", Variant(0))}),
        dispMethod<&I::Write>(2, "Write", {"String", "FileID"}),
        dispMethod<&I::Close>(3, "Close", {"FileID"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IFonts)
{
    using I = IFonts;
    // Item at id 3 is not DISPID_VALUE, so scripts name it: fonts.Item(0), not fonts(0).
    static const DispatchTable t(uuidof<I>(), "IFonts", {
        dispMethod<&I::FetchFonts>(1, "FetchFonts"),
        dispGet<&I::get_CountFont>(2, "CountFont"),
        dispGet<&I::get_Item>(3, "Item", {"Index"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(ICollection)
{
    using I = ICollection;
    // Item at id 7 is not DISPID_VALUE and no _NewEnum is listed, so scripts call Item by name and
    // loop by position from 1 to Count instead of using For Each; the column, row, cell and node
    // collection tables all chain to this one.
    static const DispatchTable t(uuidof<I>(), "ICollection", {
        dispMethod<&I::Clear>(2, "Clear"),
        dispMethod<&I::Remove>(5, "Remove", {"Index"}),
        dispGet<&I::get_Count>(6, "Count"),
        dispGet<&I::get_Item>(7, "Item", {"Index"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(ICommon)
{
    using I = ICommon;
    // EventOK is set-only at id 21; the list box, combo box, list view and tree view tables all
    // reach it through their chains.
    static const DispatchTable t(uuidof<I>(), "ICommon", {
        dispPut<&I::put_EventOK>(21, "EventOK", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IIBaseCtrl)
{
    using I = IIBaseCtrl;
    // Chains to ICommon, so ids 1 to 8 here sit beside EventOK's 21; the list box and combo box
    // tables chain on to this one.
    static const DispatchTable t(uuidof<I>(), "IIBaseCtrl", {
        dispMethod<&I::AddString>(1, "AddString",
                                  {"NewString", ParamSpec("Description", Variant(u"")),
                                   ParamSpec("Index", Variant(-1))}),
        dispGet<&I::get_Item>(2, "Item", {"Index"}),
        dispPut<&I::put_Item>(2, "Item", {"Index", "newVal"}),
        dispGet<&I::get_Count>(3, "Count"),
        dispMethod<&I::Remove>(4, "Remove"),
        dispGet<&I::get_Value>(5, "Value"),
        dispPut<&I::put_Value>(5, "Value", {"newVal"}),
        dispGet<&I::get_SelIndex>(6, "SelIndex"),
        dispPut<&I::put_SelIndex>(6, "SelIndex", {"newVal"}),
        dispGet<&I::get_Disabled>(7, "Disabled"),
        dispPut<&I::put_Disabled>(7, "Disabled", {"newVal"}),
        dispGet<&I::get_UseDescription>(8, "UseDescription"),
        dispPut<&I::put_UseDescription>(8, "UseDescription", {"newVal"}),
    }, &DispatchTableOf<ICommon>::get(), &dispUpcast<IIBaseCtrl, ICommon>);
    return t;
}

ZV_DISPATCH_TABLE(IIEListBox)
{
    using I = IIEListBox;
    // Remove here sits at 102 with an optional Index, beside the base Remove at 4; called without
    // Index it removes every item as the base one does, and with Index it removes that position.
    static const DispatchTable t(uuidof<I>(), "IIEListBox", {
        dispGet<&I::get_Selected>(100, "Selected", {"Index"}),
        dispPut<&I::put_Selected>(100, "Selected", {"Index", "newVal"}),
        dispGet<&I::get_Text>(101, "Text", {"Index"}),
        dispPut<&I::put_Text>(101, "Text", {"Index", "newVal"}),
        dispMethod<&I::RemoveAt>(102, "Remove", {ParamSpec::opt("Index")}),
    }, &DispatchTableOf<IIBaseCtrl>::get(), &dispUpcast<IIEListBox, IIBaseCtrl>);
    return t;
}
// clang-format on

ZV_DISPATCH_TABLE(IIEComboBox)
{
    // Adds no ids: the combo box answers only the chained IIBaseCtrl and ICommon members.
    static const DispatchTable t(uuidof<IIEComboBox>(), "IIEComboBox", {}, &DispatchTableOf<IIBaseCtrl>::get(),
                                 &dispUpcast<IIEComboBox, IIBaseCtrl>);
    return t;
}

// clang-format off
ZV_DISPATCH_TABLE(_IIEListBoxEvents)
{
    // The list box fires only 1 to 3 and 8 to 11; its 10 and 11 are OnSelCancel and OnDelete,
    // while the combo box uses the same ids for OnSelEndOk and OnSelEndCancel, which is why the
    // zv::shell::dispid constants pair those names. A sink shared by both controls cannot tell
    // these events apart by id alone.
    static const DispatchTable t(uuidof<_IIEListBoxEvents>(), "_IIEListBoxEvents", {
        dispEvent(1, "OnKillFocus"),
        dispEvent(2, "OnSetFocus"),
        dispEvent(3, "OnDbClick"),
        dispEvent(8, "OnErrSpace"),
        dispEvent(9, "OnSelChange"),
        dispEvent(10, "OnSelCancel"),
        dispEvent(11, "OnDelete"),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IIEComboBoxEvents)
{
    // Fires every id from 1 to 15; these numbers must stay equal to the zv::shell::dispid
    // constants, which sink code matches on.
    static const DispatchTable t(uuidof<_IIEComboBoxEvents>(), "_IIEComboBoxEvents", {
        dispEvent(1, "OnKillFocus"),
        dispEvent(2, "OnSetFocus"),
        dispEvent(3, "OnDbClick"),
        dispEvent(4, "OnCloseUp"),
        dispEvent(5, "OnDropDown"),
        dispEvent(6, "OnEditChange"),
        dispEvent(7, "OnEditUpdate"),
        dispEvent(8, "OnErrSpace"),
        dispEvent(9, "OnSelChange"),
        dispEvent(10, "OnSelEndOk"),
        dispEvent(11, "OnSelEndCancel"),
        dispEvent(12, "OnChange"),
        dispEvent(13, "OnLoad"),
        dispEvent(14, "OnDestroy"),
        dispEvent(15, "OnClick"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IIEListView)
{
    using I = IIEListView;
    // ColumnHeaders, ListItems and SelectedItem are getters only, so the collections are changed
    // through their Add and Remove, never replaced.
    static const DispatchTable t(uuidof<I>(), "IIEListView", {
        dispGet<&I::get_ColumnHeaders>(2, "ColumnHeaders"),
        dispGet<&I::get_ListItems>(3, "ListItems"),
        dispGet<&I::get_SelectedItem>(4, "SelectedItem"),
        dispGet<&I::get_MultiSelect>(5, "MultiSelect"),
        dispPut<&I::put_MultiSelect>(5, "MultiSelect", {"newVal"}),
        dispGet<&I::get_Enabled>(6, "Enabled"),
        dispPut<&I::put_Enabled>(6, "Enabled", {"newVal"}),
    }, &DispatchTableOf<ICommon>::get(), &dispUpcast<IIEListView, ICommon>);
    return t;
}

ZV_DISPATCH_TABLE(IColumnHeaders)
{
    using I = IColumnHeaders;
    // Add sits at 1112, the same id IListItems uses for its Add, while IListSubItems uses 1;
    // Index, Key and Text are required.
    static const DispatchTable t(uuidof<I>(), "IColumnHeaders", {
        dispMethod<&I::Add>(1112, "Add", {"Index", "Key", "Text", ParamSpec("Width", Variant(-1))}),
    }, &DispatchTableOf<ICollection>::get(), &dispUpcast<IColumnHeaders, ICollection>);
    return t;
}

ZV_DISPATCH_TABLE(IColumnHeader)
{
    using I = IColumnHeader;
    static const DispatchTable t(uuidof<I>(), "IColumnHeader", {
        dispGet<&I::get_Alignment>(1, "Alignment"),
        dispPut<&I::put_Alignment>(1, "Alignment", {"newVal"}),
        dispGet<&I::get_Index>(2, "Index"),
        dispPut<&I::put_Index>(2, "Index", {"newVal"}),
        dispGet<&I::get_Key>(3, "Key"),
        dispPut<&I::put_Key>(3, "Key", {"newVal"}),
        dispGet<&I::get_SubItemIndex>(4, "SubItemIndex"),
        dispPut<&I::put_SubItemIndex>(4, "SubItemIndex", {"newVal"}),
        dispGet<&I::get_Text>(5, "Text"),
        dispPut<&I::put_Text>(5, "Text", {"newVal"}),
        dispGet<&I::get_Width>(6, "Width"),
        dispPut<&I::put_Width>(6, "Width", {"newVal"}),
        dispMethod<&I::Update>(7, "Update"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IListItems)
{
    using I = IListItems;
    // Add needs Index, Key and Text and answers the new IListItem; with Index 3 the row shows at
    // window row 2.
    static const DispatchTable t(uuidof<I>(), "IListItems", {
        dispMethod<&I::Add>(1112, "Add", {"Index", "Key", "Text"}),
    }, &DispatchTableOf<ICollection>::get(), &dispUpcast<IListItems, ICollection>);
    return t;
}

ZV_DISPATCH_TABLE(IListItem)
{
    using I = IListItem;
    // SubItems is indexed: the get takes Index, the put takes Index then the value; ListSubItems
    // at 101 answers the collection form.
    static const DispatchTable t(uuidof<I>(), "IListItem", {
        dispGet<&I::get_Height>(2, "Height"),
        dispPut<&I::put_Height>(2, "Height", {"newVal"}),
        dispGet<&I::get_Index>(3, "Index"),
        dispPut<&I::put_Index>(3, "Index", {"newVal"}),
        dispGet<&I::get_Key>(4, "Key"),
        dispPut<&I::put_Key>(4, "Key", {"newVal"}),
        dispGet<&I::get_Selected>(5, "Selected"),
        dispPut<&I::put_Selected>(5, "Selected", {"newVal"}),
        dispGet<&I::get_SubItems>(6, "SubItems", {"Index"}),
        dispPut<&I::put_SubItems>(6, "SubItems", {"Index", "newVal"}),
        dispGet<&I::get_Text>(7, "Text"),
        dispPut<&I::put_Text>(7, "Text", {"newVal"}),
        dispGet<&I::get_Width>(8, "Width"),
        dispPut<&I::put_Width>(8, "Width", {"newVal"}),
        dispMethod<&I::Update>(9, "Update"),
        dispGet<&I::get_ListSubItems>(101, "ListSubItems"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IListSubItems)
{
    using I = IListSubItems;
    // Add at id 1 requires Index, Key and Text and answers nothing.
    static const DispatchTable t(uuidof<I>(), "IListSubItems", {
        dispMethod<&I::Add>(1, "Add", {"Index", "Key", "Text"}),
    }, &DispatchTableOf<ICollection>::get(), &dispUpcast<IListSubItems, ICollection>);
    return t;
}

ZV_DISPATCH_TABLE(IListSubItem)
{
    using I = IListSubItem;
    // No table is chained, so only ids 1 to 4 answer.
    static const DispatchTable t(uuidof<I>(), "IListSubItem", {
        dispGet<&I::get_Index>(1, "Index"),
        dispPut<&I::put_Index>(1, "Index", {"newVal"}),
        dispGet<&I::get_Key>(2, "Key"),
        dispPut<&I::put_Key>(2, "Key", {"newVal"}),
        dispGet<&I::get_Text>(3, "Text"),
        dispPut<&I::put_Text>(3, "Text", {"newVal"}),
        dispMethod<&I::Update>(4, "Update"),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IIEListViewEvents)
{
    // ItemClick alone passes an argument, the item as VT_DISPATCH; these ids match the Lv
    // constants in zv::shell::dispid.
    static const DispatchTable t(uuidof<_IIEListViewEvents>(), "_IIEListViewEvents", {
        dispEvent(1, "DblClick"),
        dispEvent(2, "ItemClick", {{"Item", VT_DISPATCH}}),
        dispEvent(3, "Click"),
        dispEvent(4, "ItemChanged"),
        dispEvent(5, "OnDelete"),
    });
    return t;
}

ZV_DISPATCH_TABLE(IIETreeView)
{
    using I = IIETreeView;
    // Chains to ICommon for EventOK; SelectedItem at 1 answers nothing, so scripts work from the
    // INode that Nodes.Add answers or that NodeClick passes.
    static const DispatchTable t(uuidof<I>(), "IIETreeView", {
        dispGet<&I::get_SelectedItem>(1, "SelectedItem"),
        dispGet<&I::get_Nodes>(2, "Nodes"),
        dispGet<&I::get_Enabled>(3, "Enabled"),
        dispPut<&I::put_Enabled>(3, "Enabled", {"newVal"}),
    }, &DispatchTableOf<ICommon>::get(), &dispUpcast<IIETreeView, ICommon>);
    return t;
}

ZV_DISPATCH_TABLE(INodes)
{
    using I = INodes;
    // Every argument may be left out: Relative, Key and Text default to empty strings, and
    // Relationship and Image are optional. A Relative that no node carries puts the new node at
    // the top; Add("a", , "b", "B") after a node keyed "a" puts b under it, and if two nodes were
    // added with key "a", under the later one.
    static const DispatchTable t(uuidof<I>(), "INodes", {
        dispMethod<&I::Add>(1, "Add", {ParamSpec("Relative", Variant(u"")), ParamSpec::opt("Relationship"),
                                      ParamSpec("Key", Variant(u"")), ParamSpec("Text", Variant(u"")),
                                      ParamSpec::opt("Image")}),
    }, &DispatchTableOf<ICollection>::get(), &dispUpcast<INodes, ICollection>);
    return t;
}

ZV_DISPATCH_TABLE(INode)
{
    using I = INode;
    // Child, Next, Parent, Previous and Root are getters with no setter, Children and Expanded are
    // read-only too, while Key, Index, Text, Image and Selected can be set.
    static const DispatchTable t(uuidof<I>(), "INode", {
        dispGet<&I::get_Child>(1, "Child"),
        dispGet<&I::get_Children>(2, "Children"),
        dispGet<&I::get_Expanded>(3, "Expanded"),
        dispGet<&I::get_Key>(5, "Key"),
        dispPut<&I::put_Key>(5, "Key", {"newVal"}),
        dispGet<&I::get_Index>(6, "Index"),
        dispPut<&I::put_Index>(6, "Index", {"newVal"}),
        dispGet<&I::get_Text>(7, "Text"),
        dispPut<&I::put_Text>(7, "Text", {"newVal"}),
        dispGet<&I::get_Image>(8, "Image"),
        dispPut<&I::put_Image>(8, "Image", {"newVal"}),
        dispGet<&I::get_Next>(9, "Next"),
        dispGet<&I::get_Parent>(10, "Parent"),
        dispGet<&I::get_Previous>(11, "Previous"),
        dispGet<&I::get_Root>(12, "Root"),
        dispMethod<&I::Update>(13, "Update"),
        dispGet<&I::get_Selected>(14, "Selected"),
        dispPut<&I::put_Selected>(14, "Selected", {"newVal"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IIETreeViewEvents)
{
    // NodeClick passes the node as VT_DISPATCH; ids 1 and 2 match TvNodeClick and TvSelChanged.
    static const DispatchTable t(uuidof<_IIETreeViewEvents>(), "_IIETreeViewEvents", {
        dispEvent(1, "NodeClick", {{"pNode", VT_DISPATCH}}),
        dispEvent(2, "SelChanged"),
    });
    return t;
}
// clang-format on
