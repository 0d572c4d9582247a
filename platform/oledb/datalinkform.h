#pragma once
// What the Data Links dialog shows and does, without a screen: the provider,
// the data source given by name or by connection string, the log-on fields
// and their enabled states, the connection test and the check before OK.

#include <string>
#include <vector>

#include "platform/oledb/datalinks.h"
#include "platform/oledb/providers.h"

namespace zv::oledb {

class DataLinkForm {
public:
    explicit DataLinkForm(DataLinkSettings settings);

    const std::vector<ProviderInfo>& providers() const { return providers_; }
    int providerIndex() const { return providerIndex_; }
    void setProviderIndex(int index);

    // The data source is given by its name (a DSN) or by an ODBC connection string.
    bool useConnectionString() const { return useConnectionString_; }
    void setUseConnectionString(bool on) { useConnectionString_ = on; }
    const std::vector<std::string>& dataSourceNames() const { return dsns_; }
    void refreshDataSourceNames();

    DataLinkSettings& settings() { return settings_; }
    const DataLinkSettings& settings() const { return settings_; }

    bool dataSourceNameEnabled() const { return !useConnectionString_; }
    bool connectionStringEnabled() const { return useConnectionString_; }
    bool passwordEnabled() const { return !settings_.blankPassword; }

    // Why OK cannot close the dialog ("" when it can).
    std::string check() const;
    // The settings the dialog returns: the field of the mode not chosen is dropped.
    DataLinkSettings result() const;
    // Tries the settings; the text to show.
    bool test(std::string* message) const;

private:
    DataLinkSettings settings_;
    std::vector<ProviderInfo> providers_;
    std::vector<std::string> dsns_;
    int providerIndex_ = 0;
    bool useConnectionString_ = false;
};

}  // namespace zv::oledb
