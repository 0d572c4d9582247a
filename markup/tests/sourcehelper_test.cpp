// The source helper: finding the element around a caret in page source, and
// the replacements it announces with ReplaceText.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/markupkit.h"
#include "platform/com/classregistry.h"
#include "platform/com/comobject.h"
#include "platform/com/dispcall.h"
#include "platform/com/sink.h"
#include "platform/testsupport/testenv.h"
#include "platform/text/utf.h"

using namespace zv::test;

namespace {

// Stands for the engine's page: answers for the page interface, nothing more.
struct IFakePage : IDispatch {
    // A fixed interface id, so the helper can ask a passed object whether it answers for the page
    // interface.
    ZV_IID("{2BF893EB-B7CD-495C-96FA-5F3D92685820}");
    ZV_BASE(IDispatch);
};

}  // namespace

// The member list is empty: the tests only see the object passed back through ReplaceText and
// never call it.
ZV_DISPATCH_TABLE(IFakePage)
{
    static const DispatchTable t(uuidof<IFakePage>(), "IZVPage", {});
    return t;
}

namespace zv::markup::test {

namespace {

class CFakePage : public ComObject<CFakePage, IFakePage> {};

// One ReplaceText event as the sink saw it. It holds the new text, the replaced range from up to
// but not including to, the page if one was attached, and the select argument with its variant
// type.
struct Replacement {
    std::string text;
    LONG from = 0;
    LONG to = 0;
    IDispatch* page = nullptr;
    VARTYPE selectType = VT_EMPTY;
    int select = 0;
};

class SourceHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test creates a fresh helper by its registered name, inside the private hives set up
        // by the first member.
        ASSERT_EQ(zv::createInstance("MarkupKit.HTMLSourceHelper", &helper), S_OK);
        ASSERT_EQ(events.connect(helper.get(), uuidof<_IHTMLHelperEvents>(),
                                 [this](DISPID id, std::vector<Variant>& args) {
                                     // Any other event, or ReplaceText with a different argument
                                     // count, is answered with E_FAIL and not recorded.
                                     if (id != DISPID_HTMLHelper_ReplaceText || args.size() != 5) return E_FAIL;
                                     Replacement r;
                                     r.text = args[0].toUtf8();
                                     r.from = args[1].toInt();
                                     r.to = args[2].toInt();
                                     // The page is kept as a raw pointer only for identity checks;
                                     // no reference is taken.
                                     r.page = args[3].vt() == VT_DISPATCH ? args[3].pdispVal() : nullptr;
                                     r.selectType = args[4].vt();
                                     r.select = args[4].toInt();
                                     replacements.push_back(r);
                                     // onReplace runs inside the event, so a test can change the
                                     // helper while the helper is still announcing.
                                     if (onReplace) onReplace();
                                     return S_OK;
                                 }),
                  S_OK);
        // The same tag object is read after every later parse, so the tests rely on parse updating
        // it in place.
        helper->getTag(tag.put());
    }

    HRESULT parseAt(const std::u16string& text, size_t caret)
    {
        // Initialize's result is not checked; only parse's HRESULT is returned.
        helper->Initialize(Bstr(text), static_cast<LONG>(caret));
        return helper->parse();
    }
    // The caret on the first place where marker occurs in text.
    HRESULT parseAt(const std::u16string& text, const std::u16string& marker, size_t offset = 0)
    {
        // Example: in kPage, "</b>" is found at 25, so an offset of 4 puts the caret at 29, on the
        // space after the end tag.
        return parseAt(text, text.find(marker) + offset);
    }
    std::string tagString()
    {
        Bstr s;
        tag->get_htmlString(&s);
        return s.toUtf8();
    }
    std::string tagName()
    {
        Bstr s;
        tag->get_name(&s);
        return s.toUtf8();
    }
    std::string inner()
    {
        Bstr s;
        tag->get_innerHTML(&s);
        return s.toUtf8();
    }
    std::string text()
    {
        Bstr s;
        helper->getText(&s);
        return s.toUtf8();
    }
    void setAttr(const char16_t* name, const char16_t* value)
    {
        ComPtr<IHTMLTagAttributes> list;
        tag->get_Attributes(list.put());
        ComPtr<IHTMLTagAttr> attr;
        // ASSERT inside a void helper only leaves setAttr, not the test, but the failure is still
        // recorded.
        ASSERT_EQ(list->GetByName(Bstr(name), attr.put()), S_OK);
        attr->put_value(Bstr(value));
    }

