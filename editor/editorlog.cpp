#include "editorlog.h"

#include "platform/logclient/logclient.h"

namespace zv::editor {

namespace {
std::function<void(int)>& hook()
{
    static std::function<void(int)> h;
    return h;
}
}  // namespace

void logCode(int code)
{
    if (hook())
        hook()(code);
    else
        zv::logTrace2(0, "Editor", code);
}

std::function<void(int)> setLogHook(std::function<void(int)> h)
{
    std::function<void(int)> old = std::move(hook());
    hook() = std::move(h);
    return old;
}

}  // namespace zv::editor
