#include "publisher.h"

#include <system_error>

#include "pathutil.h"

#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace zv::engine {

namespace {

bool stays(const fs::path& p)
{
    std::string ext = zv::text::toLower(p.extension().string());
    return ext == ".zvs" || ext == ".zvp" || zv::paths::isHidden(p);
}

std::string copyOne(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (ec) return to.parent_path().string() + ": " + ec.message();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return from.string() + ": " + ec.message();
    return {};
}

}  // namespace

std::string publishSite(const fs::path& projectFolder, const fs::path& publishFolder)
{
    std::error_code ec;
    fs::create_directories(publishFolder, ec);
    if (ec) return publishFolder.string() + ": " + ec.message();
    fs::path target = publishFolder.lexically_normal();
    auto it = fs::recursive_directory_iterator(projectFolder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return projectFolder.string() + ": " + ec.message();
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return projectFolder.string() + ": " + ec.message();
        const fs::path& p = it->path();
        if (it->is_symlink(ec)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) {
            if (p.lexically_normal() == target || zv::paths::isHidden(p)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || stays(p)) continue;
        std::string err = copyOne(p, target / p.lexically_relative(projectFolder));
        if (!err.empty()) return err;
    }
    return {};
}

std::string publishFiles(const fs::path& projectFolder, const fs::path& publishFolder,
                         const std::vector<fs::path>& files)
{
    for (const fs::path& f : files) {
        auto rel = relativeInside(projectFolder, f);
        if (!rel) return f.string() + ": not inside the project folder";
        std::string err = copyOne(f, publishFolder / *rel);
        if (!err.empty()) return err;
    }
    return {};
}

}  // namespace zv::engine