    // Declared first, so the hives exist before the helper is created and are destroyed after it,
    // because members are destroyed in reverse order.
    PrivateHives hives;
    ComPtr<IHTMLSourceHelper> helper;
    ComPtr<IHTMLTag> tag;
    zv::EventConnection events;
    std::vector<Replacement> replacements;
    std::function<void()> onReplace;
};

// Offsets used below: "<b" starts at 8, "bold" at 21, "</b>" at 25, and the end tag ends at 29.
const std::u16string kPage = u"<p>Some <b class=\"x\">bold</b> text</p> after";

struct CaretCase {
    const char* what;
    std::u16string marker;
    size_t offset;
    HRESULT result;
    const char* name;
    const char* inner;
};

TEST_F(SourceHelper, CaretPositions)
{
    // The rows run one after another on one helper, so a failing row also shows that parse clears
    // the name and inner text left by the row before. A caret on the end tag's "<" (25) still
    // belongs to b, but one inside it (27) does not.
    const CaretCase cases[] = {
        {"inside the start tag", u"class", 0, S_OK, "b", "bold"},
        {"on the start tag's <", u"<b", 0, S_OK, "b", "bold"},
        {"inside the inner text", u"bold", 2, S_OK, "b", "bold"},
        {"on the end tag's <", u"</b>", 0, S_OK, "b", "bold"},
        {"inside the end tag", u"</b>", 2, E_FAIL, "", ""},
        {"just after the end tag", u"</b>", 4, E_FAIL, "", ""},
        {"plain text after an element", u" text", 2, E_FAIL, "", ""},
        {"inside the outer element before a child", u"Some", 1, S_OK, "p", "Some <b class=\"x\">bold</b> text"},
    };
    for (const CaretCase& c : cases) {
        EXPECT_EQ(parseAt(kPage, c.marker, c.offset), c.result) << c.what;
        EXPECT_EQ(tagName(), c.name) << c.what;
        EXPECT_EQ(inner(), c.inner) << c.what;
    }
    // Parsing alone never announces a replacement.
    EXPECT_TRUE(replacements.empty());
}

TEST_F(SourceHelper, NoStartTagBeforeTheCaret)
{
    // Caret 8 is inside "</b>", and no start tag comes before it. The result is S_FALSE, not the
    // E_FAIL of a caret inside an end tag that follows its element.
    EXPECT_EQ(parseAt(u"plain </b> text", 8), S_FALSE);
    EXPECT_EQ(tagName(), "");
    EXPECT_EQ(tagString(), "");
    EXPECT_EQ(parseAt(u"x", 0), S_FALSE);               // shorter than 2
    // Caret 8 equals the text's length of 8, one past its last character.
    EXPECT_EQ(parseAt(u"<b>x</b>", 8), S_FALSE);        // caret past the text
    EXPECT_EQ(parseAt(u"<a title=\"x>y", 3), S_FALSE);  // ends inside quotes
    helper->Initialize(Bstr(u"<b>x</b>"), -1);
    EXPECT_EQ(helper->parse(), S_FALSE);
}

TEST_F(SourceHelper, QuotedGreaterThanDoesNotEndTheTag)
{
    // The ">" inside the quotes is skipped, so the tag ends at the ">" after href=x.
    EXPECT_EQ(parseAt(u"<a title=\"1 > 0\" href=x>link</a>", 1), S_OK);
    EXPECT_EQ(tagString(), "<a title=\"1 > 0\" href=x>");
    EXPECT_EQ(inner(), "link");
}

TEST_F(SourceHelper, NestingOfTheSameName)
{
    // Names are matched without case. "<DIV>" opens a second level, the first "</div>" closes it,
    // and "</Div>" closes the outer element.
    EXPECT_EQ(parseAt(u"<div><DIV>in</div>out</Div>tail", 0), S_OK);
    EXPECT_EQ(inner(), "<DIV>in</div>out");
    // A nested start tag with attributes is not counted.
    EXPECT_EQ(parseAt(u"<div><div class=\"a\">in</div>out</div>", 0), S_OK);
    EXPECT_EQ(inner(), "<div class=\"a\">in");
    // Longer names that end the same way are not the element's end tag.
    EXPECT_EQ(parseAt(u"<b>x<tab>y</tab></b>", 0), S_OK);
    EXPECT_EQ(inner(), "x<tab>y</tab>");
}

TEST_F(SourceHelper, NameWithDigitsIsItsLeadingLetters)
{
    // Caret 2 sits on the "1". The name is read as "h" alone, and the inner text comes back empty.
    EXPECT_EQ(parseAt(u"<h1 id=\"t\">Title</h1>", 2), S_OK);
    EXPECT_EQ(tagName(), "h");
    EXPECT_EQ(inner(), "");
}

