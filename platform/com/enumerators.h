#pragma once
// Ready-made enumerators over a snapshot of values.

#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

namespace zv {
ComPtr<IEnumVARIANT> makeEnumVariant(std::vector<Variant> items);
ComPtr<IEnumString> makeEnumString(std::vector<Bstr> items);
}  // namespace zv
