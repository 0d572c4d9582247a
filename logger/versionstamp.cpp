// This binary's version, read by the log window's header like any program's.

[[gnu::used, gnu::section(".zv_version")]] static const char kVersionStamp[] = "ProductVersion=" ZV_PRODUCT_VERSION;
