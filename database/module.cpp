// The ZVDB server: database access.

#include "catalogobjects.h"
#include "connection.h"
#include "connections.h"
#include "dbbrowser.h"
#include "deffield.h"
#include "deffields.h"
#include "defprocedure.h"
#include "defsql.h"
#include "deftable.h"
#include "platform/com/module.h"
#include "sqlobjects.h"

namespace {

const zv::ClassInfo kClasses[] = {
    {CLSID_Connections, "ZVDB", "Connections", "Connections Class", &createConnections, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_Connection, "ZVDB", "Connection", "Connection Class", &createConnection, zv::kNoFlags, LIBID_ZVDBLib},
    // Dialog pages list data sources and build connection strings with it.
    {CLSID_DBBrowser, "ZVDB", "DBBrowser", "DBBrowser Class", &createDBBrowser, zv::kCreatableFromPages,
     LIBID_ZVDBLib},
    {CLSID_DefTables, "ZVDB", "DefTables", "DefTables Class", &createDefTables, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefTable, "ZVDB", "DefTable", "DefTable Class", &createDefTable, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefFields, "ZVDB", "DefFields", "DefFields Class", &createDefFields, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefField, "ZVDB", "DefField", "DefField Class", &createDefField, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefProcedures, "ZVDB", "DefProcedures", "DefProcedures Class", &createDefProcedures, zv::kNoFlags,
     LIBID_ZVDBLib},
    {CLSID_DefProcedure, "ZVDB", "DefProcedure", "DefProcedure Class", &createDefProcedure, zv::kNoFlags,
     LIBID_ZVDBLib},
    {CLSID_DefSQLs, "ZVDB", "DefSQLs", "DefSQLs Class", &createDefSQLs, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefSQL, "ZVDB", "DefSQL", "DefSQL Class", &createDefSQL, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DBObject, "ZVDB", "DBObject", "DBObject Class", &createDBObject, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefCatalogs, "ZVDB", "DefCatalogs", "DefCatalogs Class", &createDefCatalogs, zv::kNoFlags,
     LIBID_ZVDBLib},
    {CLSID_DefCatalog, "ZVDB", "DefCatalog", "DefCatalog Class", &createDefCatalog, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefSchemas, "ZVDB", "DefSchemas", "DefSchemas Class", &createDefSchemas, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_DefSchema, "ZVDB", "DefSchema", "DefSchema Class", &createDefSchema, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_SQLCreator, "ZVDB", "SQLCreator", "SQLCreator Class", &createSQLCreator, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_SQLParser, "ZVDB", "SQLParser", "SQLParser Class", &createSQLParser, zv::kNoFlags, LIBID_ZVDBLib},
    {CLSID_SQLModel, "ZVDB", "SQLModel", "SQLModel Class", &createSQLModel, zv::kNoFlags, LIBID_ZVDBLib},
};

}  // namespace

ZV_MODULE(kClasses)
