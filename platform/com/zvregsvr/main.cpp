// zvregsvr <module>         calls the module's DllRegisterServer
// zvregsvr -u <module>      calls its DllUnregisterServer
// zvregsvr [-u] --all <dir> does it for every lib*.so in dir that exports it,
//                           in name order (the platform libraries excepted)
// zvregsvr -i [-u] <module> calls only the module's DllInstall(TRUE) (with -u: FALSE),
//                           which writes (removes) what the module keeps for the user
// One line per module; a failure names the HRESULT and makes the exit code non-zero.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "platform/com/types.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

using EntryFn = HRESULT (*)();
using InstallFn = HRESULT (*)(BOOL, const char16_t*);

int usage()
{
    std::fprintf(stderr,
                 "usage: zvregsvr [-u] <module.so>\n       zvregsvr [-u] --all <folder>\n"
                 "       zvregsvr -i [-u] <module.so>\n");
    return 2;
}

void failed(const std::string& path, const char* what, HRESULT hr, const char* detail = nullptr)
{
    std::fprintf(stderr, "zvregsvr: %s: %s failed: 0x%08X%s%s\n", path.c_str(), what, static_cast<unsigned>(hr),
                 detail ? ": " : "", detail ? detail : "");
}

// Loads a module and calls one entry point. skipWithout: a module without the
// entry point is not a server and is passed over silently.
bool run(const fs::path& module, bool unregister, bool skipWithout, bool install = false)
{
    const char* entry = install ? "DllInstall" : unregister ? "DllUnregisterServer" : "DllRegisterServer";
    std::string path = fs::absolute(module).lexically_normal().string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        failed(path, entry, CO_E_DLLNOTFOUND, "no such file");
        return false;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        failed(path, entry, CO_E_ERRORINDLL, why);
        return false;
    }
    void* fn = ::dlsym(handle, entry);
    if (!fn) {
        if (skipWithout) return true;
        failed(path, entry, CO_E_ERRORINDLL, "the module does not export it");
        return false;
    }
    HRESULT hr =
        install ? reinterpret_cast<InstallFn>(fn)(unregister ? FALSE : TRUE, u"") : reinterpret_cast<EntryFn>(fn)();
    if (FAILED(hr)) {
        failed(path, entry, hr);
        return false;
    }
    const char* done = install      ? (unregister ? "Uninstalled" : "Installed")
                       : unregister ? "Unregistered"
                                    : "Registered";
    std::printf("%s %s\n", done, path.c_str());
    return true;
}

std::vector<fs::path> modulesIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        if (!e.is_regular_file(ec) || !name.starts_with("lib") || !name.ends_with(".so")) continue;
        if (name.starts_with("libzvplatform")) continue;
        found.push_back(e.path());
    }
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool all = false;
    bool install = false;
    std::vector<std::string> targets;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-u" || a == "/u" || a == "--unregister")
            unregister = true;
        else if (a == "--all")
            all = true;
        else if (a == "-i" || a == "/i" || a == "--install")
            install = true;
        else if (a == "-h" || a == "--help")
            return usage();
        else if (a.starts_with("-") && a.size() > 1)
            return usage();
        else
            targets.push_back(a);
    }
    if (targets.size() != 1 || (install && all)) return usage();
    if (install) return run(targets.front(), unregister, false, true) ? 0 : 1;

    // The machine hive may not exist yet in a fresh build tree.
    std::error_code ec;
    fs::path hive = zv::reg::hivePath(HKEY_LOCAL_MACHINE);
    if (!hive.empty()) fs::create_directories(hive.parent_path(), ec);

    if (!all) return run(targets.front(), unregister, false) ? 0 : 1;

    if (!fs::is_directory(targets.front(), ec)) {
        std::fprintf(stderr, "zvregsvr: %s is not a folder\n", targets.front().c_str());
        return 1;
    }
    bool ok = true;
    for (const fs::path& module : modulesIn(targets.front())) ok = run(module, unregister, true) && ok;
    std::fflush(stdout);
    return ok ? 0 : 1;
}
