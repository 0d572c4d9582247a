#pragma once
// One fuzz target: ZV_FUZZ_TARGET(name) { ...use data, size...; return 0; }
//
// Built for libFuzzer (ZV_FUZZ_LIBFUZZER), the body is the program's
// LLVMFuzzerTestOneInput. Otherwise it is registered under its name in the
// replay program, which feeds every file of a saved corpus to it.
//
// A target checks what must hold for every input with ZV_FUZZ_CHECK: a
// failed check aborts, which both libFuzzer and the replay report.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);
bool registerTarget(const char* name, Entry entry);

inline std::string_view bytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Splits an input into the parts a target reads ("\n--\n" between parts);
// missing parts are empty.
template <size_t N> void split(std::string_view input, std::string_view (&parts)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (i + 1 == N) {
            parts[i] = input;
            break;
        }
        size_t at = input.find("\n--\n");
        if (at == std::string_view::npos) {
            parts[i] = input;
            input = {};
            continue;
        }
        parts[i] = input.substr(0, at);
        input.remove_prefix(at + 4);
    }
}

// A folder of the target's own for the files it writes, removed at exit.
const std::filesystem::path& scratchFolder();

// Writes a whole file of the scratch folder (or any path).
void writeFile(const std::filesystem::path& file, std::string_view text);

// Whether an optional check of the named switch is on (ZV_FUZZ_CHECKS holds
// a comma-separated list of switches, or "all").
bool checkOn(std::string_view name);

[[noreturn]] inline void checkFailed(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace zv::fuzz

#define ZV_FUZZ_CHECK(cond) ((cond) ? (void)0 : ::zv::fuzz::checkFailed(#cond, __FILE__, __LINE__))

#ifdef ZV_FUZZ_LIBFUZZER
#define ZV_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
#define ZV_FUZZ_TARGET(name)                                          \
    static int zvFuzzTarget_##name(const uint8_t* data, size_t size); \
    [[maybe_unused]] static const bool zvFuzzRegistered_##name =      \
        ::zv::fuzz::registerTarget(#name, zvFuzzTarget_##name);       \
    static int zvFuzzTarget_##name(const uint8_t* data, size_t size)
#endif
