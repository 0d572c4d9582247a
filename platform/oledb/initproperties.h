#pragma once
// Initialisation properties of a data source: the keywords of initialisation
// strings and the property identifiers they stand for, and the store in which
// a provider keeps them.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/oledb/initstring.h"
#include "platform/oledb/oledbtypes.h"

namespace zv::oledb {

struct InitKeyword {
    const char* keyword;  // "User ID"
    DBPROPID id;          // DBPROP_AUTH_USERID
    VARTYPE vt;           // VT_BSTR, VT_I4 or VT_BOOL
};
// In the order GetInitializationString writes them.
const std::vector<InitKeyword>& initKeywords();
const InitKeyword* findInitKeyword(std::string_view keyword);
const InitKeyword* findInitKeyword(DBPROPID id);

class InitProperties {
public:
    // Applies "Key=value" pairs (not "Provider"; keywords it does not know are
    // passed over); false when a value does not fit its property's type (a
    // timeout that is not a number).
    bool apply(const std::vector<KeyValue>& pairs, std::string* badKey = nullptr);
    std::vector<KeyValue> pairs(bool includePassword) const;

    void set(DBPROPID id, Variant value);
    void remove(DBPROPID id);
    std::optional<Variant> get(DBPROPID id) const;
    std::string text(DBPROPID id) const;  // "" when unset

    // IDBProperties for the DBINIT set.
    HRESULT getProperties(const std::vector<DBPROPIDSET>& sets, std::vector<DBPROPSET>* out) const;
    HRESULT setProperties(const std::vector<DBPROPSET>& sets);

private:
    std::map<DBPROPID, Variant> values_;
};

}  // namespace zv::oledb
