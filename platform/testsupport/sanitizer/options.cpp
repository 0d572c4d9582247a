// Linked into every test program of a sanitizer build (zv_add_test).
// The browser library and the desktop libraries beneath it are not built for the
// sanitizer: what they report of themselves (a delete through a smaller type,
// memory kept until exit) is not ours to judge.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
