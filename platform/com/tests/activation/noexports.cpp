// A shared library that is not a server: it exports none of the module entry points.
extern "C" __attribute__((visibility("default"))) int zvTestNotAServer() { return 42; }
