/*
 * Provides a fake DOM for the edit-helper tests. CElement keeps a lower-case tag name, an ordered
 * attribute list, its inner text and, for a select, its options, and it rebuilds outerHTML from
 * these on every read. CRange and CDocument model a selection and body ranges. Each setter the
 * helper calls appends a line to a log, which the tests compare in order, and also updates the
 * stored state so later reads see the change. Parsing goes through cutStartTag and parseAttributes
 * from the markup code.
 */
#include "fakedom.h"

#include <algorithm>

#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "tagparser.h"
#include "tagscan.h"
#include "platform/com/outparam.h"

namespace zv::markup::test {

namespace {

// Void elements are written without an end tag when outerHTML is rebuilt.
bool isVoid(std::u16string_view tag) { return tag == u"img" || tag == u"input" || tag == u"br" || tag == u"hr"; }

// An option's text runs from its start tag to the next "<" or the end of the text; its value
// defaults to that text, and "selected" sets both selected flags. For example, "<option>C" gives
// text "C" and value "C".
std::vector<Option> parseOptions(std::u16string_view html)
{
    std::vector<Option> out;
    std::vector<markup::AttrSpan> attrs;
    size_t pos = 0;
    while (true) {
        size_t lt = html.find(u'<', pos);
        if (lt == markup::npos) break;
        auto cut = markup::cutStartTag(html.substr(lt));
        // The walk stops at a "<" whose ">" never appears outside quotes.
        if (!cut) break;
        // pos moves past the whole start tag; an end tag such as "</option>" cuts as a tag with an
        // empty name and is skipped.
        pos = lt + cut->startTag.size();
        if (!zv::text::equalsNoCase(cut->name, u"option")) continue;
        Option o;
        markup::parseAttributes(cut->startTag, cut->name.size(), attrs);
        bool hasValue = false;
        for (const auto& a : attrs) {
            if (zv::text::equalsNoCase(a.name, u"value")) {
                o.value = a.value;
                hasValue = true;
            } else if (zv::text::equalsNoCase(a.name, u"selected")) {
                o.selected = o.defaultSelected = true;
            }
        }
        size_t end = html.find(u'<', pos);
        o.text = std::u16string(html.substr(pos, (end == markup::npos ? html.size() : end) - pos));
        if (!hasValue) o.value = o.text;
        out.push_back(o);
    }
    return out;
}

}  // namespace

CElement::CElement(std::u16string_view outerHTML) { load(outerHTML); }

// Everything is reset first; when no start tag can be cut, the previous tag name is kept with
// empty contents.
void CElement::load(std::u16string_view outerHTML)
{
    attrs.clear();
    options.clear();
    inner.clear();
    auto cut = markup::cutStartTag(outerHTML);
    if (!cut) return;
    tag = zv::text::toLower(cut->name);
    std::vector<markup::AttrSpan> spans;
    markup::parseAttributes(cut->startTag, cut->name.size(), spans);
    for (const auto& s : spans) {
        // Attributes written without a value are stored with no value, so they come back bare in
        // outerHTML.
        if (s.type == markup::kAttrBool)
            attrs.push_back({std::u16string(s.name), std::nullopt});
        else
            attrs.push_back({std::u16string(s.name), std::u16string(s.value)});
    }
    // The cut begins at the first "<", so no earlier copy of startTag can exist and find returns
    // the cut's own position.
    size_t start = outerHTML.find(cut->startTag) + cut->startTag.size();
    std::u16string_view rest = outerHTML.substr(start);
    std::u16string endTag = u"</" + tag + u">";
    // Only a trailing end tag of this element's name is removed, compared without regard to case;
    // an image with no end tag keeps an empty rest.
    if (rest.size() >= endTag.size() && zv::text::equalsNoCase(rest.substr(rest.size() - endTag.size()), endTag))
        rest.remove_suffix(endTag.size());
    inner = std::u16string(rest);
    // checked is set only by an attribute spelled exactly "checked", unlike set, which ignores
    // case.
    checked = std::any_of(attrs.begin(), attrs.end(), [](const Attr& a) { return a.name == u"checked"; });
    if (tag == u"select") options = parseOptions(inner);
}

HRESULT CElement::QueryInterface(REFIID riid, void** ppv)
{
    // IZVHtmlSelect is refused, and ppv is cleared, for any tag but select; every other interface
    // goes to the base class.
    if (riid == uuidof<IZVHtmlSelect>() && tag != u"select") {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(riid, ppv);
}

// The first attribute whose name matches, ignoring case, is updated in place, keeping its spelling
// and position; otherwise the attribute is appended.
void CElement::set(std::u16string_view name, std::u16string_view value)
{
    for (Attr& a : attrs) {
        if (zv::text::equalsNoCase(a.name, name)) {
            a.value = std::u16string(value);
            return;
        }
    }
    attrs.push_back({std::u16string(name), std::u16string(value)});
}

HRESULT CElement::get_tagName(Bstr* pVal)
{
    *pVal = Bstr(zv::text::toUpper(tag));
    return S_OK;
}

// Values go between double quotes exactly as stored, so a value holding '"' leaves quotes that do
// not pair.
HRESULT CElement::get_outerHTML(Bstr* pVal)
{
    if (failOuterRead) return E_FAIL;
    std::u16string s = u"<" + tag;
    for (const Attr& a : attrs) {
        s += u" " + a.name;
        if (a.value) s += u"=\"" + *a.value + u"\"";
    }
    s += u">";
    Bstr in;
    // The inner part is read through get_innerHTML so that a select contributes its current
    // options.
    get_innerHTML(&in);
    s += in.str();
    if (!isVoid(tag)) s += u"</" + tag + u">";
    *pVal = Bstr(s);
    return S_OK;
}

HRESULT CElement::put_outerHTML(const Bstr& newVal)
{
    log.push_back("outerHTML=" + newVal.toUtf8());
    // The element reloads from the new text and becomes whatever that text describes, such as a
    // span turning into an em.
    load(newVal.view());
    return S_OK;
}

HRESULT CElement::get_innerHTML(Bstr* pVal)
{
    if (tag != u"select") {
        *pVal = Bstr(inner);
        return S_OK;
    }
    // A select's inner HTML is rebuilt from its options, each with an explicit value.
    std::u16string s;
    for (const Option& o : options) {
        s += u"<option value=\"" + o.value + u"\"";
        if (o.selected) s += u" selected";
        s += u">" + o.text + u"</option>";
    }
    *pVal = Bstr(s);
    return S_OK;
}

HRESULT CElement::put_innerHTML(const Bstr& newVal)
{
    log.push_back("innerHTML=" + newVal.toUtf8());
    inner = newVal.str();
    if (tag == u"select") options = parseOptions(inner);
    return S_OK;
}

HRESULT CElement::put_className(const Bstr& newVal)
{
    log.push_back("className=" + newVal.toUtf8());
    set(u"class", newVal.view());
    return S_OK;
}

HRESULT CElement::put_title(const Bstr& newVal)
{
    log.push_back("title=" + newVal.toUtf8());
    set(u"title", newVal.view());
    return S_OK;
}

HRESULT CElement::put_styleText(const Bstr& newVal)
{
    log.push_back("style=" + newVal.toUtf8());
    set(u"style", newVal.view());
    return S_OK;
}

HRESULT CElement::put_checked(VARIANT_BOOL newVal)
{
    // Only an input accepts put_checked; any existing checked attribute is removed, and a bare one
    // is appended at the end when the new value is true.
    if (tag != u"input") return E_NOINTERFACE;
    checked = newVal != VARIANT_FALSE;
    log.push_back(std::string("checked=") + (checked ? "true" : "false"));
    std::erase_if(attrs, [](const Attr& a) { return zv::text::equalsNoCase(a.name, u"checked"); });
    if (checked) attrs.push_back({u"checked", std::nullopt});
    return S_OK;
}

HRESULT CElement::setAttribute(const Bstr& name, const Bstr& value)
{
    log.push_back("setAttribute " + name.toUtf8() + "=" + value.toUtf8());
    set(name.view(), value.view());
    return S_OK;
}

HRESULT CElement::removeAttribute(const Bstr& name)
{
    log.push_back("removeAttribute " + name.toUtf8());
    std::erase_if(attrs, [&](const Attr& a) { return zv::text::equalsNoCase(a.name, name.view()); });
    return S_OK;
}

HRESULT CElement::get_optionCount(LONG* pVal)
{
    *pVal = static_cast<LONG>(options.size());
    return S_OK;
}

HRESULT CElement::getOption(LONG index, Bstr* text, Bstr* value, VARIANT_BOOL* selected)
{
    if (index < 0 || static_cast<size_t>(index) >= options.size()) return E_INVALIDARG;
    const Option& o = options[static_cast<size_t>(index)];
    *text = Bstr(o.text);
    *value = Bstr(o.value);
    *selected = o.selected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CElement::removeAllOptions()
{
    log.push_back("removeAllOptions");
    options.clear();
    return S_OK;
}

HRESULT CElement::addOption(const Bstr& text, const Bstr& value, VARIANT_BOOL defaultSelected, VARIANT_BOOL selected,
                            LONG index)
{
    log.push_back("addOption " + text.toUtf8() + "/" + value.toUtf8() + (selected ? " selected" : "") +
                  (defaultSelected ? " default" : ""));
    Option o{text.str(), value.str(), selected != VARIANT_FALSE, defaultSelected != VARIANT_FALSE};
    // The index is clamped to 0 through size: a negative index inserts at the front, and one past
    // the end appends.
    size_t at = std::min(options.size(), static_cast<size_t>(std::max<LONG>(index, 0)));
    options.insert(options.begin() + static_cast<std::ptrdiff_t>(at), o);
    return S_OK;
}

HRESULT CElement::createScratchList(const Bstr& innerHTML, IZVHtmlSelect** ppList)
{
    // Wrapping the HTML in a select makes load parse the options; detach hands the caller the only
    // reference.
    ComPtr<CElement> list = CElement::create(u"<select>" + innerHTML.str() + u"</select>");
    *ppList = static_cast<IZVHtmlSelect*>(list.detach());
    return S_OK;
}

HRESULT CRange::get_type(LONG* pVal)
{
    *pVal = type;
    return S_OK;
}

HRESULT CRange::get_length(LONG* pVal)
{
    *pVal = static_cast<LONG>(controls.size());
    return S_OK;
}

HRESULT CRange::item(LONG index, IZVHtmlElement** ppElement)
{
    if (index < 0 || static_cast<size_t>(index) >= controls.size()) return E_INVALIDARG;
    return zv::handOut(controls[static_cast<size_t>(index)], ppElement, E_FAIL);
}

HRESULT CRange::commonParentElement(IZVHtmlElement** ppElement) { return zv::handOut(commonParent, ppElement, E_FAIL); }

HRESULT CRange::parentElement(IZVHtmlElement** ppElement) { return zv::handOut(parent, ppElement, E_FAIL); }

HRESULT CRange::get_text(Bstr* pVal)
{
    *pVal = Bstr(text);
    return S_OK;
}

HRESULT CRange::pasteHTML(const Bstr& html)
{
    log.push_back("pasteHTML " + html.toUtf8());
    text = html.str();
    return S_OK;
}

HRESULT CRange::moveToPoint(LONG x, LONG y)
{
    log.push_back("moveToPoint " + std::to_string(x) + "," + std::to_string(y));
    // The parent is cleared first, and the last entry matching the point wins.
    parent = nullptr;
    for (const At& at : elementsAt)
        if (at.x == x && at.y == y) parent = at.element;
    return S_OK;
}

HRESULT CRange::moveToElementText(IZVHtmlElement* pElement)
{
    Bstr tag;
    if (pElement) pElement->get_tagName(&tag);
    log.push_back("moveToElementText " + tag.toUtf8());
    return S_OK;
}

HRESULT CRange::select()
{
    log.push_back("select");
    return S_OK;
}

HRESULT CDocument::get_selection(IZVHtmlRange** ppRange) { return zv::handOut(selection, ppRange, E_FAIL); }

HRESULT CDocument::createBodyRange(IZVHtmlRange** ppRange)
{
    ComPtr<CRange> r = CRange::create();
    r->type = zvRangeText;
    // The entries are copied when the range is created, so later additions do not reach it; the
    // range is also kept in bodyRanges for the tests to inspect.
    r->elementsAt = elementsAt;
    bodyRanges.push_back(r);
    return zv::handOut(r, ppRange, E_FAIL);
}

}  // namespace zv::markup::test
