// The edit helper against a small in-memory page: finding the element under
// the selection, filling the tag, and writing edits back into the element.

#include <gtest/gtest.h>

#include "common/markupkit.h"
#include "fakedom.h"
#include "platform/com/classregistry.h"
#include "platform/com/connectionpoint.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/scriptedui.h"

using namespace zv::test;

namespace zv::markup::test {

namespace {

// The fixture creates the helper by its registered name and keeps the helper's tag and that tag's
// attribute list; the tests call parse to fill them, read or edit them, then call setTag.
class EditHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zv::createInstance("MarkupKit.HTMLEditHelper", &helper), S_OK);
        helper->getTag(tag.put());
        tag->get_Attributes(attrs.put());
    }

    // A document whose selection is the given element as an object.
    void selectControl(const ComPtr<CElement>& e)
    {
        auto range = CRange::create();
        range->type = zvRangeControl;
        range->controls.push_back(e);
        doc->selection = range;
        // The point (10, 20) is where put_selectedText later moves a body range; an ASSERT here
        // ends the calling test on failure.
        ASSERT_EQ(helper->Initialize(doc.get(), 10, 20), S_OK);
    }
    void setAttr(const char16_t* name, const char16_t* value)
    {
        ComPtr<IHTMLTagAttr> a;
        // The attribute must already exist in the parsed list; lookup ignores case, as "data-x"
        // finds "Data-X" below.
        ASSERT_EQ(attrs->GetByName(Bstr(name), a.put()), S_OK) << u8(name);
        a->put_value(Bstr(value));
    }
    ComPtr<IHTMLTagAttr> addAttr(const char16_t* name, const char16_t* value, LONG type)
    {
        ComPtr<IHTMLTagAttr> a;
        EXPECT_EQ(zv::createInstance("MarkupKit.HTMLTagAttr", &a), S_OK);
        a->put_name(Bstr(name));
        a->put_value(Bstr(value));
        a->put_type(type);
        // A newly added attribute goes at the end of the list, so setTag writes it last.
        attrs->Add(a.get());
        return a;
    }
    std::string tagString()
    {
        Bstr s;
        tag->get_htmlString(&s);
        return s.toUtf8();
    }
    std::string inner()
    {
        Bstr s;
        tag->get_innerHTML(&s);
        return s.toUtf8();
    }
    LONG attrCount()
    {
        LONG n = 0;
        attrs->get_Count(&n);
        return n;
    }

    // These members are declared before the COM pointers, so they are constructed first and
    // destroyed last; the scripted UI records message boxes for ui.calls().
    PrivateHives hives;
    zv::ui::ScriptedUi ui;
    zv::ui::ScopedInstall scope{&ui};
    ComPtr<CDocument> doc = CDocument::create();
    ComPtr<IHTMLEditHelper> helper;
    ComPtr<IHTMLTag> tag;
    ComPtr<IHTMLTagAttributes> attrs;
};

TEST_F(EditHelper, OneSelectedImageIsTheElement)
{
    // The tag string comes out with every value quoted, even width=10, because the fake element
    // quotes all values when it rebuilds its outerHTML.
    auto img = CElement::create(u"<img src=\"a.png\" alt=\"A\" width=10>");
    selectControl(img);
    ASSERT_EQ(helper->parse(), S_OK);
    Bstr name;
    tag->get_name(&name);
    EXPECT_EQ(name.toUtf8(), "img");
    EXPECT_EQ(tagString(), "<img src=\"a.png\" alt=\"A\" width=\"10\">");
    EXPECT_EQ(attrCount(), 3);
    EXPECT_EQ(inner(), "");
    Bstr sel;
    helper->get_selectedText(&sel);
    EXPECT_TRUE(sel.isEmpty());
}

