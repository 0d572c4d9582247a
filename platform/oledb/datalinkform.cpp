/*
 * Holds the Data Links dialog's state as plain data. The constructor picks the provider and the
 * data source mode from the incoming settings, and the setters and settings() then edit them.
 * check() gates both OK and test(), and result() builds the settings that the connection test and
 * the caller receive.
 */
#include "platform/oledb/datalinkform.h"

#include "platform/text/text.h"

namespace zv::oledb {

DataLinkForm::DataLinkForm(DataLinkSettings settings) : settings_(std::move(settings)), providers_(oledb::providers())
{
    // When the settings name no registered provider, providerIndex_ stays 0 and result() writes
    // the first provider.
    const ProviderInfo* current = findProvider(settings_.provider);
    for (size_t i = 0; i < providers_.size(); ++i)
        if (current && providers_[i].clsid == current->clsid) providerIndex_ = static_cast<int>(i);
    // Connection string mode is chosen only when no DSN is set but a provider string is, e.g.
    // dataSource "" with providerString "DSN=x;UID=y".
    useConnectionString_ = settings_.dataSource.empty() && !settings_.providerString.empty();
    refreshDataSourceNames();
}

void DataLinkForm::setProviderIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(providers_.size())) return;
    providerIndex_ = index;
    settings_.provider = providers_[static_cast<size_t>(index)].progId + ".1";
}

void DataLinkForm::refreshDataSourceNames() { dsns_ = DataLinkModel::dataSourceNames(); }

std::string DataLinkForm::check() const
{
    if (providers_.empty()) return "No OLE DB provider is registered.";
    if (useConnectionString_) {
        if (zv::text::trim(settings_.providerString).empty()) return "Enter a connection string.";
        if (!parseOdbcString(settings_.providerString)) return "The connection string is not valid.";
    } else if (zv::text::trim(settings_.dataSource).empty()) {
        return "Select or enter a data source name.";
    }
    if (settings_.connectTimeout < 0) return "The connect timeout must be zero or more seconds.";
    return "";
}

DataLinkSettings DataLinkForm::result() const
{
    DataLinkSettings s = settings_;
    if (!providers_.empty()) s.provider = providers_[static_cast<size_t>(providerIndex_)].progId + ".1";
    if (useConnectionString_)
        s.dataSource.clear();
    else
        s.providerString.clear();
    if (s.blankPassword) s.password.clear();
    return s;
}

bool DataLinkForm::test(std::string* message) const
{
    std::string problem = check();
    if (!problem.empty()) {
        if (message) *message = problem;
        return false;
    }
    return DataLinkModel::testConnection(result(), message);
}

}  // namespace zv::oledb
