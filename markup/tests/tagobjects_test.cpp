// The tag objects as clients see them: created by ProgID from the registered
// module and driven through their interfaces and IDispatch.

#include <gtest/gtest.h>

#include <optional>

#include "common/markupkit.h"
#include "platform/com/classregistry.h"
#include "platform/com/dispcall.h"
#include "platform/testsupport/testenv.h"

using namespace zv::test;

namespace zv::markup::test {

namespace {

class TagObjects : public ::testing::Test {
protected:
    ComPtr<IHTMLTagAttr> newAttr(const char16_t* name, const char16_t* value, LONG type = AT_TEXT)
    {
        ComPtr<IHTMLTagAttr> a;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void and this one returns the attribute.
        EXPECT_EQ(zv::createInstance("MarkupKit.HTMLTagAttr", &a), S_OK);
        // Name, value and type are put first and isDirty is cleared last;
        // NewAttributeDefaultsAndTypePut shows that putting the type marks an attribute dirty, so
        // the helper hands back an attribute that reads as unedited.
        a->put_name(Bstr(name));
        a->put_value(Bstr(value));
        a->put_type(type);
        a->put_isDirty(VARIANT_FALSE);
        return a;
    }
    // When the item holds no dispatch pointer, or that object has no IHTMLTagAttr, `a` stays null
    // and get_name is skipped, so the name read from the unset Bstr is returned.
    static std::string nameOf(const Variant& item)
    {
        ComPtr<IHTMLTagAttr> a;
        if (item.vt() == VT_DISPATCH && item.pdispVal())
            item.pdispVal()->QueryInterface(IID_OF(IHTMLTagAttr), a.putVoid());
        Bstr n;
        if (a) a->get_name(&n);
        return n.toUtf8();
    }
    // Joins the names in list order with commas, so every list operation below can be checked with
    // a single string comparison of order and content.
    static std::string names(IHTMLTagAttributes* list)
    {
        LONG count = 0;
        list->get_Count(&count);
        std::string out;
        // The list is read with indices 1 to Count; ListOperations shows that index Count+1 fails.
        for (LONG i = 1; i <= count; ++i) {
            Variant item;
            list->get_Item(i, &item);
            out += (out.empty() ? "" : ",") + nameOf(item);
        }
        return out;
    }

    PrivateHives hives;
};

TEST_F(TagObjects, ProgIdsNameTheClasses)
{
    struct {
        const char* name;
        CLSID clsid;
    } classes[] = {{"HTMLTag", CLSID_HTMLTag},
                   {"HTMLTagAttr", CLSID_HTMLTagAttr},
                   {"HTMLTagAttributes", CLSID_HTMLTagAttributes},
                   {"HTMLEditHelper", CLSID_HTMLEditHelper},
                   {"HTMLSourceHelper", CLSID_HTMLSourceHelper}};
    for (const auto& c : classes) {
        // Both the version-independent ProgID and the ".1" form must resolve to the same CLSID,
        // and each must create an object with IDispatch.
        for (std::string progid : {std::string("MarkupKit.") + c.name, std::string("MarkupKit.") + c.name + ".1"}) {
            CLSID clsid{};
            EXPECT_EQ(CLSIDFromProgID(std::string_view(progid), &clsid), S_OK) << progid;
            EXPECT_EQ(clsid, c.clsid) << progid;
            ComPtr<IDispatch> obj;
            EXPECT_EQ(zv::createInstance(progid, &obj), S_OK) << progid;
        }
    }
}

// `initial` is the value put before the check (nullopt: no put at all); `put` is the value under
// test (nullopt: a null Bstr); `expected` is the value read back (nullopt: null); `dirty` says
// whether the put counts as an edit.
struct ValueCase {
    std::optional<std::u16string> initial;
    std::optional<std::u16string> put;
    std::optional<std::u16string> expected;
    bool dirty;
};

// The cases show that a put marks the attribute dirty only when a value was already set and the
// read value changes, with null read as empty. Putting "x" onto a never-set attribute stays clean,
// "" to null stays clean, but "a" to null reads "" and is dirty.
TEST_F(TagObjects, ValuePutMarksRealEdits)
{
    // clang-format off
    const ValueCase cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, false}, {std::nullopt, u"x", u"x", false},
        {u"", std::nullopt, u"", false},                   {u"a", std::nullopt, u"", true},
        {u"a", u"a", u"a", false},                         {u"a", u"b", u"b", true},
        {u"a", u"", u"", true},                            {u"", u"a", u"a", true},
    };
    // clang-format on
    for (const ValueCase& c : cases) {
        ComPtr<IHTMLTagAttr> a;
        ASSERT_EQ(zv::createInstance("MarkupKit.HTMLTagAttr", &a), S_OK);
        if (c.initial) a->put_value(Bstr(*c.initial));
        // Starts at TRUE, so a get_isDirty that never writes its output fails the ASSERT below.
        VARIANT_BOOL dirty = VARIANT_TRUE;
        a->get_isDirty(&dirty);
        // The initial put must not dirty the attribute, so the dirty flag read after the second
        // put comes from that put alone.
        ASSERT_EQ(dirty, VARIANT_FALSE);
        a->put_value(c.put ? Bstr(*c.put) : Bstr());
        Bstr value;
        a->get_value(&value);
        a->get_isDirty(&dirty);
        std::string what =
            (c.initial ? Bstr(*c.initial).toUtf8() : "null") + " <- " + (c.put ? Bstr(*c.put).toUtf8() : "null");
        // The value must be null exactly when the case expects no value; only then is its content
        // compared.
        EXPECT_EQ(value.isNull(), !c.expected) << what;
        if (c.expected) {
            EXPECT_EQ(value.str(), *c.expected) << what;
        }
        EXPECT_EQ(dirty, c.dirty ? VARIANT_TRUE : VARIANT_FALSE) << what;
    }
}