TEST_F(EditHelper, SeveralControlsGiveTheirCommonParent)
{
    auto range = CRange::create();
    range->type = zvRangeControl;
    // Two selected controls make the helper use their common parent; once the control list is
    // emptied, parse finds no element and returns S_FALSE.
    range->controls = {CElement::create(u"<img src=a>"), CElement::create(u"<img src=b>")};
    range->commonParent = CElement::create(u"<div id=\"box\">two images</div>");
    doc->selection = range;
    helper->Initialize(doc.get(), 0, 0);
    ASSERT_EQ(helper->parse(), S_OK);
    EXPECT_EQ(tagString(), "<div id=\"box\">");
    EXPECT_EQ(inner(), "two images");

    range->controls.clear();
    helper->Initialize(doc.get(), 0, 0);
    EXPECT_EQ(helper->parse(), S_FALSE);
}

TEST_F(EditHelper, TextSelectionKeepsItsParagraphAndText)
{
    auto p = CElement::create(u"<p class=\"intro\">Hello <b>world</b></p>");
    auto range = CRange::create();
    range->type = zvRangeText;
    range->parent = p;
    range->text = u"Hello";
    doc->selection = range;
    // With a text selection the element is the range's parent, and the selected text is the
    // range's text.
    helper->Initialize(doc.get(), 5, 6);
    ASSERT_EQ(helper->parse(), S_OK);
    EXPECT_EQ(tagString(), "<p class=\"intro\">");
    EXPECT_EQ(inner(), "Hello <b>world</b>");
    Bstr sel;
    helper->get_selectedText(&sel);
    EXPECT_EQ(sel.toUtf8(), "Hello");

    // Replacing it pastes into the range, then selects the text of the element at the point.
    doc->elementsAt.push_back({5, 6, p});
    ASSERT_EQ(helper->put_selectedText(Bstr(u"<i>Hi</i>")), S_OK);
    EXPECT_EQ(range->log, std::vector<std::string>{"pasteHTML <i>Hi</i>"});
    ASSERT_EQ(doc->bodyRanges.size(), 1u);
    EXPECT_EQ(doc->bodyRanges[0]->log, (std::vector<std::string>{"moveToPoint 5,6", "moveToElementText P", "select"}));
    helper->get_selectedText(&sel);
    EXPECT_EQ(sel.toUtf8(), "<i>Hi</i>");
}

TEST_F(EditHelper, EmptyTextSelectionIsNoRangeToReplace)
{
    auto range = CRange::create();
    range->type = zvRangeText;
    range->parent = CElement::create(u"<p>x</p>");
    doc->selection = range;
    helper->Initialize(doc.get(), 0, 0);
    EXPECT_EQ(helper->parse(), S_OK);
    EXPECT_EQ(helper->put_selectedText(Bstr(u"y")), E_FAIL);
    EXPECT_TRUE(range->log.empty());
}

TEST_F(EditHelper, ShortStartTagGivesAnEmptyTagText)
{
    // A start tag with no attributes gives an empty tag string and an empty list, while the inner
    // text still comes through.
    selectControl(CElement::create(u"<b>bold</b>"));
    ASSERT_EQ(helper->parse(), S_OK);
    EXPECT_EQ(tagString(), "");
    EXPECT_EQ(inner(), "bold");
    EXPECT_EQ(attrCount(), 0);
}

TEST_F(EditHelper, QuotedGreaterThanStaysInTheStartTag)
{
    // The ">" inside the quoted title does not end the start tag, so both attributes are parsed.
    selectControl(CElement::create(u"<a title=\"a > b\" href=\"x\">link</a>"));
    ASSERT_EQ(helper->parse(), S_OK);
    EXPECT_EQ(tagString(), "<a title=\"a > b\" href=\"x\">");
    EXPECT_EQ(attrCount(), 2);
}

TEST_F(EditHelper, UnchangedAttributesAreNotWrittenBack)
{
    // With nothing edited, setTag writes only innerHTML and calls no attribute setter.
    auto e = CElement::create(u"<div class=\"c\" title=\"t\">text</div>");
    selectControl(e);
    ASSERT_EQ(helper->parse(), S_OK);
    ASSERT_EQ(helper->setTag(), S_OK);
    EXPECT_EQ(e->log, std::vector<std::string>{"innerHTML=text"});
}

