// zvmodelfmt <file.zvs|file.zvp>...: checks each project or page file and
// rewrites it the way the engine writes it, so that hand-edited files (the
// sample project, the templates) stay byte for byte what a save produces.

#include <cstdio>
#include <string>

#include "modelfiles.h"
#include "xmlwriter.h"

#include "platform/paths/files.h"

int main(int argc, char** argv)
{
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string why;
        auto doc = zv::engine::readModelFile(argv[i], &why);
        bool ok = doc != nullptr;
        if (ok) {
            auto root = doc->documentElement();
            if (root.name() == "Page")
                ok = zv::engine::checkPage(root, &why);
            else if (root.name() != "Project") {
                ok = false;
                why = "neither a project nor a page";
            }
        }
        if (!ok) {
            std::fprintf(stderr, "%s: %s\n", argv[i], why.c_str());
            status = 1;
            continue;
        }
        if (int err =
                zv::paths::writeFileAtomically(argv[i], zv::engine::writeDocument(doc->documentElement()), 0644)) {
            std::fprintf(stderr, "%s: cannot be written (%d)\n", argv[i], err);
            status = 1;
        }
    }
    return status;
}
