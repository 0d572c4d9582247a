/*
 * Serves the fuzz targets: reads which optional checks ZV_FUZZ_CHECKS turns on, makes one
 * temporary scratch folder per process on first use, and writes whole files.
 */
#include "fuzztarget.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zv::fuzz {

bool checkOn(std::string_view name)
{
    const char* on = std::getenv("ZV_FUZZ_CHECKS");
    if (!on) return false;
    std::string_view list(on);
    if (list == "all") return true;
    // Entries must equal the name exactly, so "hive,model" matches "model" on the second pass.
    while (!list.empty()) {
        size_t comma = list.find(',');
        if (list.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

namespace {
struct Scratch {
    Scratch()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zvfuzz-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so tmpl then names the new folder.
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};
}  // namespace

const std::filesystem::path& scratchFolder()
{
    // Made on the first call; its destructor removes the folder at normal exit.
    static const Scratch scratch;
    return scratch.path;
}

void writeFile(const std::filesystem::path& file, std::string_view text)
{
    // Truncating means each input replaces the last one's file.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
}

}  // namespace zv::fuzz