TEST_F(SourceHelper, TagTextOfAnElementWithoutEndTagEndsWithItsStartTag)
{
    // The marker puts the caret on the "i" of "<img", inside the start tag.
    ASSERT_EQ(parseAt(u"<p><img src=\"a.png\">rest of the text</p>", u"img"), S_OK);
    Bstr t;
    EXPECT_EQ(helper->get_tagText(&t), S_OK);
    EXPECT_EQ(t.toUtf8(), "<img src=\"a.png\">");
    // At the very end of the text nothing is read beyond it.
    ASSERT_EQ(parseAt(u"x<br>", 2), S_OK);
    EXPECT_EQ(helper->get_tagText(&t), S_OK);
    EXPECT_EQ(t.toUtf8(), "<br>");
    ASSERT_EQ(parseAt(kPage, u"bold"), S_OK);
    EXPECT_EQ(helper->get_tagText(&t), S_OK);
    // With an end tag present, the tag text runs through the end tag.
    EXPECT_EQ(t.toUtf8(), "<b class=\"x\">bold</b>");
}

TEST_F(SourceHelper, SetTagReplacesStartTagAndInnerText)
{
    ASSERT_EQ(parseAt(kPage, u"bold"), S_OK);
    setAttr(u"class", u"y");
    tag->put_innerHTML(Bstr(u"BOLD"));
    // The single replacement covers the start tag and the inner text, from 8 to 25, so the end tag
    // "</b>" is left in place.
    ASSERT_EQ(helper->setTag(), S_OK);
    ASSERT_EQ(replacements.size(), 1u);
    const Replacement& r = replacements[0];
    EXPECT_EQ(r.text, "<b class=\"y\">BOLD");
    EXPECT_EQ(r.from, static_cast<LONG>(kPage.find(u"<b")));
    EXPECT_EQ(r.to, static_cast<LONG>(kPage.find(u"</b>")));
    EXPECT_EQ(r.page, nullptr);
    // select arrives as a 2-byte integer: 0 here, and -1 for put_selectedText below.
    EXPECT_EQ(r.selectType, VT_I2);
    EXPECT_EQ(r.select, 0);
    // The helper also applies its own replacement to the text it holds, unlike put_selectedText.
    EXPECT_EQ(text(), "<p>Some <b class=\"y\">BOLD</b> text</p> after");
}

TEST_F(SourceHelper, SecondSetTagFindsTheElementAgain)
{
    ASSERT_EQ(parseAt(kPage, u"bold"), S_OK);
    // The first setTag lengthens the start tag. The second must find the element again in the
    // changed text, and it still starts at 8.
    setAttr(u"class", u"a much longer class name");
    ASSERT_EQ(helper->setTag(), S_OK);
    setAttr(u"class", u"z");
    tag->put_innerHTML(Bstr(u"b2"));
    ASSERT_EQ(helper->setTag(), S_OK);
    ASSERT_EQ(replacements.size(), 2u);
    EXPECT_EQ(replacements[1].from, static_cast<LONG>(kPage.find(u"<b")));
    EXPECT_EQ(text(), "<p>Some <b class=\"z\">b2</b> text</p> after");
    Bstr t;
    EXPECT_EQ(helper->get_tagText(&t), S_OK);
    EXPECT_EQ(t.toUtf8(), "<b class=\"z\">b2</b>");
}

TEST_F(SourceHelper, DeleteTagRemovesTheWholeElement)
{
    ASSERT_EQ(parseAt(kPage, u"bold"), S_OK);
    ASSERT_EQ(helper->deleteTag(), S_OK);
    ASSERT_EQ(replacements.size(), 1u);
    EXPECT_EQ(replacements[0].text, "");
    EXPECT_EQ(replacements[0].from, static_cast<LONG>(kPage.find(u"<b")));
    // deleteTag's range runs through the end tag: 8 to 29.
    EXPECT_EQ(replacements[0].to, static_cast<LONG>(kPage.find(u"</b>") + 4));
    EXPECT_EQ(text(), "<p>Some  text</p> after");
    EXPECT_EQ(tagString(), "");
    // The element is gone: its old positions are not used again.
    tag->put_htmlString(Bstr(u"<b class=\"x\">"));
    EXPECT_EQ(helper->setTag(), E_FAIL);
    Bstr t;
    EXPECT_EQ(helper->get_tagText(&t), E_FAIL);
    EXPECT_EQ(helper->deleteTag(), E_FAIL);
    EXPECT_EQ(replacements.size(), 1u);
    EXPECT_EQ(text(), "<p>Some  text</p> after");
}

