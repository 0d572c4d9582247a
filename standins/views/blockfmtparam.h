#pragma once
// ZVViews.DEGetBlockFmtNamesParam: the object a caller hands to
// DECMD_GETBLOCKFMTNAMES to receive the block format names in Names.

#include "common/zvviews.h"
#include "platform/com/comobject.h"

namespace zv::views {

class CDEGetBlockFmtNamesParam : public ComObject<CDEGetBlockFmtNamesParam, IDEGetBlockFmtNamesParam> {
public:
    HRESULT get_Names(Variant* pVal) override;
    HRESULT put_Names(const Variant& newVal) override;

private:
    Variant names_;
};

}  // namespace zv::views
