// The MarkupKit server: its five classes, marked programmable.

#include "common/markupkit.h"
#include "htmledithelper.h"
#include "htmlsourcehelper.h"
#include "htmltag.h"
#include "htmltagattr.h"
#include "htmltagattributes.h"
#include "platform/com/module.h"

namespace {

// Each entry ties a class identifier to two name strings, a display name, a factory creating the
// concrete class, the programmable flag and the type library. All five entries share the same
// prefix and library.
const zv::ClassInfo kClasses[] = {
    {CLSID_HTMLTag, "MarkupKit", "HTMLTag", "HTMLTag Class", &zv::factoryFor<zv::markup::CHTMLTag>, zv::kProgrammable,
     LIBID_MARKUPKITLib},
    {CLSID_HTMLTagAttr, "MarkupKit", "HTMLTagAttr", "HTMLTagAttr Class", &zv::factoryFor<zv::markup::CHTMLTagAttr>,
     zv::kProgrammable, LIBID_MARKUPKITLib},
    {CLSID_HTMLTagAttributes, "MarkupKit", "HTMLTagAttributes", "HTMLTagAttributes Class",
     &zv::factoryFor<zv::markup::CHTMLTagAttributes>, zv::kProgrammable, LIBID_MARKUPKITLib},
    {CLSID_HTMLEditHelper, "MarkupKit", "HTMLEditHelper", "HTMLEditHelper Class",
     &zv::factoryFor<zv::markup::CHTMLEditHelper>, zv::kProgrammable, LIBID_MARKUPKITLib},
    {CLSID_HTMLSourceHelper, "MarkupKit", "HTMLSourceHelper", "HTMLSourceHelper Class",
     &zv::factoryFor<zv::markup::CHTMLSourceHelper>, zv::kProgrammable, LIBID_MARKUPKITLib},
};

}  // namespace

// The module is built from this table, so adding a class means adding an entry to kClasses with
// its own identifier and factory.
ZV_MODULE(kClasses)
