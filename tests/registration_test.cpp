// What the build registers for every module, as a client and the class
// registry read it: each class under its ProgID, programmable where its
// module says so, naming its type library, and each type library registered.

#include <gtest/gtest.h>

#include <string>

#include "common/browserscriptrunner.h"
#include "common/logger.h"
#include "common/markupkit.h"
#include "common/tamsindialog.h"
#include "common/tamsinhtmldialog.h"
#include "common/zv4fp3.h"
#include "common/zvdb.h"
#include "common/zvedax.h"
#include "common/zveditor.h"
#include "common/zvlang.h"
#include "common/zvoptions.h"
#include "common/zvproperties.h"
#include "common/zvregexp.h"
#include "common/zvschema.h"
#include "common/zvshell.h"
#include "platform/com/classregistry.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"

namespace {

struct Module {
    const char* library;  // the ProgID prefix
    std::vector<const char*> classes;
    GUID typeLib;
    bool programmable;
};

const Module kModules[] = {
    {"ZVSchema",
     {"SchemaComponent", "SchemaAction", "SchemaTemplate", "SchemaCollection", "SchemaCollectionObject",
      "SchemaProperty", "SchemaElements", "SchemaElement", "SchemaEvent"},
     LIBID_ZVSCHEMALib,
     true},
    {"ZVLang", {"ZVTranslations", "Languages"}, LIBID_ZVLANGLib, true},
    {"TamsinDialog", {"TamsinDialogCtrl", "TamsinExternal", "WBHost"}, LIBID_TAMSINDIALOGLib, true},
    {"TamsinHTMLDialog", {"HTMLDialog2"}, LIBID_TAMSINHTMLDIALOGLib, true},
    {"ZVShell",
     {"FileManager", "FileSysScript", "ScriptFile", "Fonts", "Collection", "IEListBox", "IEComboBox", "IEListView",
      "ColumnHeaders", "ColumnHeader", "ListItems", "ListItem", "ListSubItems", "ListSubItem", "IETreeView", "Nodes",
      "Node"},
     LIBID_ZVSHELLLib,
     true},
    {"ZVEdAx", {"CodeEditContainer"}, LIBID_ZVEDAXLib, true},
    {"ZVEDITOR", {"ZVEditorCtrl", "ZVEditorPropPage"}, LIBID_ZVEDITORLib, false},
    {"ZVEditor", {"ZorvaneEvents"}, LIBID_ZVEDITORLib, false},
    {"ZVProperties", {"ZVPropertiesCtrl"}, LIBID_ZVPROPERTIESLib, true},
    {"ZV4FP3", {"FPAddIn3"}, LIBID_ZV4FP3Lib, true},
    {"MarkupKit",
     {"HTMLTag", "HTMLTagAttr", "HTMLTagAttributes", "HTMLEditHelper", "HTMLSourceHelper"},
     LIBID_MARKUPKITLib,
     true},
    {"ZVRegExp", {"ZVRegExpCtrl", "MatchCollection", "MatchObj"}, LIBID_ZVRegExpLib, true},
    {"BrowserScriptRunner", {"BrowserScriptRunnerCtrl"}, LIBID_BROWSERSCRIPTRUNNERLib, true},
    {"Logger", {"LoggerCtrl"}, LIBID_LOGGERLib, true},
    {"ZVOptions", {"OptionsData"}, LIBID_ZVOPTIONSLib, false},
    {"ZVDB", {"Connections", "Connection", "DefSQL", "SQLCreator"}, LIBID_ZVDBLib, false},
};

TEST(Registration, EveryModuleAsItsClassesAndTypeLibrariesSay)
{
    zv::test::PrivateHives hives;
    const std::string classes = "Software\\Classes\\";
    for (const Module& m : kModules) {
        for (const char* name : m.classes) {
            const std::string progId = std::string(m.library) + "." + name + ".1";
            SCOPED_TRACE(progId);
            CLSID clsid{};
            ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
            const std::string key = classes + "CLSID\\" + clsid.toString();
            EXPECT_EQ(zv::reg::keyExists(HKEY_CLASSES_ROOT, "CLSID\\" + clsid.toString() + "\\Programmable"),
                      m.programmable);
            EXPECT_EQ(zv::reg::getString(HKEY_LOCAL_MACHINE, key + "\\TypeLib", ""), m.typeLib.toString());
        }
        EXPECT_TRUE(zv::reg::keyExists(HKEY_LOCAL_MACHINE, classes + "TypeLib\\" + m.typeLib.toString() + "\\1.0"))
            << m.library;
    }
}

// Controls that say how a container activates them carry the status value
// 131473 (activate when visible, inside-out, can't link inside, set client
// site first, recompose on resize) for the content aspect.
TEST(Registration, ControlsCarryTheirMiscStatus)
{
    zv::test::PrivateHives hives;
    for (const char* progId : {"ZVEDITOR.ZVEditorCtrl.1", "ZVEdAx.CodeEditContainer.1", "ZVShell.IEListBox.1"}) {
        SCOPED_TRACE(progId);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        const std::string key = "CLSID\\" + clsid.toString();
        EXPECT_TRUE(zv::reg::keyExists(HKEY_CLASSES_ROOT, key + "\\Control"));
        EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, key + "\\MiscStatus", ""), "0");
        EXPECT_EQ(zv::reg::getString(HKEY_CLASSES_ROOT, key + "\\MiscStatus\\1", ""), "131473");
    }
}

}  // namespace
