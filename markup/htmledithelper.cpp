/*
 * A COM helper that ties the tag object tag_ to a live element of the visual editor's document.
 * Initialize picks the element from the document's selection: a single control, the common parent
 * of several, or the parent of a text range. It also keeps a non-empty text range for
 * put_selectedText. Initialize2 takes an element directly. parse copies the element's name, start
 * tag and inner HTML into tag_. setTag writes the tag's inner HTML and its changed attributes back
 * into the element. put_tagText replaces the whole element and forgets it.
 */
#include "htmledithelper.h"

#include <string>

#include "platform/text/htmlrefs.h"
#include "platform/text/text.h"
#include "platform/ui/messagebox.h"
#include "tagscan.h"
#include "writeback.h"
#include "platform/com/outparam.h"

namespace zv::markup {

namespace {

// A start tag shorter than this ("<a b>") is not taken.
constexpr size_t kMinStartTag = 5;

// An empty pointer comes back for null input and for a failed query alike.
template <class I> ComPtr<I> queryOf(IUnknown* p)
{
    ComPtr<I> q;
    if (p) p->QueryInterface(uuidof<I>(), q.putVoid());
    return q;
}

// Shows the failing step in a message box: 0 when the outer HTML could not be read, 2 when no
// start tag could be cut from it.
void reportCutFailure(int step)
{
    MessageBox(nullptr, "CHTMLEditHelper::GetTagString '" + std::to_string(step) + "'", "", MB_OK);
}

}  // namespace

CHTMLEditHelper::CHTMLEditHelper() : tag_(CHTMLTag::create()) { addConnectionPoint(uuidof<_IHTMLHelperEvents>()); }

// Everything is reset first, so a lookup that fails part way leaves no element or range from an
// earlier call. The result is always S_OK, and parse and setTag then see the empty element_.
HRESULT CHTMLEditHelper::Initialize(IDispatch* pElem, LONG lX, LONG lY)
{
    element_.reset();
    document_.reset();
    range_.reset();
    selectedText_.clear();
    x_ = lX;
    y_ = lY;

    document_ = queryOf<IZVHtmlDocument>(pElem);
    if (!document_) return S_OK;
    ComPtr<IZVHtmlRange> range;
    if (FAILED(document_->get_selection(range.put())) || !range) return S_OK;
    LONG type = zvRangeNone;
    range->get_type(&type);
    // One selected control becomes the element, several give their common parent, and zero leaves
    // element_ empty.
    if (type == zvRangeControl) {
        LONG count = 0;
        range->get_length(&count);
        if (count == 1)
            range->item(0, element_.put());
        else if (count > 1)
            range->commonParentElement(element_.put());
        return S_OK;
    }
    range->parentElement(element_.put());
    Bstr text;
    // Only a selection with text is remembered, so put_selectedText returns E_FAIL after an empty
    // or failed text read.
    if (SUCCEEDED(range->get_text(&text)) && !text.isEmpty()) {
        range_ = range;
        selectedText_ = text;
    }
    return S_OK;
}

HRESULT CHTMLEditHelper::Initialize2(IDispatch* pPage, IDispatch*, IDispatch*)
{
    // No point is known here, so a later put_selectedText moves to (-1, -1).
    x_ = y_ = -1;
    selectedText_.clear();
    range_.reset();
    element_ = queryOf<IZVHtmlElement>(pPage);
    return S_OK;
}

HRESULT CHTMLEditHelper::parse()
{
    if (!element_) return S_FALSE;
    // Reading the element waits for its page, and an Initialize meanwhile lets go of element_: the read keeps it.
    const ComPtr<IZVHtmlElement> element = element_;
    Bstr outer;
    if (FAILED(element->get_outerHTML(&outer))) {
        reportCutFailure(0);
        return E_FAIL;
    }
    auto cut = markup::cutStartTag(outer.view());
    if (!cut) {
        reportCutFailure(2);
        return E_FAIL;
    }
    tag_->put_name(Bstr(cut->name));
    // For example "<p>" is 3 characters, below kMinStartTag, so the tag's string is stored empty
    // while the name "p" is still set.
    tag_->put_htmlString(cut->startTag.size() >= kMinStartTag ? Bstr(cut->startTag) : Bstr::empty());
    Bstr inner;
    element->get_innerHTML(&inner);
    tag_->put_innerHTML(inner.isNull() ? Bstr::empty() : inner);
    return S_OK;
}

HRESULT CHTMLEditHelper::setTag()
{
    if (!element_) return E_FAIL;
    Bstr text;
    Bstr inner;
    Bstr name;
    tag_->get_htmlString(&text);
    tag_->get_innerHTML(&inner);
    tag_->get_name(&name);
    std::u16string tagName = zv::text::toLower(name.view());

    // Only an element named "select" that also answers to IZVHtmlSelect gets its options rebuilt.
    // Every other element takes the inner HTML as markup.
    ComPtr<IZVHtmlSelect> list = tagName == u"select" ? queryOf<IZVHtmlSelect>(element_.get()) : nullptr;
    if (list)
        rebuildOptions(list.get(), inner);
    else
        element_->put_innerHTML(inner.isNull() ? Bstr::empty() : inner);

    // Attributes are written after the content, so a ReplaceOuter among them replaces the element
    // with its content already set.
    writeAttributesBack(text, tagName);
    return S_OK;
}

// The new options are parsed into a scratch list first. The real list is emptied only when that
// succeeds, so a failed parse leaves the options as they were. An option that cannot be read is
// skipped, and the rest keep their order.
void CHTMLEditHelper::rebuildOptions(IZVHtmlSelect* list, const Bstr& innerHTML)
{
    ComPtr<IZVHtmlSelect> scratch;
    if (FAILED(list->createScratchList(innerHTML.isNull() ? Bstr::empty() : innerHTML, scratch.put())) || !scratch)
        return;
    list->removeAllOptions();
    LONG count = 0;
    scratch->get_optionCount(&count);
    for (LONG i = 0; i < count; ++i) {
        Bstr text;
        Bstr value;
        VARIANT_BOOL selected = VARIANT_FALSE;
        if (FAILED(scratch->getOption(i, &text, &value, &selected))) continue;
        list->addOption(text, value, VARIANT_FALSE, selected, i);
    }
}

void CHTMLEditHelper::writeAttributesBack(const Bstr& tagText, const std::u16string& tagName)
{
    ComPtr<IHTMLTagAttributes> attrs;
    tag_->get_Attributes(attrs.put());
    LONG count = 0;
    attrs->get_Count(&count);
    // The attribute collection counts from 1. The loop stops at the first item that is not an
    // attribute object, and it skips unnamed attributes and those not marked dirty.
    for (LONG i = 1; i <= count; ++i) {
        Variant item;
        if (FAILED(attrs->get_Item(i, &item))) break;
        ComPtr<IHTMLTagAttr> attr;
        if (item.vt() != VT_DISPATCH || !(attr = queryOf<IHTMLTagAttr>(item.pdispVal()))) break;
        Bstr attrName;
        Bstr value;
        LONG type = AT_TEXT;
        VARIANT_BOOL dirty = VARIANT_FALSE;
        attr->get_name(&attrName);
        attr->get_isDirty(&dirty);
        if (attrName.isEmpty() || dirty != VARIANT_TRUE) continue;
        attr->get_value(&value);
        attr->get_type(&type);
        if (value.isNull()) value = Bstr::empty();

        std::u16string lower = zv::text::toLower(attrName.view());
        // The tag holds values as markup writes them; the element's setters take the text they stand for.
        const Bstr text(zv::text::htmlAttributeText(value.view()));
        switch (markup::writeBackAction(lower, type, text.view(), tagName)) {
        case markup::WriteBack::ClassName: element_->put_className(text); break;
        case markup::WriteBack::Title: element_->put_title(text); break;
        case markup::WriteBack::Style: element_->put_styleText(text); break;
        case markup::WriteBack::Checked:
            // Only the exact text "false" unchecks. Any other value, including an empty one,
            // checks.
            element_->put_checked(text.view() == u"false" ? VARIANT_FALSE : VARIANT_TRUE);
            break;
        case markup::WriteBack::SetAttribute: element_->setAttribute(attrName, text); break;
        case markup::WriteBack::Remove: element_->removeAttribute(attrName); break;
        // The element is replaced by the whole tag text, so no later attribute is written to it.
        case markup::WriteBack::ReplaceOuter: element_->put_outerHTML(tagText); return;
        }
    }
}

HRESULT CHTMLEditHelper::get_selectedText(Bstr* pVal) { return zv::copyOut(selectedText_, pVal); }

// After pasting, a range over the body is moved to the point from Initialize and widened to its
// element's text. That range is then selected and becomes range_, so a second call pastes over it.
HRESULT CHTMLEditHelper::put_selectedText(const Bstr& newVal)
{
    if (!range_) return E_FAIL;
    selectedText_ = newVal;
    range_->pasteHTML(newVal.isNull() ? Bstr::empty() : newVal);
    // The selection moves to the whole text of the element at the point given.
    ComPtr<IZVHtmlRange> body;
    if (document_ && SUCCEEDED(document_->createBodyRange(body.put())) && body) {
        body->moveToPoint(x_, y_);
        ComPtr<IZVHtmlElement> parent;
        body->parentElement(parent.put());
        if (parent) body->moveToElementText(parent.get());
        body->select();
        range_ = body;
    }
    return S_OK;
}

HRESULT CHTMLEditHelper::get_tagText(Bstr* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = Bstr();
    if (!element_) return E_FAIL;
    return element_->get_outerHTML(pVal);
}

HRESULT CHTMLEditHelper::put_tagText(const Bstr& newVal)
{
    if (!element_) return E_FAIL;
    element_->put_outerHTML(newVal.isNull() ? Bstr::empty() : newVal);
    // The tag described the replaced element, so its string and inner HTML are emptied with it.
    tag_->put_htmlString(Bstr::empty());
    tag_->put_innerHTML(Bstr::empty());
    element_.reset();  // the element is gone from the page
    return S_OK;
}

HRESULT CHTMLEditHelper::deleteTag() { return S_OK; }

// tag_ is created in the constructor and never reset. The caller gets its own added reference and
// must release it.
HRESULT CHTMLEditHelper::getTag(IHTMLTag** ppTag)
{
    if (!ppTag) return E_POINTER;
    *ppTag = tag_.get();
    (*ppTag)->AddRef();
    return S_OK;
}

// The visual-editor helper reports mode 1; the source-text helper reports 0.
HRESULT CHTMLEditHelper::get_mode(LONG* pVal) { return zv::copyOut(1, pVal); }

HRESULT CHTMLEditHelper::getComponent(IDispatch** ppComponent)
{
    if (ppComponent) *ppComponent = nullptr;
    return E_NOTIMPL;
}

}  // namespace zv::markup
