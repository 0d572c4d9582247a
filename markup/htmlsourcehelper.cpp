/*
 * The source-text helper works on its own copy text_ of the page source. parse finds the start tag
 * before the caret and copies its name, start tag and inner HTML into tag_, recording the
 * element's offsets and setting located_. setTag, put_tagText and put_selectedText send their
 * edits to connected sinks as ReplaceText events. replace also applies its change to text_.
 * textVersion_ goes up with every new or changed text, so replace can tell when a sink supplied a
 * new text during its event. Any new text clears located_, so offsets from an old text are never
 * reused.
 */
#include "htmlsourcehelper.h"

#include <algorithm>

#include "common/zvom.h"
#include "tagscan.h"
#include "platform/com/outparam.h"

namespace zv::markup {

CHTMLSourceHelper::CHTMLSourceHelper() : tag_(CHTMLTag::create()) { addConnectionPoint(uuidof<_IHTMLHelperEvents>()); }

std::u16string CHTMLSourceHelper::tagName() const
{
    Bstr name;
    tag_->get_name(&name);
    return name.str();
}

void CHTMLSourceHelper::clearTag()
{
    tag_->put_htmlString(Bstr::empty());
    tag_->put_innerHTML(Bstr::empty());
    tag_->put_name(Bstr::empty());
    located_ = false;
}

// The event carries the new text, the range it replaces, the page and a select flag as a 16-bit -1
// or 0.
void CHTMLSourceHelper::fireReplaceText(const std::u16string& text, LONG from, LONG to, bool select)
{
    fire(uuidof<_IHTMLHelperEvents>(), DISPID_HTMLHelper_ReplaceText,
         {Variant(Bstr(text)), Variant(from), Variant(to), Variant(page_.get()), Variant::fromI2(select ? -1 : 0)});
}

// The event goes out before text_ changes. If a sink gave the helper a new text during it, or the
// end lies past the text, text_ is left alone and false is returned.
bool CHTMLSourceHelper::replace(size_t from, size_t to, const std::u16string& with)
{
    unsigned version = textVersion_;
    fireReplaceText(with, static_cast<LONG>(from), static_cast<LONG>(to), false);
    // A sink that gave the helper a new text meanwhile has made the range meaningless.
    if (version != textVersion_ || to > text_.size()) return false;
    text_.replace(from, to - from, with);
    ++textVersion_;
    return true;
}

HRESULT CHTMLSourceHelper::Initialize(const Bstr& bstrText, LONG lPos)
{
    selStart_ = selEnd_ = -1;
    tagText_.clear();
    selectedText_.clear();
    text_ = bstrText.str();
    // The version bump lets a replace still inside its event see that the text changed under it.
    ++textVersion_;
    caret_ = lPos;
    located_ = false;
    return S_OK;
}

HRESULT CHTMLSourceHelper::Initialize2(const Bstr& bstrText, const Bstr&, LONG lStart, LONG lEnd)
{
    Initialize(bstrText, lStart);
    selStart_ = lStart;
    selEnd_ = lEnd;
    // The selected text is read from the helper's text, within its bounds.
    size_t from = static_cast<size_t>(std::clamp<LONG>(lStart, 0, static_cast<LONG>(text_.size())));
    size_t to = static_cast<size_t>(std::clamp<LONG>(lEnd, 0, static_cast<LONG>(text_.size())));
    selectedText_ = Bstr(std::u16string_view(text_).substr(from, to > from ? to - from : 0));
    return S_OK;
}

HRESULT CHTMLSourceHelper::AttachPage(const Bstr& bstrText, IUnknown* pPage)
{
    page_.reset();
    // Only a page is kept; the helper passes it on in ReplaceText and calls nothing on it.
    ComPtr<IZVPage> page;
    if (pPage && SUCCEEDED(pPage->QueryInterface(uuidof<IZVPage>(), page.putVoid())) && page)
        page_ = ComPtr<IDispatch>(static_cast<IDispatch*>(page.get()));
    text_ = bstrText.str();
    ++textVersion_;
    located_ = false;
    return S_OK;
}

HRESULT CHTMLSourceHelper::parse()
{
    std::u16string_view text(text_);
    // A negative caret finds no tag, so the tag is cleared and S_FALSE is returned.
    auto found = caret_ >= 0 ? markup::findStartTagBefore(text, static_cast<size_t>(caret_)) : std::nullopt;
    if (!found) {
        clearTag();
        return S_FALSE;
    }
    std::u16string_view startTag = text.substr(found->start, found->end - found->start);
    tag_->put_name(Bstr(found->name));
    tag_->put_htmlString(Bstr(startTag));
    size_t innerEnd = markup::findInnerEnd(text, tagName(), found->end);
    size_t caret = static_cast<size_t>(caret_);
    // The caret must lie between the start tag's beginning and the inner content's end. A caret
    // after the element's content clears the tag and gives E_FAIL.
    if (caret < found->start || caret > innerEnd) {
        clearTag();
        return E_FAIL;
    }
    tag_->put_innerHTML(Bstr(text.substr(found->end, innerEnd - found->end)));
    tagStart_ = found->start;
    tagEnd_ = found->end;
    innerEnd_ = innerEnd;
    tagText_ = Bstr(startTag);
    located_ = true;
    return S_OK;
}

HRESULT CHTMLSourceHelper::setTag()
{
    if (text_.empty()) return S_OK;
    // Positions from before a replacement of the element (or from another text)
    // would rewrite the wrong characters.
    if (!located_ || innerEnd_ > text_.size()) return E_FAIL;
    Bstr start;
    Bstr inner;
    tag_->get_htmlString(&start);
    tag_->get_innerHTML(&inner);
    const size_t from = tagStart_;
    const size_t to = innerEnd_;
    // The caret moves two characters into the element's start tag, so a later parse finds this
    // element again.
    caret_ = static_cast<LONG>(from + 2);
    // An empty start-tag string writes nothing, though the caret has still moved.
    if (!start.isEmpty()) {
        std::u16string replacement = start.str() + inner.str();
        // A refused replace leaves nothing to track, yet the call still reports S_OK.
        if (!replace(from, to, replacement)) {
            located_ = false;
            return S_OK;
        }
        // The element now starts with the new tag: a second setTag finds it again.
        tagStart_ = from;
        tagEnd_ = from + start.length();
        // For example "<b>hi</b>" at 0 rewritten with start "<b class=x>" and inner "hi" gives
        // tagEnd_ 11 and innerEnd_ 13. The old "</b>" now starts at 13.
        innerEnd_ = from + replacement.size();
        located_ = true;
        tagText_ = start;
    }
    return S_OK;
}

HRESULT CHTMLSourceHelper::get_tagText(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    std::u16string name = tagName();
    if (name.empty() || !located_) return E_FAIL;
    // The end tag is included only when it is really there: an element without
    // one ends with its start tag.
    size_t end = innerEnd_ + markup::endTagLengthAt(text_, innerEnd_, name);
    *pVal = Bstr(std::u16string_view(text_).substr(tagStart_, end - tagStart_));
    return S_OK;
}

HRESULT CHTMLSourceHelper::put_tagText(const Bstr& newVal)
{
    if (!located_ || innerEnd_ > text_.size()) return E_FAIL;
    size_t end = innerEnd_ + markup::endTagLengthAt(text_, innerEnd_, tagName());
    // located_ is cleared whether or not the replace went through, so setTag and get_tagText fail
    // until the next parse.
    replace(tagStart_, end, newVal.str());
    tag_->put_htmlString(Bstr::empty());
    located_ = false;
    return S_OK;
}

// Deleting is replacing the whole element, end tag included, with empty text.
HRESULT CHTMLSourceHelper::deleteTag() { return put_tagText(Bstr::empty()); }

HRESULT CHTMLSourceHelper::get_selectedText(Bstr* pVal) { return zv::copyOut(selectedText_, pVal); }

HRESULT CHTMLSourceHelper::put_selectedText(const Bstr& newVal)
{
    // Without a selection there is no range to replace.
    if (selStart_ < 0 || selEnd_ < 0) return S_FALSE;
    selectedText_ = newVal;
    fireReplaceText(newVal.str(), selStart_, selEnd_, true);
    // The selection end follows the new text's length, so a second call replaces what the first
    // one inserted.
    selEnd_ = selStart_ + static_cast<LONG>(newVal.length());
    return S_OK;
}

HRESULT CHTMLSourceHelper::getText(Bstr* pText) { return zv::copyOut(Bstr(text_), pText); }

HRESULT CHTMLSourceHelper::getTag(IHTMLTag** ppTag)
{
    if (!ppTag) return E_POINTER;
    *ppTag = tag_.get();
    (*ppTag)->AddRef();
    return S_OK;
}

HRESULT CHTMLSourceHelper::get_mode(LONG* pVal) { return zv::copyOut(0, pVal); }

HRESULT CHTMLSourceHelper::getComponent(IDispatch** ppComponent)
{
    if (ppComponent) *ppComponent = nullptr;
    return E_NOTIMPL;
}

}  // namespace zv::markup
