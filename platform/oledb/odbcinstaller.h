#pragma once
// The ODBC installer side: the drivers and data source names of unixODBC's
// configuration (odbcinst.ini, odbc.ini, $ODBCSYSINI, $ODBCINI), edited
// through its installer functions, and the two dialogs the installer offers
// (create one data source, manage them all), shown by the Qt part when a Qt
// application runs.

#include <optional>
#include <string>
#include <vector>

#include "platform/oledb/initstring.h"

namespace zv::odbc {

struct DriverInfo {
    std::string name;
    std::string description;
};

struct DataSourceEntry {
    std::string name;
    std::string driver;
    std::string description;
    bool system = false;                          // in the system's odbc.ini rather than the user's
    std::vector<zv::oledb::KeyValue> attributes;  // every other key, in file order
};

std::vector<DriverInfo> installedDrivers();
// The data sources of the user and of the system, each with its driver and description.
std::vector<DataSourceEntry> listDataSources();
std::optional<DataSourceEntry> readDataSource(const std::string& name, bool system);
// Why an entry cannot be written ("" when it can): the name, the driver and
// the attribute keys are checked, and no password is kept in a data source.
std::string checkDataSource(const DataSourceEntry& entry);
// Writes the entry whole, replacing a data source of the same name and kind.
bool writeDataSource(const DataSourceEntry& entry, std::string* error);
bool removeDataSource(const std::string& name, bool system, std::string* error);

class InstallerDialogs {
public:
    virtual ~InstallerDialogs() = default;
    // Non-zero when a data source was added.
    virtual int createDataSource(void* parent, const std::string& name) = 0;
    virtual bool manageDataSources(void* parent) = 0;
};

InstallerDialogs* installInstallerDialogs(InstallerDialogs* dialogs);
InstallerDialogs* installerDialogs();

// SQLCreateDataSource and SQLManageDataSources: without dialogs (no Qt
// application) they do nothing and answer 0 / false.
int createDataSource(void* parent, const std::string& name);
bool manageDataSources(void* parent);

}  // namespace zv::odbc
