/*
 * Backs the data source editor and list. DsnEditForm edits a copy of one entry and keeps original_
 * to tell whether its user or system kind changed. save() runs check() before writing through the
 * installer functions. DsnListForm mirrors listDataSources() and reloads it after each removal
 * attempt.
 */
#include "platform/oledb/dsnform.h"

#include "platform/text/text.h"

namespace zv::odbc {

DsnEditForm::DsnEditForm(DataSourceEntry entry, bool isNew)
    : entry_(std::move(entry)), original_(entry_), isNew_(isNew), drivers_(installedDrivers())
{
    // original_ was copied in the initialiser list, so it keeps the entry as passed, without this
    // default driver.
    if (isNew_ && entry_.driver.empty() && !drivers_.empty()) entry_.driver = drivers_.front().name;
}

void DsnEditForm::removeAttribute(int row)
{
    if (row >= 0 && row < static_cast<int>(entry_.attributes.size()))
        entry_.attributes.erase(entry_.attributes.begin() + row);
}

std::string DsnEditForm::check() const
{
    DataSourceEntry e = entry_;
    // Rows left empty in the table are no attributes.
    std::erase_if(e.attributes, [](const zv::oledb::KeyValue& kv) {
        return zv::text::trim(kv.key).empty() && zv::text::trim(kv.value).empty();
    });
    std::string problem = checkDataSource(e);
    if (!problem.empty()) return problem;
    // Only a new entry, or one moved between user and system, can clash with another name, since
    // the name is editable only when new. The match ignores case and surrounding blanks and looks
    // only within the same kind.
    bool renamedOrMoved = isNew_ || e.system != original_.system;
    if (renamedOrMoved) {
        for (const auto& other : listDataSources())
            if (other.system == e.system && zv::text::equalsNoCase(other.name, zv::text::trim(e.name)))
                return "A data source named \"" + other.name + "\" already exists.";
    }
    return "";
}

bool DsnEditForm::save(std::string* error)
{
    std::string problem = check();
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    DataSourceEntry e = entry_;
    std::erase_if(e.attributes, [](const zv::oledb::KeyValue& kv) {
        return zv::text::trim(kv.key).empty() && zv::text::trim(kv.value).empty();
    });
    // Writing comes before removing the old entry, so a failed write leaves the old one in place.
    // An error from removing the old entry is not reported.
    if (!writeDataSource(e, error)) return false;
    if (!isNew_ && original_.system != e.system) removeDataSource(original_.name, original_.system, nullptr);
    original_ = e;
    isNew_ = false;
    return true;
}

bool DsnListForm::remove(int row, std::string* error)
{
    if (row < 0 || row >= static_cast<int>(entries_.size())) return false;
    const DataSourceEntry& e = entries_[static_cast<size_t>(row)];
    bool ok = removeDataSource(e.name, e.system, error);
    // The list is reloaded whether or not the removal worked, so it shows what the store now
    // holds.
    refresh();
    return ok;
}

}  // namespace zv::odbc
