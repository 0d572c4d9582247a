#include "framerules.h"

#include "common/zvom.h"
#include "platform/text/text.h"

namespace zv::shell {

std::string frameTitle(std::string_view projectName, std::string_view base)
{
    const std::string_view b = zv::text::trim(base);
    const std::string_view name = zv::text::trim(projectName);
    if (name.empty()) return std::string(b);
    return std::string(name) + " - " + std::string(b);
}

bool statusShowsPanes(bool hasActivePage, LONG mode)
{
    return hasActivePage && (mode == zvModeHTML || mode == zvModeCode);
}

bool statusShowsPanes(IZVPages* pages)
{
    if (!pages) return false;
    ComPtr<IZVPage> page;
    if (FAILED(pages->get_ActivePage(page.put())) || !page) return false;
    LONG mode = 0;
    if (FAILED(page->get_Mode(&mode))) return false;
    return statusShowsPanes(true, mode);
}

}  // namespace zv::shell
