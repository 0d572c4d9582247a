#pragma once
// MatchObj: one match group's text and its positions in the searched text.

#include "common/zvregexp.h"
#include "platform/com/comobject.h"

namespace zv::regexp {

class CMatchObj : public ComObject<CMatchObj, IMatchObj> {
public:
    CMatchObj() = default;
    CMatchObj(Bstr text, ULONG start, ULONG end) : string_(std::move(text)), start_(start), end_(end) {}

    HRESULT get_String(Bstr* pVal) override;
    HRESULT put_String(const Bstr& newVal) override;
    HRESULT get_StartPosition(ULONG* pVal) override;
    HRESULT put_StartPosition(ULONG newVal) override;
    HRESULT get_EndPosition(ULONG* pVal) override;
    HRESULT put_EndPosition(ULONG newVal) override;

private:
    Bstr string_;
    ULONG start_ = 0;
    ULONG end_ = 0;
};

}  // namespace zv::regexp
