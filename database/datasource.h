#pragma once
// CDataSource: one open database, reached through OLE DB (an initialisation
// string) or ODBC (a data source name). ODBC failures arrive as OdbcError.

#include <memory>
#include <string>

#include "common/zvdb.h"
#include "connectioncontext.h"
#include "platform/oledb/oledb.h"

namespace zv::database {

class CDataSource {
public:
    ~CDataSource() { Close(); }

    // Stores the strings and opens; throws OdbcError for an ODBC failure.
    HRESULT Open(const std::string& source, const std::string& user, const std::string& password,
                 DBConnectionType type);
    void Close();
    HRESULT MakeSession(CConnectionContext& context);
    std::string DbmsName() const;
    // The database the connection reached, where the driver names tables by catalog; else "".
    std::string CurrentCatalog() const;
    int oledb() const { return oledb_; }

    // The initialisation string an OLE DB open uses: user and password
    // appended, each value quoted so that it stays one value.
    static std::string InitString(const std::string& source, const std::string& user, const std::string& password);

private:
    int oledb_ = 0;
    ComPtr<IDBInitialize> dataSource_;
    std::string source_, user_, password_;
    std::shared_ptr<OdbcHandles> odbc_;
};

}  // namespace zv::database