TEST_F(SourceHelper, TagTextPutReplacesTheElement)
{
    ASSERT_EQ(parseAt(kPage, u"bold"), S_OK);
    // put_tagText replaces the whole element, end tag included, from 8 to 29.
    ASSERT_EQ(helper->put_tagText(Bstr(u"<i>it</i>")), S_OK);
    EXPECT_EQ(text(), "<p>Some <i>it</i> text</p> after");
    // Without an end tag only the start tag and its (empty) inner text go.
    ASSERT_EQ(parseAt(u"<img src=x>tail", 0), S_OK);
    // The element is "<img src=x>" alone, so "tail" stays.
    ASSERT_EQ(helper->put_tagText(Bstr(u"<hr>")), S_OK);
    EXPECT_EQ(text(), "<hr>tail");
}

TEST_F(SourceHelper, SetTagWithoutParseOrTextDoesNothingHarmful)
{
    // With empty text, setTag finds nothing to do and still answers S_OK without an event.
    helper->Initialize(Bstr(u""), 0);
    EXPECT_EQ(helper->setTag(), S_OK);
    helper->Initialize(Bstr(u"<b>x</b>"), 1);
    tag->put_name(Bstr(u"b"));
    // A name and a start tag set by hand, without a parse, are not enough: setTag fails and the
    // text stays as it was.
    tag->put_htmlString(Bstr(u"<b id=1>"));
    EXPECT_EQ(helper->setTag(), E_FAIL);
    EXPECT_TRUE(replacements.empty());
    EXPECT_EQ(text(), "<b>x</b>");
}

TEST_F(SourceHelper, SelectedText)
{
    // The selection runs from 8 to 22, the 14 characters "<b class="x">b"; the second argument
    // plays no part here.
    helper->Initialize2(Bstr(kPage), Bstr(u"ignored"), 8, 22);
    Bstr sel;
    helper->get_selectedText(&sel);
    EXPECT_EQ(sel.toUtf8(), "<b class=\"x\">b");
    ASSERT_EQ(helper->put_selectedText(Bstr(u"new")), S_OK);
    ASSERT_EQ(replacements.size(), 1u);
    EXPECT_EQ(replacements[0].text, "new");
    EXPECT_EQ(replacements[0].from, 8);
    EXPECT_EQ(replacements[0].to, 22);
    EXPECT_EQ(replacements[0].selectType, VT_I2);
    EXPECT_EQ(replacements[0].select, -1);
    // The helper's own text is not changed; the selection now spans the new text.
    EXPECT_EQ(text(), zv::text::utf16ToUtf8(kPage));
    ASSERT_EQ(helper->put_selectedText(Bstr(u"x")), S_OK);
    // After the first put, the selection spans 8 to 11, the three characters of "new", so the next
    // put reports to = 11.
    EXPECT_EQ(replacements[1].to, 11);

    // Without a selection there is nothing to replace.
    helper->Initialize(Bstr(kPage), 3);
    // Initialize sets no selection, so the result is S_FALSE and no event is sent.
    EXPECT_EQ(helper->put_selectedText(Bstr(u"y")), S_FALSE);
    EXPECT_EQ(replacements.size(), 2u);

    // A selection past the end of the text reads what there is.
    helper->Initialize2(Bstr(u"abc"), Bstr(), 1, 99);
    helper->get_selectedText(&sel);
    EXPECT_EQ(sel.toUtf8(), "bc");
}

TEST_F(SourceHelper, AttachPageGivesTheReplacementsAPage)
{
    ComPtr<CFakePage> page = CFakePage::create();
    ComPtr<IHTMLSourceHelperAttach> attach = helper.as<IHTMLSourceHelperAttach>();
    ASSERT_TRUE(attach);
    // AttachPage sets the helper's text as well as its page.
    ASSERT_EQ(attach->AttachPage(Bstr(kPage), page->identity()), S_OK);
    EXPECT_EQ(text(), zv::text::utf16ToUtf8(kPage));
    helper->Initialize2(Bstr(kPage), Bstr(), 0, 1);
    helper->put_selectedText(Bstr(u"x"));
    ASSERT_EQ(replacements.size(), 1u);
    // IsSameObject compares object identities, because the pointer sent with the event may be a
    // different interface of the same object.
    EXPECT_TRUE(IsSameObject(replacements[0].page, page->identity()));

    // Something that is no page is not kept.
    ASSERT_EQ(attach->AttachPage(Bstr(u"t"), tag.get()), S_OK);
    helper->Initialize2(Bstr(kPage), Bstr(), 0, 1);
    helper->put_selectedText(Bstr(u"x"));
    EXPECT_EQ(replacements.back().page, nullptr);
}

