#pragma once
// HTMLSourceHelper: finds the start tag around a caret in page source, fills a
// tag from it and turns edits of the tag into text replacements, each announced
// with ReplaceText and applied to the helper's own copy of the text.

#include <string>

#include "common/markupkit.h"
#include "htmltag.h"
#include "platform/com/comobject.h"
#include "platform/com/connectionpoint.h"

namespace zv::markup {

class CHTMLSourceHelper
    : public ComObject<CHTMLSourceHelper, IHTMLSourceHelper, ConnectionPointContainerImpl, IHTMLSourceHelperAttach> {
public:
    CHTMLSourceHelper();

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
    // IHTMLSourceHelper
    HRESULT Initialize(const Bstr& bstrText, LONG lPos) override;
    HRESULT getText(Bstr* pText) override;
    HRESULT Initialize2(const Bstr& bstrText, const Bstr& bstrSelectedText, LONG lStart, LONG lEnd) override;
    // IHTMLSourceHelperAttach
    HRESULT AttachPage(const Bstr& bstrText, IUnknown* pPage) override;

    void finalRelease() { disconnectAll(); }

private:
    void clearTag();
    // Replaces [from, to) of the text and tells the sinks first; false when a
    // sink replaced the whole text meanwhile.
    bool replace(size_t from, size_t to, const std::u16string& with);
    void fireReplaceText(const std::u16string& text, LONG from, LONG to, bool select);
    std::u16string tagName() const;

    std::u16string text_;
    unsigned textVersion_ = 0;  // changes with every new or replaced text
    LONG caret_ = 0;
    ComPtr<CHTMLTag> tag_;
    // Where the element found by parse lies; kept in step with the helper's own
    // replacements, and forgotten when the element is replaced or a new text comes.
    bool located_ = false;
    size_t tagStart_ = 0;
    size_t tagEnd_ = 0;
    size_t innerEnd_ = 0;
    Bstr tagText_;
    Bstr selectedText_;
    LONG selStart_ = -1;
    LONG selEnd_ = -1;
    ComPtr<IDispatch> page_;
};

}  // namespace zv::markup
