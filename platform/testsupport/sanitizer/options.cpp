// Linked into every test program of a sanitizer build (zv_add_test).
// The browser library and the desktop libraries beneath it are not built for the
// sanitizer: what they report of themselves (a delete through a smaller type,
// memory kept until exit) is not ours to judge.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
// The MariaDB ODBC driver's connect, for a data source that runs batches (OPTION 67108864), allocates 1 KB
// that nothing frees, though the program frees the connection's handle and its environment: the driver's own,
// named by its module since the driver ships without the names of its functions.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libdbus-1.so\nleak:libmaodbc.so\n";
}
#endif
