#pragma once
// CDBBrowser: what the connection dialogs need: the ODBC data source names of
// the machine, the installer's dialogs to create and manage them, and an OLE DB
// connection string built in the Data Links dialog, with the user name and
// password kept apart from it.

#include <string>
#include <vector>

#include "common/zvdb.h"
#include "platform/com/comobject.h"

namespace zv::database {

class CDBBrowser : public ComObject<CDBBrowser, IDBBrowser> {
public:
    HRESULT get_CountDSN(LONG* pVal) override;
    HRESULT get_ItemDSN(LONG Index, Bstr* pVal) override;
    HRESULT FetchDSN() override;
    HRESULT CreateDSN(LONG* lVal) override;
    HRESULT CreateConnectionString(LONG* pVal) override;
    HRESULT get_ConnectionString(Bstr* pVal) override;
    HRESULT put_ConnectionString(const Bstr& newVal) override;
    HRESULT get_Password(Bstr* pVal) override;
    HRESULT put_Password(const Bstr& newVal) override;
    HRESULT get_UserID(Bstr* pVal) override;
    HRESULT put_UserID(const Bstr& newVal) override;
    HRESULT ManageDSN() override;

private:
    HRESULT BuildConnectionString();

    std::vector<std::string> names_;
    Bstr connectionString_ = Bstr::empty();
    Bstr userId_ = Bstr::empty();
    Bstr password_ = Bstr::empty();
};

HRESULT createDBBrowser(REFIID riid, void** ppv);

}  // namespace zv::database
