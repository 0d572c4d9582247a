#pragma once
// CDefProcedure: one stored procedure of a connection: its parameters from the
// catalog, the parameters the component declares, the call through the ODBC
// call escape, its result columns and rows.

#include <memory>
#include <string>
#include <vector>

#include "common/zvdb.h"
#include "connectioncontext.h"
#include "platform/com/comobject.h"
#include "recordsource.h"
#include "spparameter.h"

namespace zv::database {

class CDefProcedure : public ComObject<CDefProcedure, IDefProcedure, ISupportErrorInfo> {
public:
    CDefProcedure() : parameters_(CDefFields::create()) {}

    HRESULT OpenSchema() override;
    HRESULT get_Fields(IDefFields** pVal) override;
    HRESULT get_Name(Bstr* pVal) override;
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    HRESULT get_Eof(LONG* pVal) override;
    HRESULT CloseRecordset() override;
    HRESULT Refresh() override;
    HRESULT get_Catalog(Bstr* pVal) override;
    HRESULT get_Schema(Bstr* pVal) override;
    HRESULT get_Description(Bstr* pVal) override;
    HRESULT get_Type(Bstr* pVal) override;
    HRESULT get_Parameters(IDefFields** pVal) override;
    HRESULT Execute() override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    void setContext(std::shared_ptr<CConnectionContext> context);
    // Forgets the parameters, the call and its results (the spare procedure taking another name).
    void dropCachedState();
    // "{CALL name}", "{CALL name (?,?)}", "{ ? = CALL name (?)}".
    std::string CallText() const;
    // Reads the component's declared parameters; true when they changed.
    bool ReadDeclaredParameters();

    std::string name, catalog, schema, description;
    std::vector<SPParameter> callParameters;

private:
    HRESULT RunCall(CStatementCommand& command, bool wantColumns);

    std::shared_ptr<CConnectionContext> context_;
    CRecordSource rs_;
    ComPtr<CDefFields> parameters_;
    int parametersLoaded_ = 0;
    std::string lastCallText_;
    int executed_ = 0;
};

class CDefProcedures : public ComObject<CDefProcedures, IDefProcedures> {
public:
    CDefProcedures() : spare_(CDefProcedure::create()) {}
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(const Variant& Key, IDefProcedure** pVal) override;

    void setContext(std::shared_ptr<CConnectionContext> context) { context_ = std::move(context); }
    void AddProcedure(const std::string& name, const std::string& catalog, const std::string& schema,
                      const std::string& description);
    // Empties the list and drops the spare procedure's cached state.
    void Clear();
    size_t size() const { return items_.size(); }

private:
    std::vector<ComPtr<CDefProcedure>> items_;
    ComPtr<CDefProcedure> spare_;
    std::shared_ptr<CConnectionContext> context_;
};

HRESULT createDefProcedure(REFIID riid, void** ppv);
HRESULT createDefProcedures(REFIID riid, void** ppv);

}  // namespace zv::database
