#pragma once
// HTMLEditHelper: fills a tag from the element under the visual editor's
// selection and writes an edited tag back into the live element, through the
// editor's document object model (common/markupkitdom.h).

#include "common/markupkit.h"
#include "common/markupkitdom.h"
#include "htmltag.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::markup {

class CHTMLEditHelper : public ComObject<CHTMLEditHelper, IHTMLEditHelper, ConnectionPointContainerImpl> {
public:
    CHTMLEditHelper();

    // IHTMLHelperBase
    HRESULT getTag(IHTMLTag** ppTag) override;
    HRESULT setTag() override;
    HRESULT parse() override;
    HRESULT get_mode(LONG* pVal) override;
    HRESULT getComponent(IDispatch** ppComponent) override;
    HRESULT deleteTag() override;
    HRESULT get_selectedText(Bstr* pVal) override;
    HRESULT put_selectedText(const Bstr& newVal) override;
    HRESULT get_tagText(Bstr* pVal) override;
    HRESULT put_tagText(const Bstr& newVal) override;
    // IHTMLEditHelper
    HRESULT Initialize(IDispatch* pElem, LONG lX, LONG lY) override;
    HRESULT Initialize2(IDispatch* pPage, IDispatch* pDoc, IDispatch* pDHTMLEdit) override;

    void finalRelease() { disconnectAll(); }

private:
    void rebuildOptions(IZVHtmlSelect* list, const Bstr& innerHTML);
    void writeAttributesBack(const Bstr& tagText, const std::u16string& tagName);

    ComPtr<IZVHtmlDocument> document_;
    ComPtr<IZVHtmlElement> element_;
    ComPtr<CHTMLTag> tag_;
    LONG x_ = -1;
    LONG y_ = -1;
    Bstr selectedText_;
    ComPtr<IZVHtmlRange> range_;
};

}  // namespace zv::markup
