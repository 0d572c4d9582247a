// Hive files (the registry's text form): parsed, written back, and parsed
// again to the same text.

#include "fuzztarget.h"
#include "platform/registry/hivefile_p.h"

using namespace zv::reg::detail;

ZV_FUZZ_TARGET(hive)
{
    std::string error;
    std::unique_ptr<RegKey> root = parseHive(zv::fuzz::bytes(data, size), "HKEY_CURRENT_USER", error);
    if (!root) return 0;
    const std::string text = serializeHive(*root);
    std::unique_ptr<RegKey> again = parseHive(text, "HKEY_CURRENT_USER", error);
    ZV_FUZZ_CHECK(again);
    ZV_FUZZ_CHECK(serializeHive(*again) == text);
    return 0;
}
