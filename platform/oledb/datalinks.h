#pragma once
// The Data Links dialog: the settings it edits, the model that reads them from
// and turns them into a data source (what the dialog's buttons do, usable
// without a screen), and the hook through which the Qt dialog is shown.
// Without an installed prompt (no Qt application), the dialog counts as
// cancelled.

#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/oledb/initstring.h"
#include "platform/oledb/oledb.h"

namespace zv::oledb {

struct DataLinkSettings {
    std::string provider = "MSDASQL.1";
    std::string dataSource;      // the ODBC data source name
    std::string providerString;  // Extended Properties: an ODBC connection string
    std::string userId;
    std::string password;
    bool blankPassword = false;  // connect with an empty password on purpose
    bool savePassword = false;   // Persist Security Info
    std::string initialCatalog;
    int connectTimeout = 0;  // seconds; 0: the provider's default
};

class DataLinkModel {
public:
    // The settings of a data source object (its provider and initialisation properties).
    static DataLinkSettings fromDataSource(IUnknown* dataSource);
    static DataLinkSettings fromInitString(const std::string& initString);
    static std::string initializationString(const DataLinkSettings& settings, bool includePassword);
    // An uninitialised data source with these settings.
    static HRESULT createDataSource(const DataLinkSettings& settings, IUnknown** dataSource);
    // Connects and disconnects; false with the provider's message when it fails.
    static bool testConnection(const DataLinkSettings& settings, std::string* message);
    // The ODBC data source names of the user and of the system, sorted.
    static std::vector<std::string> dataSourceNames();
    // The error text the thread's error info carries (every record, one a line).
    static std::string takeErrorText();
};

class DataLinksPrompt {
public:
    virtual ~DataLinksPrompt() = default;
    // Edits settings; false when the user cancels.
    virtual bool prompt(void* parent, DataLinkSettings& settings) = 0;
};

// Makes prompt the process's Data Links dialog and answers the one before.
DataLinksPrompt* installDataLinksPrompt(DataLinksPrompt* prompt);
DataLinksPrompt* dataLinksPrompt();

class ScopedDataLinksPrompt {
public:
    explicit ScopedDataLinksPrompt(DataLinksPrompt* p) : previous_(installDataLinksPrompt(p)) {}
    ~ScopedDataLinksPrompt() { installDataLinksPrompt(previous_); }
    ScopedDataLinksPrompt(const ScopedDataLinksPrompt&) = delete;
    ScopedDataLinksPrompt& operator=(const ScopedDataLinksPrompt&) = delete;

private:
    DataLinksPrompt* previous_;
};

}  // namespace zv::oledb
