// libZVShell.so: the objects dialog pages create by ProgID.
#include "collection.h"
#include "filemanager.h"
#include "filesysscript.h"
#include "fonts.h"
#include "iecombobox.h"
#include "ielistbox.h"
#include "ielistview.h"
#include "ietreeview.h"
#include "listobjects.h"
#include "platform/com/module.h"
#include "scriptfile.h"

namespace {

using namespace zv::shellobjects;

// Every class in the table can be created from dialog pages and is programmable; the control flags
// below are added on top of this set.
constexpr unsigned kPage = zv::kCreatableFromPages | zv::kProgrammable;
// Controls: insertable, with their toolbox picture's resource number last in their row.
constexpr unsigned kPageControl = kPage | zv::kControl | zv::kInsertable;

// Each row gives a class id, the ProgID parts ("ZVShell" and the class name), a display name, the
// factory that builds the C++ class, the flags and the type library. Only the four control rows
// (IEListBox, IEComboBox, IEListView, IETreeView) use kPageControl and carry a trailing toolbox
// picture number. The collection and item classes, such as ColumnHeader, ListItem and Node, can
// also be created by pages on their own.
const zv::ClassInfo kClasses[] = {
    {CLSID_FileManager, "ZVShell", "FileManager", "FileManager Class", &zv::factoryFor<CFileManager>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_FileSysScript, "ZVShell", "FileSysScript", "FileSysScript Class", &zv::factoryFor<CFileSysScript>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_ScriptFile, "ZVShell", "ScriptFile", "ScriptFile Class", &zv::factoryFor<CScriptFile>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_Fonts, "ZVShell", "Fonts", "Fonts Class", &zv::factoryFor<CFonts>, kPage, LIBID_ZVSHELLLib},
    {CLSID_Collection, "ZVShell", "Collection", "Collection Class", &zv::factoryFor<CCollection>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_IEListBox, "ZVShell", "IEListBox", "IEListBox Class", &zv::factoryFor<CIEListBox>, kPageControl,
     LIBID_ZVSHELLLib, 112},
    {CLSID_IEComboBox, "ZVShell", "IEComboBox", "IEComboBox Class", &zv::factoryFor<CIEComboBox>, kPageControl,
     LIBID_ZVSHELLLib, 101},
    {CLSID_IEListView, "ZVShell", "IEListView", "IEListView Class", &zv::factoryFor<CIEListView>, kPageControl,
     LIBID_ZVSHELLLib, 118},
    {CLSID_ColumnHeaders, "ZVShell", "ColumnHeaders", "ColumnHeaders Class", &zv::factoryFor<CColumnHeaders>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_ColumnHeader, "ZVShell", "ColumnHeader", "ColumnHeader Class", &zv::factoryFor<CColumnHeader>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_ListItems, "ZVShell", "ListItems", "ListItems Class", &zv::factoryFor<CListItems>, kPage, LIBID_ZVSHELLLib},
    {CLSID_ListItem, "ZVShell", "ListItem", "ListItem Class", &zv::factoryFor<CListItem>, kPage, LIBID_ZVSHELLLib},
    {CLSID_ListSubItems, "ZVShell", "ListSubItems", "ListSubItems Class", &zv::factoryFor<CListSubItems>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_ListSubItem, "ZVShell", "ListSubItem", "ListSubItem Class", &zv::factoryFor<CListSubItem>, kPage,
     LIBID_ZVSHELLLib},
    {CLSID_IETreeView, "ZVShell", "IETreeView", "IETreeView Class", &zv::factoryFor<CIETreeView>, kPageControl,
     LIBID_ZVSHELLLib, 127},
    {CLSID_Nodes, "ZVShell", "Nodes", "Nodes Class", &zv::factoryFor<CNodes>, kPage, LIBID_ZVSHELLLib},
    {CLSID_Node, "ZVShell", "Node", "Node Class", &zv::factoryFor<CNode>, kPage, LIBID_ZVSHELLLib},
};

}  // namespace

// The whole table goes to ZV_MODULE, so adding a class means adding a row above and including its
// header at the top.
ZV_MODULE(kClasses)
