#pragma once
// CConnectionContext: what the catalog and command objects of one connection
// need: its session (OLE DB) or connection handle (ODBC), its catalog, schema
// and list choices, its last error, the component it serves (for texts,
// options and the database-type settings) and those settings. A connection's
// objects share it, so that they see the connection's current session.

#include <memory>
#include <string>

#include "databasesettings.h"
#include "platform/com/comptr.h"
#include "platform/oledb/odbcheaders.h"
#include "platform/oledb/odbcutil.h"
#include "sqltextscanner.h"

namespace zv::database {

// The ODBC connection of a data source, shared with the objects that use it;
// closing makes it unusable for all of them at once.
using OdbcHandles = zv::odbc::Connection;

class CConnectionContext {
public:
    ComPtr<IUnknown> session;  // IOpenRowset (OLE DB)
    int oledb = 0;
    int sortFlag = 0;
    std::shared_ptr<OdbcHandles> odbc;  // ODBC
    HRESULT lastError = 0;
    std::string lastErrorText;
    ComPtr<IDispatch> objectModel;
    ComPtr<IDispatch> translations;
    std::string catalog;
    std::string schema;
    std::string dbmsName;           // as the driver or provider reports it
    SqlSessionSettings sqlSession;  // read from the session after the connect
    // A statement ran since sqlSession was read: it may have changed the settings (a SELECT can,
    // set_config), so they are read again before the next value is written into SQL.
    bool sqlSessionStale = false;
    int useCustom = 1;
    CDatabaseSettings settings;

    SQLHDBC dbc() const { return odbc && odbc->connected ? odbc->dbc : SQL_NULL_HDBC; }
    // The ODBC connection while it is connected, else null.
    const zv::odbc::Connection* connection() const { return odbc && odbc->connected ? odbc.get() : nullptr; }
    std::string patternEscape() const { return odbc ? odbc->patternEscape : std::string(); }

    // The text of a translation key: through the object model's application,
    // else the translations object; E_FAIL with neither.
    HRESULT Translate(const char* key, std::string* text) const;
    // Translate, or fallback when the key has no text of its own.
    std::string TranslateOr(const char* key, const std::string& fallback) const;
    HRESULT ReadSortOption();
};

}  // namespace zv::database
