// The binary's product version, which the log window's header reads like any program's
// (a section ".zv_version" of "Name=value" entries). Added to a target by zv_stamp_version().

[[gnu::used, gnu::section(".zv_version")]] static const char kZvVersionStamp[] = "ProductVersion=" ZV_PRODUCT_VERSION;
