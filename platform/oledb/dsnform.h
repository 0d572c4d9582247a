#pragma once
// What the data source dialogs show and do, without a screen: the editor of
// one data source (name, driver, description, user or system, attributes)
// and the list of all of them with add, configure and remove.

#include <string>
#include <vector>

#include "platform/oledb/odbcinstaller.h"

namespace zv::odbc {

class DsnEditForm {
public:
    // A new data source (empty entry) or an existing one to configure.
    explicit DsnEditForm(DataSourceEntry entry, bool isNew);

    DataSourceEntry& entry() { return entry_; }
    const DataSourceEntry& entry() const { return entry_; }
    bool isNew() const { return isNew_; }
    bool nameEditable() const { return isNew_; }
    const std::vector<DriverInfo>& drivers() const { return drivers_; }

    void addAttribute() { entry_.attributes.push_back({"", ""}); }
    void removeAttribute(int row);

    // Why it cannot be saved ("" when it can); a new name that is taken counts.
    std::string check() const;
    // Writes it (and, when configuring under a new kind, removes the old one).
    bool save(std::string* error);

private:
    DataSourceEntry entry_;
    DataSourceEntry original_;
    bool isNew_;
    std::vector<DriverInfo> drivers_;
};

class DsnListForm {
public:
    DsnListForm() { refresh(); }
    void refresh() { entries_ = listDataSources(); }
    const std::vector<DataSourceEntry>& entries() const { return entries_; }
    bool remove(int row, std::string* error);

private:
    std::vector<DataSourceEntry> entries_;
};

}  // namespace zv::odbc
