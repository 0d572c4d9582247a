#pragma once
// The classes of the bridge tests' own module: one registered as creatable
// from pages, one not.

#include "platform/com/guid.h"

ZV_GUID(CLSID_BridgeTestAllowed, "{4B1D2C3E-5F60-4718-8A9B-0C1D2E3F4A51}");
ZV_GUID(CLSID_BridgeTestRefused, "{4B1D2C3E-5F60-4718-8A9B-0C1D2E3F4A52}");
