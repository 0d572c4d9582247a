#pragma once
// What the Add Action dialog lists: the categories (sub-folders) under
// <components>/Actions/<side> and the actions (*.xml files, without the
// extension) in each.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zv::properties {

struct CatalogAction {
    std::string name;
    int category = 0;  // 1-based position in categories(); 0 when listed for one category
};

class ActionCatalog {
public:
    // False when the side's folder does not exist (nothing listed).
    bool load(const std::filesystem::path& components, const std::string& side);
    const std::filesystem::path& base() const { return base_; }
    // Categories in one fixed order, so that numbers stay valid.
    const std::vector<std::string>& categories() const { return categories_; }
    // Every action of every category, sorted by name (then by category).
    std::vector<CatalogAction> allActions() const;
    // The actions of one category, sorted; empty when it has no folder.
    std::vector<CatalogAction> actionsOf(const std::string& category) const;

private:
    std::filesystem::path base_;
    std::vector<std::string> categories_;
};

}  // namespace zv::properties
