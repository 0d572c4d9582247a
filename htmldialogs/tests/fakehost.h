#pragma once
// A dialog host of the tests' own, registered in place of the real one so that
// the launcher can be watched without a browser. The module exports the record
// of its calls and the answer it gives.

#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv::htmldialogs::test {

struct FakeHostCall {
    Bstr path;
    ComPtr<IDispatch> customObject;
    bool hasArg[3] = {false, false, false};
    Variant args[3];
    bool hasOut = false;
};

struct FakeHostLog {
    int created = 0;
    std::vector<FakeHostCall> calls;
    HRESULT answer = S_OK;
    Variant result;
};

// Exported by the module as "zvFakeHostLog".
using FakeHostLogFn = FakeHostLog* (*)();

}  // namespace zv::htmldialogs::test
