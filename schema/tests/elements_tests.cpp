// The list type of the schema: items counted from 1, the enumerator, and the
// server's own RemoveAt and Add.

#include <gtest/gtest.h>

#include "schemaelement.h"
#include "schemaelements.h"

namespace zv::schema::test {

namespace {

// Builds a list by calling Add with one string Variant per item, in the order given; an empty
// initializer list gives an empty list.
ComPtr<CSchemaElements> listOf(std::initializer_list<const char*> items)
{
    ComPtr<CSchemaElements> l = CSchemaElements::create();
    for (const char* s : items) l->Add(Variant(s));
    return l;
}

// Passes get_Item's result back through hr. Returns the item's UTF-8 text when the item is a BSTR,
// otherwise "<vt N>". A failed lookup that leaves v untouched therefore reads "<vt 0>", since
// VT_EMPTY is 0.
std::string itemText(ISchemaElements* l, LONG index, HRESULT* hr)
{
    Variant v;
    *hr = l->get_Item(index, &v);
    return v.vt() == VT_BSTR ? v.bstrVal().toUtf8() : "<vt " + std::to_string(v.vt()) + ">";
}

// Items count from 1, and any index at or below 1 answers the first item: -5 and 0 both give "a".
// Indexes past the count, 4 up to 0x7FFFFFFF (the largest LONG), fail with E_FAIL and leave the
// variant empty.
TEST(SchemaElements, ItemIndexes)
{
    ComPtr<CSchemaElements> l = listOf({"a", "b", "c"});
    // clang-format off
    struct Case {
        LONG index;
        HRESULT hr;
        const char* item;
    } cases[] = {
        {-5, S_OK, "a"}, {0, S_OK, "a"}, {1, S_OK, "a"}, {2, S_OK, "b"}, {3, S_OK, "c"},
        {4, E_FAIL, "<vt 0>"}, {0x7FFFFFFF, E_FAIL, "<vt 0>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // hr starts as E_UNEXPECTED, so a call that never writes it cannot pass as S_OK.
        HRESULT hr = E_UNEXPECTED;
        EXPECT_EQ(itemText(l.get(), c.index, &hr), c.item) << c.index;
        EXPECT_EQ(hr, c.hr) << c.index;
    }
    LONG n = 0;
    EXPECT_EQ(l->get_Count(&n), S_OK);
    EXPECT_EQ(n, 3);
    // A null out pointer is refused with E_POINTER by all three getters before anything is
    // written.
    EXPECT_EQ(l->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(l->get_Item(1, nullptr), E_POINTER);
    EXPECT_EQ(l->get__NewEnum(nullptr), E_POINTER);
}

TEST(SchemaElements, EmptyListFailsEveryItem)
{
    ComPtr<CSchemaElements> l = listOf({});
    // On an empty list, even -1 and 0 fail, though they map to item 1 on a filled list. hr starts
    // at S_OK so that each E_FAIL must come from the call.
    for (LONG index : {-1, 0, 1, 2}) {
        HRESULT hr = S_OK;
        itemText(l.get(), index, &hr);
        EXPECT_EQ(hr, E_FAIL) << index;
    }
}

TEST(SchemaElements, ItemIsACopyHoldingItsOwnReference)
{
    ComPtr<CSchemaElement> e = CSchemaElement::create();
    e->name = Bstr("n");
    ComPtr<CSchemaElements> l = CSchemaElements::create();
    l->Add(Variant(static_cast<IDispatch*>(e.get())));
    Variant item;
    ASSERT_EQ(l->get_Item(1, &item), S_OK);
    ASSERT_EQ(item.vt(), VT_DISPATCH);
    // Releasing the list drops its reference. The Variant's own reference keeps the element alive,
    // so the name read below still answers "n".
    l = nullptr;  // the copy keeps the element alive
    ComPtr<ISchemaElement> back;
    ASSERT_EQ(item.pdispVal()->QueryInterface(uuidof<ISchemaElement>(), back.putVoid()), S_OK);
    Bstr name;
    EXPECT_EQ(back->get_Name(&name), S_OK);
    EXPECT_EQ(name.toUtf8(), "n");
}

TEST(SchemaElements, EnumeratorWalksTheListAsItStands)
{
    ComPtr<CSchemaElements> l = listOf({"a", "b"});
    ComPtr<IUnknown> unk;
    ASSERT_EQ(l->get__NewEnum(unk.put()), S_OK);
    ComPtr<IEnumVARIANT> e = unk.as<IEnumVARIANT>();
    ASSERT_TRUE(e);
    // The enumerator was made before "c" was added and still returns it, so it reads the list live
    // rather than a snapshot.
    l->Add(Variant("c"));  // added after the enumerator was made: still seen

    Variant out[4];
    ULONG fetched = 0;
    // Trace: Next(2) gives a and b, and the clone starts at position 2. Next(4) then finds only
    // "c", so it answers S_FALSE with fetched 1.
    EXPECT_EQ(e->Next(2, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    EXPECT_EQ(e->Next(4, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0].bstrVal().toUtf8(), "c");
    // From position 2 of three, Skip(2) can pass only one item. After Reset, Skip(3) ends exactly
    // at the end and answers S_OK. Next then fetches 0 and answers S_FALSE.
    EXPECT_EQ(clone->Skip(2), S_FALSE);  // only one left
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->Skip(3), S_OK);
    EXPECT_EQ(clone->Next(1, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    // The enumerator holds the list.
    ComPtr<IEnumVARIANT> alone;
    {
        // temp is released at the block's end. The enumerator still yields "x", so it holds its
        // own reference to the list.
        ComPtr<CSchemaElements> temp = listOf({"x"});
        ComPtr<IUnknown> u;
        ASSERT_EQ(temp->get__NewEnum(u.put()), S_OK);
        alone = u.as<IEnumVARIANT>();
    }
    EXPECT_EQ(alone->Next(1, out, &fetched), S_OK);
    EXPECT_EQ(out[0].bstrVal().toUtf8(), "x");
}

// Positions at or below 1 remove the first item: 0 and -3 leave {b, c}. A position past the count,
// such as 4, leaves all three items and still answers S_OK.
TEST(SchemaElements, RemoveAt)
{
    struct Case {
        LONG position;
        std::vector<std::string> left;
    } cases[] = {
        {0, {"b", "c"}}, {-3, {"b", "c"}}, {1, {"b", "c"}}, {2, {"a", "c"}}, {3, {"a", "b"}}, {4, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        ComPtr<CSchemaElements> l = listOf({"a", "b", "c"});
        EXPECT_EQ(l->RemoveAt(c.position), S_OK);
        std::vector<std::string> left;
        // size and at are the server-side accessors and index from 0, unlike get_Item.
        for (size_t i = 0; i < l->size(); ++i) left.push_back(l->at(i).bstrVal().toUtf8());
        EXPECT_EQ(left, c.left) << c.position;
    }
    ComPtr<CSchemaElements> empty = listOf({});
    // Removing from an empty list also answers S_OK.
    EXPECT_EQ(empty->RemoveAt(1), S_OK);
}

}  // namespace

}  // namespace zv::schema::test
