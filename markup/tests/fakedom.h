#pragma once
// A small in-memory page behind the edit helper's document interfaces. Elements
// keep their attributes and inner HTML; outer HTML written into one is read
// back with MarkupKit's own tag parser. Every change is logged for the tests.

#include <optional>
#include <string>
#include <vector>

#include "common/markupkitdom.h"
#include "platform/com/comobject.h"
#include "testtext.h"

namespace zv::markup::test {

struct Attr {
    std::u16string name;
    std::optional<std::u16string> value;  // none: written bare
};

struct Option {
    std::u16string text;
    std::u16string value;
    bool selected = false;
    bool defaultSelected = false;
};

class CElement : public ComObject<CElement, IZVHtmlElement, IZVHtmlSelect> {
public:
    // outerHTML: "<tag attrs>inner</tag>" (the end tag is optional).
    explicit CElement(std::u16string_view outerHTML);

    // Only a select element is a selection list.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // IZVHtmlElement
    HRESULT get_tagName(Bstr* pVal) override;
    HRESULT get_outerHTML(Bstr* pVal) override;
    HRESULT put_outerHTML(const Bstr& newVal) override;
    HRESULT get_innerHTML(Bstr* pVal) override;
    HRESULT put_innerHTML(const Bstr& newVal) override;
    HRESULT put_className(const Bstr& newVal) override;
    HRESULT put_title(const Bstr& newVal) override;
    HRESULT put_styleText(const Bstr& newVal) override;
    HRESULT put_checked(VARIANT_BOOL newVal) override;
    HRESULT setAttribute(const Bstr& name, const Bstr& value) override;
    HRESULT removeAttribute(const Bstr& name) override;
    // IZVHtmlSelect
    HRESULT get_optionCount(LONG* pVal) override;
    HRESULT getOption(LONG index, Bstr* text, Bstr* value, VARIANT_BOOL* selected) override;
    HRESULT removeAllOptions() override;
    HRESULT addOption(const Bstr& text, const Bstr& value, VARIANT_BOOL defaultSelected, VARIANT_BOOL selected,
                      LONG index) override;
    HRESULT createScratchList(const Bstr& innerHTML, IZVHtmlSelect** ppList) override;

    std::u16string tag;
    std::vector<Attr> attrs;
    std::u16string inner;
    std::vector<Option> options;  // a select's options (its inner HTML is made from them)
    bool checked = false;
    bool failOuterRead = false;  // get_outerHTML fails
    // What was done to the element, one line per call ("setAttribute name=value", ...).
    std::vector<std::string> log;

private:
    void load(std::u16string_view outerHTML);
    void set(std::u16string_view name, std::u16string_view value);
};

class CRange : public ComObject<CRange, IZVHtmlRange> {
public:
    HRESULT get_type(LONG* pVal) override;
    HRESULT get_length(LONG* pVal) override;
    HRESULT item(LONG index, IZVHtmlElement** ppElement) override;
    HRESULT commonParentElement(IZVHtmlElement** ppElement) override;
    HRESULT parentElement(IZVHtmlElement** ppElement) override;
    HRESULT get_text(Bstr* pVal) override;
    HRESULT pasteHTML(const Bstr& html) override;
    HRESULT moveToPoint(LONG x, LONG y) override;
    HRESULT moveToElementText(IZVHtmlElement* pElement) override;
    HRESULT select() override;

    LONG type = zvRangeNone;
    std::vector<ComPtr<CElement>> controls;
    ComPtr<CElement> commonParent;
    ComPtr<CElement> parent;
    std::u16string text;
    // Where moveToPoint lands: the element under each point.
    struct At {
        LONG x, y;
        ComPtr<CElement> element;
    };
    std::vector<At> elementsAt;
    std::vector<std::string> log;
};

class CDocument : public ComObject<CDocument, IZVHtmlDocument> {
public:
    HRESULT get_selection(IZVHtmlRange** ppRange) override;
    HRESULT createBodyRange(IZVHtmlRange** ppRange) override;

    ComPtr<CRange> selection;
    std::vector<CRange::At> elementsAt;      // handed to every body range
    std::vector<ComPtr<CRange>> bodyRanges;  // the ranges made so far
};

}  // namespace zv::markup::test
