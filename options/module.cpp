// The ZVOptions server: one class, the options store.

#include "optionsdata.h"
#include "platform/com/module.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_OptionsData, "ZVOptions", "OptionsData", "OptionsData Class", &zv::options::createOptionsData, zv::kNoFlags,
     LIBID_ZVOPTIONSLib},
};

}  // namespace

ZV_MODULE(kClasses)