TEST_F(EditHelper, EditedAttributesAreWrittenBackEachItsWay)
{
    // Each name takes its own route: class goes to className, style to styleText, checked to
    // put_checked, and a false disabled to removeAttribute. Other names go through setAttribute,
    // which keeps the source spelling "Data-X". innerHTML is written first and is empty for an
    // input.
    auto e = CElement::create(
        u"<input type=\"checkbox\" class=\"c\" title=\"t\" style=\"color:red\" "
        u"enctype=\"a\" Data-X=\"1\" checked disabled>");
    selectControl(e);
    ASSERT_EQ(helper->parse(), S_OK);
    setAttr(u"class", u"");
    setAttr(u"title", u"new title");
    setAttr(u"style", u"color:blue");
    setAttr(u"enctype", u"multipart/form-data");
    setAttr(u"data-x", u"2");
    setAttr(u"checked", u"false");
    setAttr(u"disabled", u"false");
    addAttr(u"name", u"box", AT_TEXT);
    ASSERT_EQ(helper->setTag(), S_OK);
    EXPECT_EQ(e->log, (std::vector<std::string>{"innerHTML=", "className=", "title=new title", "style=color:blue",
                                                "setAttribute enctype=multipart/form-data", "setAttribute Data-X=2",
                                                "checked=false", "removeAttribute disabled", "setAttribute name=box"}));
}

TEST_F(EditHelper, NewTypeOfAnInputReplacesTheElementAndStops)
{
    // type is first in the list, so changing it replaces the whole element through outerHTML with
    // every edited value, title included, and nothing after it is written separately.
    auto e = CElement::create(u"<input type=\"text\" value=\"a\" title=\"t\">");
    selectControl(e);
    ASSERT_EQ(helper->parse(), S_OK);
    setAttr(u"title", u"before");
    setAttr(u"type", u"password");
    setAttr(u"value", u"b");
    ASSERT_EQ(helper->setTag(), S_OK);
    // The type comes first in the list: nothing after it is written.
    EXPECT_EQ(e->log, (std::vector<std::string>{"innerHTML=",
                                                "outerHTML=<input type=\"password\" value=\"b\" title=\"before\">"}));
}

TEST_F(EditHelper, ListBoxOptionsAreRebuiltFromTheInnerHTML)
{
    // The list's options are cleared and added again from the new inner HTML. Tag names match
    // without regard to case, an option without a value takes its text as its value, and "C" with
    // no end tag takes the rest of the text. selected is set while defaultSelected stays false.
    auto list = CElement::create(u"<select name=\"s\"><option value=\"1\" selected>One</option></select>");
    selectControl(list);
    ASSERT_EQ(helper->parse(), S_OK);
    EXPECT_EQ(inner(), "<option value=\"1\" selected>One</option>");
    tag->put_innerHTML(Bstr(u"<option value=\"a\">A</option><OPTION value=\"b\" selected>B</OPTION><option>C"));
    ASSERT_EQ(helper->setTag(), S_OK);
    EXPECT_EQ(list->log, (std::vector<std::string>{"removeAllOptions", "addOption A/a", "addOption B/b selected",
                                                   "addOption C/C"}));
    ASSERT_EQ(list->options.size(), 3u);
    EXPECT_TRUE(list->options[1].selected);
    EXPECT_FALSE(list->options[1].defaultSelected);
}

