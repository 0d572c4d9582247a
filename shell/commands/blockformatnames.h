#pragma once
// The object the shell hands the page view with command 5012, which the view
// fills with the names of the block formats (`Names`, an array of texts): the
// view's own class when it is registered, else a local one.

#include <string>
#include <vector>

#include "common/zvviews.h"
#include "platform/com/comobject.h"

namespace zv::shell {

class CBlockFormatNames : public ComObject<CBlockFormatNames, IDEGetBlockFmtNamesParam> {
public:
    HRESULT get_Names(Variant* pVal) override;
    HRESULT put_Names(const Variant& newVal) override;

private:
    Variant names_;
};

// A names object: "ZVViews.DEGetBlockFmtNamesParam" when registered, else a CBlockFormatNames.
ComPtr<IDEGetBlockFmtNamesParam> createBlockFormatNames();
// The texts of an array (of any element type) or of a single text; empty otherwise.
std::vector<std::string> textsOf(const Variant& value);

}  // namespace zv::shell
