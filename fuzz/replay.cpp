// Replays saved corpora without libFuzzer: zv_fuzz_replay TARGET FOLDER...
// feeds every file of the folders, in name order, to the target's entry. A
// crash or failed check ends the program; the file being fed is named first.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzztarget.h"

namespace fs = std::filesystem;

namespace zv::fuzz {

namespace {
std::map<std::string, Entry>& targets()
{
    static std::map<std::string, Entry> all;
    return all;
}
}  // namespace

bool registerTarget(const char* name, Entry entry)
{
    targets()[name] = entry;
    return true;
}

}  // namespace zv::fuzz

int main(int argc, char** argv)
{
    const auto& targets = zv::fuzz::targets();
    if (argc < 3 || !targets.count(argv[1])) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER...\ntargets:", argv[0]);
        for (const auto& [name, entry] : targets) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    zv::fuzz::Entry entry = targets.at(argv[1]);
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(argv[i], ec))
            if (e.is_regular_file()) files.push_back(e.path());
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::fprintf(stderr, "%s\n", f.c_str());
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], files.size());
    return 0;
}
