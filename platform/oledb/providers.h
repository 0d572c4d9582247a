#pragma once
// The provider registry: the name in an initialisation string's "Provider"
// (a ProgID, plain or versioned) picks the class that makes the data source.
// The provider over ODBC is registered from the start as "MSDASQL"
// (and "MSDASQL.1"); tests and other modules may add their own.

#include <string>
#include <string_view>
#include <vector>

#include "platform/oledb/oledb.h"

namespace zv::oledb {

using ProviderFactory = HRESULT (*)(REFIID riid, void** ppv);

struct ProviderInfo {
    std::string progId;       // "MSDASQL"; "MSDASQL.1" finds it as well
    std::string description;  // shown by the Data Links dialog
    CLSID clsid;
    ProviderFactory create = nullptr;
};

void registerProvider(const ProviderInfo& info);
void unregisterProvider(std::string_view progId);
// By plain or versioned ProgID (without case), or by "{clsid}"; null when unknown.
const ProviderInfo* findProvider(std::string_view name);
const ProviderInfo* findProvider(REFCLSID clsid);
std::vector<ProviderInfo> providers();

// The provider's versioned name for a data source object ("MSDASQL.1"), from
// its class identifier; "" when it has none the registry knows.
std::string providerNameOf(IUnknown* dataSource);

}  // namespace zv::oledb
