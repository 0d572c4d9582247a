// The ZVSchema server: nine classes, of which clients create three; the others
// are registered but made only by the server itself.

#include "common/zvschema.h"
#include "platform/com/module.h"
#include "schemaaction.h"
#include "schemacomponent.h"
#include "schematemplate.h"

namespace zv::schema {

namespace {

// Pages inside the components folder read the code languages and definitions
// by script; the definitions only ever read files inside that folder.
constexpr unsigned kCreatable = zv::kCreatableFromPages | zv::kProgrammable;
// The classes only the server makes are registered all the same.
constexpr unsigned kMadeByTheServer = zv::kProgrammable;

const zv::ClassInfo kClasses[] = {
    {CLSID_SchemaComponent, "ZVSchema", "SchemaComponent", "SchemaComponent Class", &zv::factoryFor<CSchemaComponent>,
     kCreatable, LIBID_ZVSCHEMALib},
    {CLSID_SchemaAction, "ZVSchema", "SchemaAction", "SchemaAction Class", &zv::factoryFor<CSchemaAction>, kCreatable,
     LIBID_ZVSCHEMALib},
    {CLSID_SchemaTemplate, "ZVSchema", "SchemaTemplate", "SchemaTemplate Class", &zv::factoryFor<CSchemaTemplate>,
     kCreatable, LIBID_ZVSCHEMALib},
    {CLSID_SchemaCollection, "ZVSchema", "SchemaCollection", "SchemaCollection Class", nullptr, kMadeByTheServer,
     LIBID_ZVSCHEMALib},
    {CLSID_SchemaCollectionObject, "ZVSchema", "SchemaCollectionObject", "SchemaCollectionObject Class", nullptr,
     kMadeByTheServer, LIBID_ZVSCHEMALib},
    {CLSID_SchemaProperty, "ZVSchema", "SchemaProperty", "SchemaProperty Class", nullptr, kMadeByTheServer,
     LIBID_ZVSCHEMALib},
    {CLSID_SchemaElements, "ZVSchema", "SchemaElements", "SchemaElements Class", nullptr, kMadeByTheServer,
     LIBID_ZVSCHEMALib},
    {CLSID_SchemaElement, "ZVSchema", "SchemaElement", "SchemaElement Class", nullptr, kMadeByTheServer,
     LIBID_ZVSCHEMALib},
    {CLSID_SchemaEvent, "ZVSchema", "SchemaEvent", "SchemaEvent Class", nullptr, kMadeByTheServer, LIBID_ZVSCHEMALib},
};

}  // namespace

}  // namespace zv::schema

ZV_MODULE(zv::schema::kClasses)
