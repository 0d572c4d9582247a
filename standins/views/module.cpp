/*
 * Registers the module's four classes in one table handed to ZV_MODULE; each entry pairs a class
 * id with its names, a factory made for that class, flags and the type library.
 */
#include "blockfmtparam.h"
#include "codefilesview.h"
#include "common/zvviews.h"
#include "platform/com/module.h"
#include "tasksview.h"
#include "zvview.h"

namespace {

using namespace zv::views;

// Three entries are controls; the block format parameter object carries no flags.
const zv::ClassInfo kClasses[] = {
    {CLSID_ZVView, "ZVViews", "ZVView", "ZVView Class", &zv::factoryFor<CZVView>, zv::kControl, LIBID_ZVViewsLib},
    {CLSID_ZVTasksViewCtrl, "ZVViews", "ZVTasksViewCtrl", "ZVTasksViewCtrl Class", &zv::factoryFor<CZVTasksViewCtrl>,
     zv::kControl, LIBID_ZVViewsLib},
    {CLSID_CodeFilesViewCtrl, "ZVViews", "CodeFilesViewCtrl", "CodeFilesViewCtrl Class",
     &zv::factoryFor<CCodeFilesViewCtrl>, zv::kControl, LIBID_ZVViewsLib},
    {CLSID_DEGetBlockFmtNamesParam, "ZVViews", "DEGetBlockFmtNamesParam", "DEGetBlockFmtNamesParam Class",
     &zv::factoryFor<CDEGetBlockFmtNamesParam>, zv::kNoFlags, LIBID_ZVViewsLib},
};

}  // namespace

ZV_MODULE(kClasses)
