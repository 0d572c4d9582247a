#pragma once
// Small helpers the tests share: the thread's error info as text.

#include <string>
#include <utility>

#include "platform/com/comptr.h"
#include "platform/com/errorinfo.h"

namespace zv::shellobjects::test {

struct ErrorText {
    std::string source;
    std::string description;
};

inline ErrorText takeError()
{
    ComPtr<IErrorInfo> info;
    ErrorText out;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr s, d;
        info->GetSource(&s);
        info->GetDescription(&d);
        out = {s.toUtf8(), d.toUtf8()};
    }
    return out;
}

}  // namespace zv::shellobjects::test
