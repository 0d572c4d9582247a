#pragma once
// HTMLTag: one HTML start tag (text, name, inner HTML) and its attribute list.
// Setting the text parses the attributes; reading it regenerates the text from
// the edited list.

#include <vector>

#include "common/markupkit.h"
#include "htmltagattributes.h"
#include "platform/com/comobject.h"

namespace zv::markup {

class CHTMLTag : public ComObject<CHTMLTag, IHTMLTag> {
public:
    CHTMLTag();

    HRESULT get_htmlString(Bstr* pVal) override;
    HRESULT put_htmlString(const Bstr& newVal) override;
    HRESULT get_Attributes(IHTMLTagAttributes** pVal) override;
    HRESULT get_name(Bstr* pVal) override;
    HRESULT put_name(const Bstr& newVal) override;
    HRESULT get_innerHTML(Bstr* pVal) override;
    HRESULT put_innerHTML(const Bstr& newVal) override;

private:
    Bstr text_;
    Bstr name_;
    Bstr innerHTML_;
    ComPtr<CHTMLTagAttributes> attributes_;
    std::vector<markup::AttrSpan> scratch_;  // reused between parses
};

}  // namespace zv::markup
