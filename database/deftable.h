#pragma once
// CDefTable: one table or view of a connection, or a joined source of several
// listed tables ("customers c, orders o"): its columns and keys from the
// catalog, kept in step with the component's field selection, and its rows.

#include <memory>
#include <string>
#include <vector>

#include "common/zvdb.h"
#include "connectioncontext.h"
#include "platform/com/comobject.h"
#include "recordsource.h"

namespace zv::database {

class CDefTable : public ComObject<CDefTable, IDefTable, ISupportErrorInfo> {
public:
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
    HRESULT get_UseCustom(LONG* pVal) override;
    HRESULT put_UseCustom(LONG newVal) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    void setContext(std::shared_ptr<CConnectionContext> context);
    // Makes the table the joined source named by key (the spare table of a collection).
    void resetAsJoined(const std::string& key);

    std::string name, catalog, schema, type, description;
    int joined = 0;
    std::vector<FieldSelection> selection;

private:
    bool RefreshSelection();
    // S_OK, or the failure of the columns listing (reported), which leaves the table not loaded.
    HRESULT ReadColumns(const std::string& tableName, const std::string* prefix, LONG* offset);

    std::shared_ptr<CConnectionContext> context_;
    CRecordSource rs_;
    int loaded_ = 0;
    std::string lastLoadedName_;
    int loadMode_ = 0;
};

class CDefTables : public ComObject<CDefTables, IDefTables> {
public:
    CDefTables();
    HRESULT get_Item(const Variant& Key, IDBObject** pVal) override;
    HRESULT get_Count(LONG* pVal) override;

    void setContext(std::shared_ptr<CConnectionContext> context) { context_ = std::move(context); }
    void AddTable(const std::string& name, const std::string& catalog, const std::string& schema,
                  const std::string& type, const std::string& description);
    void Clear() { tables_.clear(); }
    size_t size() const { return tables_.size(); }
    CDefTable* at(size_t i) const { return tables_[i].get(); }

private:
    std::optional<size_t> FindQualified(const std::string& key) const;
    HRESULT MakeJoinedSource(const std::string& key, IDBObject** out);

    std::vector<ComPtr<CDefTable>> tables_;
    ComPtr<CDefTable> spare_;
    ComPtr<IDefSQL> spareSql_;
    std::shared_ptr<CConnectionContext> context_;
};

HRESULT createDefTable(REFIID riid, void** ppv);
HRESULT createDefTables(REFIID riid, void** ppv);

}  // namespace zv::database
