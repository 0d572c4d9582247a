// The engine's project file (.zvs) and page files (.zvp): parsed and checked.

#include "fuzztarget.h"
#include "modelfiles.h"

ZV_FUZZ_TARGET(model)
{
    std::string error;
    auto doc = zv::engine::parseModelText(std::string(zv::fuzz::bytes(data, size)), &error);
    if (!doc) return 0;
    zv::xml::Node root = doc->documentElement();
    if (root.isNull()) return 0;
    zv::engine::ProjectCheck project;
    (void)zv::engine::checkProject(root, "/nonexistent/zvfuzz-project", &project, &error);
    (void)zv::engine::checkPage(root, &error);
    return 0;
}
