#pragma once
// ZVShell.Fonts: the installed font families, sorted for the user.

#include <vector>

#include "common/zvshell.h"
#include "platform/com/comobject.h"
#include "shellerror.h"

namespace zv::shellobjects {

class CFonts : public ComObject<CFonts, IFonts, ErrorInfoFor<IFonts>> {
public:
    HRESULT FetchFonts() override;
    HRESULT get_CountFont(LONG* pVal) override;
    HRESULT get_Item(LONG Index, Bstr* pVal) override;

private:
    std::vector<Bstr> names_;
};

}  // namespace zv::shellobjects