// A new attribute is of text type, clean and unnamed. Putting the type marks it dirty, and isDirty
// can itself be put back to false.
TEST_F(TagObjects, NewAttributeDefaultsAndTypePut)
{
    ComPtr<IDispatch> a;
    ASSERT_EQ(zv::createInstance("MarkupKit.HTMLTagAttr", &a), S_OK);
    EXPECT_EQ(zv::disp::get(a.get(), u"type").toInt(), AT_TEXT);
    EXPECT_FALSE(zv::disp::get(a.get(), u"isDirty").toBool());
    EXPECT_TRUE(zv::disp::get(a.get(), u"name").bstrVal().isNull());
    zv::disp::put(a.get(), u"type", Variant(AT_BOOL));
    EXPECT_TRUE(zv::disp::get(a.get(), u"isDirty").toBool());
    zv::disp::put(a.get(), u"isDirty", Variant(false));
    EXPECT_FALSE(zv::disp::get(a.get(), u"isDirty").toBool());
}

TEST_F(TagObjects, ListOperations)
{
    ComPtr<IHTMLTagAttributes> list;
    ASSERT_EQ(zv::createInstance("MarkupKit.HTMLTagAttributes", &list), S_OK);
    Variant item;
    // On an empty list, even index 1 answers E_FAIL.
    EXPECT_EQ(list->get_Item(1, &item), E_FAIL);  // empty
    // "B" and "b" are both kept: Add does not merge names that differ only in case.
    for (const char16_t* n : {u"a", u"B", u"c", u"b"}) ASSERT_EQ(list->Add(newAttr(n, u"v").get()), S_OK);
    EXPECT_EQ(list->Add(nullptr), E_INVALIDARG);
    EXPECT_EQ(names(list.get()), "a,B,c,b");

    // An index below the range answers the first item, while 5 (one past the four items) fails.
    EXPECT_EQ(list->get_Item(-5, &item), S_OK);
    EXPECT_EQ(nameOf(item), "a");
    EXPECT_EQ(list->get_Item(5, &item), E_FAIL);

    ComPtr<IHTMLTagAttr> found;
    // The lookup ignores case and takes the first match: "b" finds "B", which was added before
    // "b".
    EXPECT_EQ(list->GetByName(Bstr(u"b"), found.put()), S_OK);
    Bstr n;
    found->get_name(&n);
    EXPECT_EQ(n.toUtf8(), "B");
    // No match answers S_FALSE and leaves the out-pointer null.
    EXPECT_EQ(list->GetByName(Bstr(u"zz"), found.put()), S_FALSE);
    EXPECT_FALSE(found);

    // Only the first case-insensitive match, "B", is removed; the later "b" stays.
    EXPECT_EQ(list->RemoveByName(Bstr(u"b")), S_OK);
    EXPECT_EQ(names(list.get()), "a,c,b");
    EXPECT_EQ(list->RemoveByName(Bstr(u"zz")), S_FALSE);
    // An index past the end answers S_OK and changes nothing. Remove(0) drops the first item, and
    // Remove(2) on "c,b" drops "b".
    EXPECT_EQ(list->Remove(9), S_OK);
    EXPECT_EQ(names(list.get()), "a,c,b");
    EXPECT_EQ(list->Remove(0), S_OK);
    EXPECT_EQ(names(list.get()), "c,b");
    EXPECT_EQ(list->Remove(2), S_OK);
    EXPECT_EQ(names(list.get()), "c");

    ComPtr<IUnknown> unk;
    // _NewEnum hands out an IUnknown that must be queried for IEnumVARIANT; Next(1) then fetches
    // the one remaining item.
    ASSERT_EQ(list->get__NewEnum(unk.put()), S_OK);
    ComPtr<IEnumVARIANT> e = unk.as<IEnumVARIANT>();
    ASSERT_TRUE(e);
    Variant got;
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(1, &got, &fetched), S_OK);
    EXPECT_EQ(nameOf(got), "c");

    EXPECT_EQ(list->Clear(), S_OK);
    EXPECT_EQ(names(list.get()), "");
}

