/*
 * Lists the action files on disk for one side. load finds <components>/Actions/<side> and records
 * its visible, non-symlink sub-folders as sorted categories. allActions and actionsOf then read
 * the .xml files of those folders again on every call; nothing is cached. load must run first, and
 * the category numbers that allActions gives out are positions in categories() as of the last
 * load.
 */
#include "actioncatalog.h"

#include <algorithm>

#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace zv::properties {

namespace fs = std::filesystem;

namespace {

// Returns the stems of the non-hidden regular files whose extension is .xml in any letter case
// (Open.XML gives Open), in directory order and unsorted. A folder that cannot be opened sets ec
// and gives an empty list rather than throwing.
std::vector<std::string> actionFiles(const fs::path& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const fs::path& p = e.path();
        if (zv::paths::isHidden(p) || e.is_directory(ec) || !e.is_regular_file(ec)) continue;
        std::string ext = p.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".xml") out.push_back(p.stem().string());
    }
    return out;
}

}  // namespace

// Both members are reset first, so a failed load keeps no categories from an earlier one.
bool ActionCatalog::load(const fs::path& components, const std::string& side)
{
    categories_.clear();
    base_.clear();
    // The folders are written "Server" and "Client"; callers ask for "server" and "client".
    std::optional<fs::path> base = zv::paths::resolveInside(components, "Actions/" + side);
    std::error_code ec;
    if (!base || !fs::is_directory(*base, ec)) {
        // The plain joined path is still stored so that the caller can show which folder was
        // looked for.
        base_ = components / "Actions" / side;
        return false;
    }
    base_ = *base;
    // is_directory follows links, so the is_symlink test is what keeps linked folders out.
    for (const fs::directory_entry& e : fs::directory_iterator(base_, ec))
        if (!zv::paths::isHidden(e.path()) && e.is_directory(ec) && !e.is_symlink(ec))
            categories_.push_back(e.path().filename().string());
    std::sort(categories_.begin(), categories_.end());
    return true;
}

std::vector<CatalogAction> ActionCatalog::allActions() const
{
    std::vector<CatalogAction> out;
    // Numbers are i + 1, which leaves 0 for the entries of actionsOf; an action in the second
    // sorted folder gets 2.
    for (size_t i = 0; i < categories_.size(); ++i)
        for (std::string& name : actionFiles(base_ / categories_[i])) out.push_back({std::move(name), int(i + 1)});
    // Names that compareNoCase ranks equal fall back to byte order, and identical names from
    // several folders go by category number.
    std::sort(out.begin(), out.end(), [](const CatalogAction& a, const CatalogAction& b) {
        if (const int c = zv::text::compareNoCase(a.name, b.name)) return c < 0;
        return a.name != b.name ? a.name < b.name : a.category < b.category;
    });
    return out;
}

std::vector<CatalogAction> ActionCatalog::actionsOf(const std::string& category) const
{
    std::vector<CatalogAction> out;
    // A name that isPlainName rejects is refused before it is joined to base_.
    if (!zv::paths::isPlainName(category)) return out;
    for (std::string& name : actionFiles(base_ / category)) out.push_back({std::move(name), 0});
    std::sort(out.begin(), out.end(), [](const CatalogAction& a, const CatalogAction& b) {
        if (const int c = zv::text::compareNoCase(a.name, b.name)) return c < 0;
        return a.name < b.name;
    });
    return out;
}

}  // namespace zv::properties
