// The engine's project file (.zvs) and page files (.zvp): parsed and checked.

#include "fuzztarget.h"
#include "modelfiles.h"

ZV_FUZZ_TARGET(model)
{
    std::string error;
    auto doc = zv::om::parseModelText(std::string(zv::fuzz::bytes(data, size)), &error);
    if (!doc) return 0;
    zv::xml::Node root = doc->documentElement();
    if (root.isNull()) return 0;
    zv::om::ProjectCheck project;
    (void)zv::om::checkProject(root, "/nonexistent/zvfuzz-project", &project, &error);
    (void)zv::om::checkPage(root, &error);
    return 0;
}
