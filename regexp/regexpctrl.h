#pragma once
// ZVRegExpCtrl: holds a pattern and the IgnoreCase and Global switches and runs
// the pattern over a text, answering a new MatchCollection each time.

#include <memory>
#include <vector>

#include "common/zvregexp.h"
#include "compiledpattern.h"
#include "platform/com/comobject.h"

namespace zv::regexp {

class CZVRegExpCtrl : public ComObject<CZVRegExpCtrl, IZVRegExpCtrl> {
public:
    HRESULT get_IgnoreCase(VARIANT_BOOL* pVal) override;
    HRESULT put_IgnoreCase(VARIANT_BOOL newVal) override;
    HRESULT get_Patern(Bstr* pVal) override;
    HRESULT put_Patern(const Bstr& newVal) override;
    HRESULT Execute(const Bstr& sSourceString, IDispatch** ppMatches) override;
    HRESULT get_Global(VARIANT_BOOL* pVal) override;
    HRESULT put_Global(VARIANT_BOOL newVal) override;

private:
    // The compiled pattern for the current pattern and IgnoreCase; null when invalid.
    const regexp::CompiledPattern* compiled();

    Bstr pattern_;
    bool ignoreCase_ = true;
    bool global_ = true;

    // Compiling is kept until the pattern or IgnoreCase changes.
    bool compiledValid_ = false;
    std::unique_ptr<regexp::CompiledPattern> compiled_;
    std::vector<regexp::GroupSpan> spans_;
};

}  // namespace zv::regexp
