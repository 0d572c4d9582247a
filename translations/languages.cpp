/*
 * Lists the interface languages of a components folder and serves them as a collection.
 * listLanguages reads the Translations\IDE folder inside it, keeps visible regular files ending in
 * .txt in any case, strips that extension and sorts the names by code unit. CLanguages holds the
 * resulting vector and answers Count, Item and the enumerator from it alone.
 */
#include "languages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/com/enumerators.h"
#include "platform/com/outparam.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace zv::translations {

namespace fs = std::filesystem;

HRESULT CLanguages::get__NewEnum(IUnknown** pVal) { return zv::handOut(zv::makeEnumString(names_), pVal); }

HRESULT CLanguages::get_Item(LONG Index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    if (names_.empty()) return E_FAIL;
    // Item is 1-based and clamps low: Index 1, 0 or -3 all read names_[0]. With four names, Index
    // 5 gives at 4 and fails below.
    size_t at = Index <= 1 ? 0 : static_cast<size_t>(Index) - 1;
    if (at >= names_.size()) return E_FAIL;
    *pVal = names_[at];
    return S_OK;
}

HRESULT CLanguages::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(names_.size()), pVal); }

std::vector<Bstr> listLanguages(const std::string& componentsFolder)
{
    std::vector<Bstr> names;
    if (componentsFolder.empty()) return names;
    auto folder = paths::resolveInside(componentsFolder, "Translations\\IDE");
    if (!folder) return names;
    std::error_code ec;
    // An error from the iterator ends the walk, and the names found so far are still returned.
    for (auto it = fs::directory_iterator(*folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string file = it->path().filename().string();
        // The size must exceed 4, so a file called just ".txt" is skipped. The case-blind test
        // lets Upper.TXT count.
        const bool isText = file.size() > 4 && text::equalsNoCase(file.substr(file.size() - 4), ".txt");
        if (!isText || paths::isHidden(it->path())) continue;
        std::error_code typeEc;
        // A folder named Folder.txt passes the name test and is dropped here. A type error skips
        // only that entry.
        if (!it->is_regular_file(typeEc)) continue;
        names.push_back(Bstr::fromUtf8(std::string_view(file).substr(0, file.size() - 4)));
    }
    std::sort(names.begin(), names.end(), [](const Bstr& a, const Bstr& b) { return a.str() < b.str(); });
    return names;
}

}  // namespace zv::translations
