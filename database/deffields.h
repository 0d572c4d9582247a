#pragma once
// CDefFields: the ordered fields of a table, procedure or statement, filled
// from catalog rows or result columns, and the operations its owners apply:
// primary keys, prefixes of joined sources, the component's field selection
// and the order.

#include <memory>
#include <string>
#include <vector>

#include "cataloglisting.h"
#include "common/zvdb.h"
#include "connectioncontext.h"
#include "deffield.h"
#include "platform/com/comobject.h"

namespace zv::database {

// A column of an executed statement, as described by the provider or driver.
struct ColumnDescription {
    std::string name;
    LONG type = 0;  // OLE DB type, or the ODBC SQL type over ODBC
    ULONG flags = 0;
    ULONG size = 0;
    LONG precision = 0;
    LONG scale = 0;
    LONG number = 0;  // from 1
};

// One entry of a component's "Fields" collection.
struct FieldSelection {
    std::string fieldName, alias, tableName;
};

class CDefFields : public ComObject<CDefFields, IDefFields> {
public:
    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(const Variant& Key, IDefField** pVal) override;

    void setContext(std::shared_ptr<CConnectionContext> context) { context_ = std::move(context); }

    CDefField* AddFromColumnRow(const CatalogRow& row, int oledb, const std::string* parent);
    CDefField* AddFromResultColumn(const ColumnDescription& column, int oledb);
    CDefField* AddFromParameterRow(const CatalogRow& row, int oledb);
    void MarkPrimaryKey(const std::string& columnName);
    HRESULT DropUnneededPrefixes();
    void ApplyFieldList(const std::vector<FieldSelection>& list);
    void SortByName();
    void SortByOrdinal();
    // Sorts by name when the connection's sort flag is set, else by position.
    void SortBySortFlag();
    void Clear() { fields_.clear(); }

    size_t size() const { return fields_.size(); }
    CDefField* at(size_t i) const { return fields_[i].get(); }
    CDefField* find(const std::string& name) const;

private:
    std::vector<ComPtr<CDefField>> fields_;
    std::shared_ptr<CConnectionContext> context_;
};

HRESULT createDefFields(REFIID riid, void** ppv);

}  // namespace zv::database