TEST_F(TagObjects, TagThroughDispatch)
{
    ComPtr<IDispatch> tag;
    ASSERT_EQ(zv::createInstance("MarkupKit.HTMLTag", &tag), S_OK);
    // The name comes first: without it the text is kept as it is and nothing is parsed.
    zv::disp::put(tag.get(), u"htmlString", Variant(u"<input type=\"checkbox\" value=yes checked >"));
    // The list is fetched while no name is set. The later Count of 3 on this same variant shows
    // that the one list object is refilled when the text is parsed again.
    Variant attrs = zv::disp::get(tag.get(), u"Attributes");
    EXPECT_EQ(zv::disp::get(attrs.pdispVal(), u"Count").toInt(), 0);
    EXPECT_EQ(zv::disp::get(tag.get(), u"htmlString").toUtf8(), "<input type=\"checkbox\" value=yes checked >");

    zv::disp::put(tag.get(), u"name", Variant(u"input"));
    zv::disp::put(tag.get(), u"htmlString", Variant(u"<input type=\"checkbox\" value=yes checked >"));
    ASSERT_EQ(zv::disp::get(attrs.pdispVal(), u"Count").toInt(), 3);
    // The name lookup ignores case. A bare attribute parses as a flag with the value "true", and
    // parsing leaves it clean.
    Variant checked = zv::disp::call(attrs.pdispVal(), u"GetByName", {Variant(u"CHECKED")});
    EXPECT_EQ(zv::disp::get(checked.pdispVal(), u"type").toInt(), AT_BOOL);
    EXPECT_EQ(zv::disp::get(checked.pdispVal(), u"value").toUtf8(), "true");
    EXPECT_FALSE(zv::disp::get(checked.pdispVal(), u"isDirty").toBool());

    // The same list object lives as long as the tag.
    Variant again = zv::disp::get(tag.get(), u"Attributes");
    EXPECT_TRUE(IsSameObject(again.pdispVal(), attrs.pdispVal()));

    // "checked" set to "false" is dropped from the text. A value containing blanks and quotes is
    // rewritten quoted with each quote as &quot;. The untouched type attribute keeps its exact
    // text.
    zv::disp::put(checked.pdispVal(), u"value", Variant(u"false"));
    Variant value = zv::disp::call(attrs.pdispVal(), u"GetByName", {Variant(u"value")});
    zv::disp::put(value.pdispVal(), u"value", Variant(u"a \"b\""));
    // The blank before ">" was not edited: it stays.
    EXPECT_EQ(zv::disp::get(tag.get(), u"htmlString").toUtf8(), "<input type=\"checkbox\" value=\"a &quot;b&quot;\" >");

    // innerHTML reads back as it was put.
    zv::disp::put(tag.get(), u"innerHTML", Variant(u"<b>x</b>"));
    EXPECT_EQ(zv::disp::get(tag.get(), u"innerHTML").toUtf8(), "<b>x</b>");
}

TEST_F(TagObjects, AttributesAddedByAClientAreWritten)
{
    // What the properties window does: look the attribute up, else create and add one.
    ComPtr<IHTMLTag> tag;
    ASSERT_EQ(zv::createInstance("MarkupKit.HTMLTag", &tag), S_OK);
    tag->put_name(Bstr(u"img"));
    tag->put_htmlString(Bstr(u"<img src=\"a.png\"/>"));
    ComPtr<IHTMLTagAttributes> list;
    tag->get_Attributes(list.put());
    ComPtr<IHTMLTagAttr> alt;
    // S_FALSE means no alt is written yet; the same smart pointer is then reused for a newly
    // created attribute.
    ASSERT_EQ(list->GetByName(Bstr(u"alt"), alt.put()), S_FALSE);
    ASSERT_EQ(zv::createInstance("MarkupKit.HTMLTagAttr", &alt), S_OK);
    alt->put_name(Bstr(u"alt"));
    alt->put_value(Bstr(u"A picture"));
    alt->put_type(AT_TEXT);
    // Unlike newAttr, isDirty is never cleared here. The added attribute is written before "/>"
    // with one blank ahead of it.
    list->Add(alt.get());
    Bstr text;
    tag->get_htmlString(&text);
    EXPECT_EQ(text.toUtf8(), "<img src=\"a.png\" alt=\"A picture\"/>");

    // Removing an attribute that is written in the text drops it.
    list->RemoveByName(Bstr(u"src"));
    tag->get_htmlString(&text);
    EXPECT_EQ(text.toUtf8(), "<img alt=\"A picture\"/>");
}

}  // namespace

}  // namespace zv::markup::test