TEST_F(SourceHelper, SinkThatReplacesTheTextDuringTheEvent)
{
    ASSERT_EQ(parseAt(kPage, u"bold"), S_OK);
    // The sink swaps the helper's text during setTag's event. setTag still answers S_OK, and the
    // swapped text is what remains.
    onReplace = [this] { helper->Initialize(Bstr(u"short"), 0); };
    setAttr(u"class", u"y");
    EXPECT_EQ(helper->setTag(), S_OK);
    EXPECT_EQ(text(), "short");
    onReplace = nullptr;
    // The element's positions belonged to the old text, so a second setTag fails.
    EXPECT_EQ(helper->setTag(), E_FAIL);
}

TEST_F(SourceHelper, ModeAndComponent)
{
    LONG mode = -1;
    helper->get_mode(&mode);
    EXPECT_EQ(mode, 0);
    ComPtr<IDispatch> component;
    // getComponent is not implemented and leaves the out pointer null.
    EXPECT_EQ(helper->getComponent(component.put()), E_NOTIMPL);
    EXPECT_FALSE(component);
    // Through IDispatch the derived interface reaches the base members.
    EXPECT_EQ(zv::disp::get(helper.get(), u"mode").toInt(), 0);
    zv::disp::call(helper.get(), u"Initialize", {Variant(u"<b>x</b>"), Variant(1)});
    EXPECT_EQ(zv::disp::call(helper.get(), u"getText").toUtf8(), "<b>x</b>");
}

// Every caret position of a real page: parse finds an element around the caret
// or says why not, and writing the unedited tag back replaces only that
// element's start tag and inner text, inside the text.
TEST_F(SourceHelper, EveryCaretOfARealPage)
{
    // The UTF-8 file is converted to UTF-16, so each caret is a UTF-16 offset like the helper's
    // own.
    const std::u16string page = zv::text::utf8ToUtf16(readFile(sourceDir() / "markup/tests/fixtures/starttags.html"));
    ASSERT_FALSE(page.empty());
    size_t found = 0;
    // The caret runs up to page.size() inclusive, the place after the last character.
    for (size_t caret = 0; caret <= page.size(); ++caret) {
        // Cleared every round, so the count of one checked below applies to this caret alone.
        replacements.clear();
        HRESULT hr = parseAt(page, caret);
        // Only these three results are allowed, and neither failure leaves an element name behind.
        ASSERT_TRUE(hr == S_OK || hr == S_FALSE || hr == E_FAIL) << caret;
        if (hr != S_OK) {
            EXPECT_EQ(tagName(), "") << caret;
            continue;
        }
        ++found;
        Bstr element;
        ASSERT_EQ(helper->get_tagText(&element), S_OK);
        ASSERT_EQ(helper->setTag(), S_OK);
        ASSERT_EQ(replacements.size(), 1u) << caret;
        const Replacement& r = replacements[0];
        // The replaced range must contain the caret and stay inside the page.
        ASSERT_LE(r.from, static_cast<LONG>(caret));
        ASSERT_GE(r.to, static_cast<LONG>(caret));
        ASSERT_LE(static_cast<size_t>(r.to), page.size());
        EXPECT_EQ(page[static_cast<size_t>(r.from)], u'<');
        // rfind(x, 0) == 0 is a starts-with test: the page from r.from must begin with the
        // element's tag text. It is compared on UTF-8 copies.
        EXPECT_EQ(zv::text::utf16ToUtf8(page.substr(static_cast<size_t>(r.from)))
                      .rfind(zv::text::utf16ToUtf8(element.view()), 0),
                  0u)
            << caret;
        // The helper's text must equal the page with exactly the range from r.from to r.to
        // replaced, so nothing outside the element changes.
        std::u16string expected = page.substr(0, static_cast<size_t>(r.from)) + zv::text::utf8ToUtf16(r.text) +
                                  page.substr(static_cast<size_t>(r.to));
        EXPECT_EQ(text(), zv::text::utf16ToUtf8(expected)) << caret;
    }
    // Most of a page lies inside some element.
    EXPECT_GT(found, page.size() / 2);
}

}  // namespace

}  // namespace zv::markup::test
