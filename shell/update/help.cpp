#include "help.h"

#include <filesystem>

#include "platform/ui/urlpolicy.h"

namespace zv::shell {

std::string helpFileFor(const std::string& programPath)
{
    std::filesystem::path p(programPath);
    p.replace_extension(".html");
    return p.string();
}

bool openHelp(IUrlOpener& opener, const std::string& programPath)
{
    auto address = zv::ui::pageAddress(helpFileFor(programPath));
    return address && opener.open(*address);
}

}  // namespace zv::shell
