// libZVShell.so: the objects dialog pages create by ProgID.
#include <dlfcn.h>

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
#include "platform/registry/registry.h"
#include "scriptfile.h"

namespace {

using namespace zv::shellobjects;

constexpr unsigned kPage = zv::kCreatableFromPages | zv::kProgrammable;
constexpr unsigned kPageControl = kPage | zv::kControl;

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
     LIBID_ZVSHELLLib},
    {CLSID_IEComboBox, "ZVShell", "IEComboBox", "IEComboBox Class", &zv::factoryFor<CIEComboBox>, kPageControl,
     LIBID_ZVSHELLLib},
    {CLSID_IEListView, "ZVShell", "IEListView", "IEListView Class", &zv::factoryFor<CIEListView>, kPageControl,
     LIBID_ZVSHELLLib},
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
     LIBID_ZVSHELLLib},
    {CLSID_Nodes, "ZVShell", "Nodes", "Nodes Class", &zv::factoryFor<CNodes>, kPage, LIBID_ZVSHELLLib},
    {CLSID_Node, "ZVShell", "Node", "Node Class", &zv::factoryFor<CNode>, kPage, LIBID_ZVSHELLLib},
};

// The toolbox picture of each control, by its resource number.
int toolboxBitmap(const CLSID& clsid)
{
    if (clsid == CLSID_IEListBox) return 112;
    if (clsid == CLSID_IEComboBox) return 101;
    if (clsid == CLSID_IEListView) return 118;
    return 127;
}

// What the class registry does not write by itself: the controls insertable
// with their toolbox picture, status and version.
LONG registerExtras(const std::string& modulePath)
{
    using namespace zv::reg;
    const std::string classes = "Software\\Classes\\";
    LONG rc = 0;
    for (const zv::ClassInfo& info : kClasses) {
        const std::string key = classes + "CLSID\\" + info.clsid.toString();
        if (!(info.flags & zv::kControl)) continue;
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\Insertable", "", "");
        if (rc == 0)
            rc = setString(HKEY_LOCAL_MACHINE, key + "\\ToolboxBitmap32", "",
                           modulePath + ", " + std::to_string(toolboxBitmap(info.clsid)));
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\MiscStatus", "", "0");
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\MiscStatus\\1", "", "131473");
        if (rc == 0) rc = setString(HKEY_LOCAL_MACHINE, key + "\\Version", "", "1.0");
    }
    return rc;
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return zv::moduleGetClassObject(kClasses, clsid, riid, ppv);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return zv::moduleCanUnloadNow(); }

ZV_EXPORT HRESULT DllRegisterServer()
{
    const void* self = reinterpret_cast<const void*>(&DllGetClassObject);
    HRESULT hr = zv::moduleRegister(kClasses, self);
    if (FAILED(hr)) return hr;
    Dl_info where{};
    const std::string path = dladdr(self, &where) && where.dli_fname ? where.dli_fname : "libZVShell.so";
    return registerExtras(path) == 0 ? S_OK : E_FAIL;
}

ZV_EXPORT HRESULT DllUnregisterServer() { return zv::moduleUnregister(kClasses); }