TEST_F(EditHelper, TagTextReadsAndReplacesTheElement)
{
    // The tag text is the whole outer HTML; put_tagText replaces the element and drops it from the
    // helper, so every later call fails until Initialize is called again.
    auto e = CElement::create(u"<span id=\"s\">x</span>");
    selectControl(e);
    Bstr t;
    ASSERT_EQ(helper->get_tagText(&t), S_OK);
    EXPECT_EQ(t.toUtf8(), "<span id=\"s\">x</span>");
    ASSERT_EQ(helper->parse(), S_OK);
    ASSERT_EQ(helper->put_tagText(Bstr(u"<em>y</em>")), S_OK);
    EXPECT_EQ(e->log, std::vector<std::string>{"outerHTML=<em>y</em>"});
    EXPECT_EQ(tagString(), "");
    EXPECT_EQ(inner(), "");
    // The element is gone: a new Initialize is needed.
    EXPECT_EQ(helper->get_tagText(&t), E_FAIL);
    EXPECT_EQ(helper->put_tagText(Bstr(u"z")), E_FAIL);
    EXPECT_EQ(helper->parse(), S_FALSE);
    EXPECT_EQ(helper->setTag(), E_FAIL);
}

TEST_F(EditHelper, Initialize2TakesTheElementItself)
{
    // Initialize2 takes the element directly; when given the document, which is no element, it
    // still returns S_OK but leaves nothing to parse.
    auto e = CElement::create(u"<td width=\"5\">cell</td>");
    ASSERT_EQ(helper->Initialize2(static_cast<IZVHtmlElement*>(e.get()), nullptr, nullptr), S_OK);
    ASSERT_EQ(helper->parse(), S_OK);
    EXPECT_EQ(tagString(), "<td width=\"5\">");
    // Something that is no element leaves the helper without one.
    ASSERT_EQ(helper->Initialize2(doc.get(), nullptr, nullptr), S_OK);
    EXPECT_EQ(helper->parse(), S_FALSE);
    EXPECT_EQ(helper->put_selectedText(Bstr(u"x")), E_FAIL);
}

TEST_F(EditHelper, UnreadableStartTagShowsWhereCuttingStopped)
{
    // A failing outerHTML read makes parse return E_FAIL. The title holding a '"' is then written
    // unescaped, so the tag's ">" falls inside quotes and cutting fails. Each failure shows one
    // message box; the second must be a plain OK box.
    auto e = CElement::create(u"<p>x</p>");
    selectControl(e);
    e->failOuterRead = true;
    EXPECT_EQ(helper->parse(), E_FAIL);
    // An element whose start tag never ends outside quotes.
    e->failOuterRead = false;
    e->attrs.push_back({u"title", u"a\" b"});
    EXPECT_EQ(helper->parse(), E_FAIL);
    auto calls = ui.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "CHTMLEditHelper::GetTagString '0'");
    EXPECT_EQ(calls[1].text, "CHTMLEditHelper::GetTagString '2'");
    EXPECT_EQ(calls[1].type & MB_TYPEMASK, MB_OK);
}

TEST_F(EditHelper, NoDocumentOrNoSelection)
{
    // A null document and a document with no selection are both accepted, but parse finds nothing
    // to work on.
    EXPECT_EQ(helper->Initialize(nullptr, 0, 0), S_OK);
    EXPECT_EQ(helper->parse(), S_FALSE);
    EXPECT_EQ(helper->Initialize(doc.get(), 0, 0), S_OK);  // no selection range
    EXPECT_EQ(helper->parse(), S_FALSE);
}

TEST_F(EditHelper, ModeComponentAndEvents)
{
    // The helper reports mode 1, has no component, accepts deleteTag, and exposes a connection
    // point for its event interface.
    LONG mode = 0;
    helper->get_mode(&mode);
    EXPECT_EQ(mode, 1);
    ComPtr<IDispatch> component;
    EXPECT_EQ(helper->getComponent(component.put()), E_NOTIMPL);
    EXPECT_EQ(helper->deleteTag(), S_OK);
    ComPtr<IConnectionPointContainer> cpc = helper.as<IConnectionPointContainer>();
    ASSERT_TRUE(cpc);
    ComPtr<IConnectionPoint> cp;
    EXPECT_EQ(cpc->FindConnectionPoint(uuidof<_IHTMLHelperEvents>(), cp.put()), S_OK);
}

}  // namespace

}  // namespace zv::markup::test
