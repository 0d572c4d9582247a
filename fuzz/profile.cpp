// Profile files (options.ini, Logger.ini): lines classified, sections
// gathered, every entry found again by its section and key.

#include "fuzztarget.h"
#include "platform/ini/inifile_p.h"

using namespace zv::ini::detail;

ZV_FUZZ_TARGET(profile)
{
    std::vector<Line> lines = parseLines(zv::fuzz::bytes(data, size));
    File file = buildFile(lines);
    for (const Section& s : file.sections) {
        ZV_FUZZ_CHECK(file.find(s.name) != nullptr);
        for (const Entry& e : s.entries) {
            if (e.key.empty()) continue;
            const Entry* found = file.find(s.name, e.key);
            ZV_FUZZ_CHECK(found != nullptr);
            (void)unquote(found->value);
        }
    }
    return 0;
}
