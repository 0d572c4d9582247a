/*
 * Keeps the recent-projects list in HKEY_CURRENT_USER values under a key built from the engine's
 * "recentprojects" option. Each call reads the values again, changes the list in memory and writes
 * every slot back. load gathers the non-empty Document1 to Document16 in order and cuts them to
 * DocumentCount. remember moves a path to the front and forget drops it, both matching paths
 * without regard to case. The COM getters index the same list from 1.
 */
#include "projectlist.h"

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace zv::engine {

namespace {
constexpr DWORD kDefaultMax = 10;
constexpr DWORD kLargestMax = 16;
}  // namespace

std::string CZVProjectList::key()
{
    // A custom key without a trailing backslash gets one, so "Recent Document List" is always a
    // subkey rather than glued onto the last name.
    std::string product = engine_->option("recentprojects", "");
    if (product.empty()) product = "Software\\Brenvale\\ZorvaneStudio\\";
    if (product.back() != '\\') product += '\\';
    return product + "Recent Document List";
}

std::vector<std::string> CZVProjectList::load(DWORD* max)
{
    std::string k = key();
    DWORD m = zv::reg::getDword(HKEY_CURRENT_USER, k, "DocumentCount").value_or(kDefaultMax);
    // A count of zero or above 16 falls back to 10, so the list holds between one and sixteen
    // entries.
    if (m == 0 || m > kLargestMax) m = kDefaultMax;
    std::vector<std::string> out;  // newest first
    // Every slot up to 16 is read and empty or missing ones are skipped, so gaps close up: with
    // only Document1 and Document3 set, they become entries 1 and 2.
    for (DWORD i = 1; i <= kLargestMax; ++i) {
        auto v = zv::reg::getString(HKEY_CURRENT_USER, k, "Document" + std::to_string(i));
        if (v && !v->empty()) out.push_back(*v);
    }
    if (out.size() > m) out.resize(m);
    if (max) *max = m;
    return out;
}

void CZVProjectList::save(const std::vector<std::string>& entries, DWORD max)
{
    std::string k = key();
    zv::reg::setDword(HKEY_CURRENT_USER, k, "DocumentCount", max);
    for (size_t i = 0; i < entries.size(); ++i)
        zv::reg::setString(HKEY_CURRENT_USER, k, "Document" + std::to_string(i + 1), entries[i]);
    // Slots past the new length are deleted, so a list shrunk from 5 to 3 entries leaves no stale
    // Document4 or Document5.
    for (DWORD i = static_cast<DWORD>(entries.size()) + 1; i <= kLargestMax; ++i)
        zv::reg::deleteValue(HKEY_CURRENT_USER, k, "Document" + std::to_string(i));
}

void CZVProjectList::remember(const std::string& path)
{
    DWORD max = kDefaultMax;
    std::vector<std::string> list = load(&max);
    // Dropping every case-insensitive match before inserting keeps one entry per path, under the
    // spelling given last.
    std::erase_if(list, [&](const std::string& e) { return zv::text::equalsNoCase(e, path); });
    list.insert(list.begin(), path);
    if (list.size() > max) list.resize(max);
    save(list, max);
}

void CZVProjectList::forget(const std::string& path)
{
    DWORD max = kDefaultMax;
    std::vector<std::string> list = load(&max);
    size_t before = list.size();
    std::erase_if(list, [&](const std::string& e) { return zv::text::equalsNoCase(e, path); });
    // The registry is written only when an entry was removed, so forgetting an unknown path
    // changes nothing.
    if (list.size() != before) save(list, max);
}

HRESULT CZVProjectList::get_Item(LONG index, Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    Call c(engine_.get(), "ZVOM.ProjectList");
    std::vector<std::string> list = load(nullptr);
    // index is 1-based: with 3 entries, 1 to 3 are valid, while 0 or 4 fail with E_INVALIDARG and
    // leave *pVal empty.
    if (index < 1 || size_t(index) > list.size())
        return c.fail(E_INVALIDARG, c.text("OM_E_BadIndex", "There is no item %s.", {std::to_string(index)}));
    *pVal = Bstr(list[size_t(index) - 1]);
    return S_OK;
}

HRESULT CZVProjectList::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Call c(engine_.get(), "ZVOM.ProjectList");
    *pVal = static_cast<LONG>(load(nullptr).size());
    return S_OK;
}

HRESULT CZVProjectList::Add(const Bstr& path)
{
    Call c(engine_.get(), "ZVOM.ProjectList");
    std::string p = path.toUtf8();
    if (p.empty()) return c.fail(E_INVALIDARG, c.text("OM_E_NoPath", "No project file was named."));
    remember(p);
    return S_OK;
}

HRESULT CZVProjectList::Remove(const Bstr& path)
{
    Call c(engine_.get(), "ZVOM.ProjectList");
    forget(path.toUtf8());
    return S_OK;
}

}  // namespace zv::engine
