#pragma once
// The class that the test module registers: a control showing a QLabel "Test
// pane" that uses F2 (and shows "F2" then) and lets every other key through.

#include "platform/com/guid.h"

ZV_GUID(CLSID_TestPane, "{CCA92FBA-9C78-496E-AE28-364002CB503D}");
inline constexpr const char* kTestPaneProgId = "ZVTestPane.Pane";
