#pragma once
// The engine ZVOM.Application (library zvproject): its interfaces, dispatch
// tables, events and numbers. Every client of the engine includes this file.

#include "common/zvomtypes.h"
#include "common/zvominterfaces.h"
#include "common/zvomevents.h"
#include "common/zvomtables.h"
