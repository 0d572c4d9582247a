#pragma once
// What every rowset of the stand-in shares: its column descriptions, its
// accessors and the copying of a row's values into a consumer's buffer.

#include <map>
#include <vector>

#include "platform/oledb/dataconvert.h"
#include "platform/oledb/oledb.h"

namespace zv::oledb {

using Row = std::vector<Value>;

class AccessorTable {
public:
    // Checks each binding against the columns (ordinals 1..n, a conversion
    // that exists) and keeps the accessor.
    HRESULT create(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING* bindings,
                   const std::vector<DBCOLUMNINFO>* columns, HACCESSOR* accessor, DBBINDSTATUS* status);
    HRESULT release(HACCESSOR accessor);
    const std::vector<DBBINDING>* find(HACCESSOR accessor) const;

private:
    std::map<HACCESSOR, std::vector<DBBINDING>> accessors_;
    HACCESSOR next_ = 1;
};

// Writes the bound columns of row into data; DB_S_ERRORSOCCURRED when some
// values could not be converted, DB_E_ERRORSOCCURRED when none could.
HRESULT fillRow(const Row& row, const std::vector<DBCOLUMNINFO>& columns, const std::vector<DBBINDING>& bindings,
                void* data);
// Reads one bound value (parameters): its status part says NULL or default.
HRESULT readBound(const DBBINDING& binding, const void* data, Value* out);
// Writes one bound value (output parameters).
void writeBound(const Value& value, const DBBINDING& binding, void* data);

}  // namespace zv::oledb
