/*
 * Hands out process-wide icon handles for picture files: iconHandle maps a normalized path to a
 * number, and iconFile maps that number back. Both tables sit behind one mutex. Handle h is entry
 * h-1 of byHandle, so handles start at 1 and 0 stays free to mean "no icon".
 */
#include "icons.h"

#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace zv::engine {

namespace {
std::mutex g_lock;
std::map<std::string, LONG>& byPath()
{
    static std::map<std::string, LONG> m;
    return m;
}
std::vector<std::string>& byHandle()
{
    static std::vector<std::string> v;
    return v;
}
}  // namespace

LONG iconHandle(const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return 0;
    // Normalizing first makes "a/./b.png" and "a/b.png" share one handle.
    std::string key = file.lexically_normal().string();
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = byPath().find(key);
    if (it != byPath().end()) return it->second;
    byHandle().push_back(key);
    // The handle is the new size of the list, so the first file gets 1, the second 2, and so on.
    LONG h = static_cast<LONG>(byHandle().size());
    byPath().emplace(key, h);
    return h;
}

std::string iconFile(LONG handle)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (handle <= 0 || size_t(handle) > byHandle().size()) return {};
    return byHandle()[size_t(handle) - 1];
}

}  // namespace zv::engine
