// Field metadata: ODBC types as OLE DB types, simple types, the alias and
// prefix operations of joined sources, the component's field selection, the
// orders, and the key rule of the collections.

#include <gtest/gtest.h>

#include "deffields.h"
#include "keylookup.h"

namespace zv::database::test {

namespace {

// Every column gets the same type code, so the fields differ only in name and ordinal. They are
// added in the order given, which the sorting tests rely on as the load order.
ComPtr<CDefFields> fieldsNamed(std::initializer_list<std::pair<const char*, LONG>> names)
{
    auto f = CDefFields::create();
    for (auto [name, ordinal] : names) {
        ColumnDescription c;
        c.name = name;
        c.type = 129;
        c.number = ordinal;
        f->AddFromResultColumn(c, 1);
    }
    return f;
}

// Names are read by index in the current order, so one comparison checks both which fields remain
// and their order.
std::vector<std::string> names(const CDefFields& f)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < f.size(); ++i) out.push_back(f.at(i)->name);
    return out;
}

// Each row pairs an ODBC type with the expected type code, flags and simple type. Rows with the
// 0x80 flag are expected to map to ZVMemo.
TEST(FieldTypes, OdbcTypesBecomeOleDbTypes)
{
    // clang-format off
    struct Case {
        int32_t odbc;
        LONG type;
        ULONG flags;
        ZVParameterTypes simple;
    } cases[] = {
        {1, 129, 0, ZVText},    {-1, 129, 0x80, ZVMemo}, {-9, 130, 0, ZVText},       {-10, 130, 0x80, ZVMemo},
        {3, 131, 0, ZVFloat},   {4, 3, 0, ZVInteger},    {105, 3, 0, ZVInteger},      {5, 2, 0, ZVInteger},
        {8, 5, 0, ZVFloat},     {7, 4, 0, ZVFloat},      {93, 135, 0, ZVDateTime},    {92, 134, 0, ZVDateTime},
        {91, 133, 0, ZVDateTime}, {-7, 11, 0, ZVBoolean}, {-6, 16, 0, ZVInteger},     {-5, 20, 0, ZVInteger},
        {-4, 128, 0, ZVMemo},   {0, 0, 0, ZVText},       {-11, 65525, 0, ZVText},
    };
    // clang-format on
    for (const auto& c : cases) {
        // size starts at the largest 32-bit value, so a row with flags can show that the call
        // really reset it to 0.
        ULONG flags = 0, size = 2147483647;
        LONG type = oledbTypeOfOdbc(c.odbc, &flags, &size);
        EXPECT_EQ(type, c.type) << c.odbc;
        EXPECT_EQ(flags, c.flags) << c.odbc;
        EXPECT_EQ(simpleTypeOf(type, flags), c.simple) << c.odbc;
        // Size is checked only for flagged rows; for the others it stays unchecked.
        if (c.flags) {
            EXPECT_EQ(size, 0u) << c.odbc;
        }
    }
    // These codes come from no ODBC row of the table, so simpleTypeOf is checked on its own.
    EXPECT_EQ(simpleTypeOf(64, 0), ZVFloat);
    EXPECT_EQ(simpleTypeOf(72, 0), ZVText);
    // The expected values keep the low 16 bits and show 0 where those bits would be negative as a
    // SHORT: 70000 − 65536 = 4464, while 32768 and 40000 give 0 and 100 stays 100.
    for (auto [stored, shown] : {std::pair<ULONG, SHORT>{32768, 0}, {100, 100}, {40000, 0}, {70000, 4464}})
        EXPECT_EQ(shortMaxLength(stored), shown) << stored;
}

TEST(DefField, AliasesAndNames)
{
    auto f = CDefField::create();
    f->name = f->fullName = "t.a.b";
    // An empty alias changes nothing; the name keeps its first part.
    EXPECT_EQ(f->SetAlias(Bstr("")), S_OK);
    EXPECT_EQ(f->name, "t.a.b");
    // RemoveAlias drops the text up to the first dot from both name and fullName, so "t.a.b"
    // becomes "a.b". A name without a dot ("x") stays as it is.
    f->RemoveAlias();
    EXPECT_EQ(f->name, "a.b");
    EXPECT_EQ(f->fullName, "a.b");
    f->SetNewName(Bstr("x"));
    EXPECT_EQ(f->fullName, "x");
    f->RemoveAlias();
    EXPECT_EQ(f->name, "x");

    auto copy = CDefField::create();
    copy->maxLength = 9;
    copy->ordinalPosition = 4;
    f->type = 3;
    f->isPrimaryKey = 1;
    // Copy joins the alias and the source name with a dot even when the alias is empty, which
    // gives ".x". Type and key flag are copied; maxLength and ordinalPosition are not.
    ASSERT_EQ(copy->Copy(f.get(), Bstr("")), S_OK);
    EXPECT_EQ(copy->name, ".x");
    EXPECT_EQ(copy->type, 3);
    EXPECT_EQ(copy->isPrimaryKey, 1);
    EXPECT_EQ(copy->maxLength, 9u);  // size and position stay the copy's own
    EXPECT_EQ(copy->ordinalPosition, 4);
    // A null source is refused with E_POINTER before anything is copied.
    EXPECT_EQ(copy->Copy(nullptr, Bstr("a")), E_POINTER);
    Bstr name;
    EXPECT_EQ(copy->get_Name(nullptr), E_POINTER);
}

TEST(DefFields, PrefixesStayOnlyWhereNamesWouldClash)
{
    // "a.id" and "b.ID" keep their prefixes because their bare names are equal ignoring case.
    // "a.name" has no such rival and becomes "name".
    auto f = fieldsNamed({{"a.id", 1}, {"b.ID", 2}, {"a.name", 3}, {"plain", 4}});
    f->DropUnneededPrefixes();
    EXPECT_EQ(names(*f), (std::vector<std::string>{"a.id", "b.ID", "name", "plain"}));
    // A single field never clashes, so it always loses its prefix.
    auto single = fieldsNamed({{"a.id", 1}});
    single->DropUnneededPrefixes();
    EXPECT_EQ(names(*single), std::vector<std::string>{"id"});
}

TEST(DefFields, TheFieldSelectionKeepsAndRenames)
{
    auto context = std::make_shared<CConnectionContext>();
    // ApplyFieldList changes the set in place, so each case builds a fresh one. All sets share the
    // same connection context.
    auto make = [&] {
        auto f = fieldsNamed({{"customers.city", 1}, {"customers.name", 2}, {"orders.id", 3}});
        f->setContext(context);
        return f;
    };
    auto all = make();
    // A "table.*" entry keeps every field of that table, and the table name matches ignoring case
    // ("CUSTOMERS").
    all->ApplyFieldList({{"customers.*", "", "CUSTOMERS"}});
    EXPECT_EQ(names(*all), (std::vector<std::string>{"customers.city", "customers.name"}));

    auto one = make();
    // A named entry keeps only that field of the given table and renames it to the second string.
    one->ApplyFieldList({{"city", "Town", "customers"}});
    EXPECT_EQ(names(*one), std::vector<std::string>{"Town"});

    auto star = make();
    star->ApplyFieldList({{"*", "", "orders"}});
    EXPECT_EQ(names(*star), std::vector<std::string>{"orders.id"});

    auto none = make();
    // An empty field list keeps every field.
    none->ApplyFieldList({});
    EXPECT_EQ(none->size(), 3u);
}

TEST(DefFields, OrdersByNameOrByPosition)
{
    auto f = fieldsNamed({{"b", 2}, {"c", 3}, {"a", 1}});
    f->SortByOrdinal();
    EXPECT_EQ(names(*f), (std::vector<std::string>{"a", "b", "c"}));
    auto g = fieldsNamed({{"b", 2}, {"c", 0}, {"a", 1}});
    // In this case, where one position is 0, the whole load order b, c, a is kept, not only the
    // place of c.
    g->SortByOrdinal();  // a position of 0 keeps the load order
    EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "c", "a"}));
    g->SortByName();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c"}));
}

// Numeric keys, whatever their width or form, are 0-based positions. Text keys match item names
// ignoring case and surrounding blanks. A position past the end, a negative one, an unknown name
// or an empty Variant gives nullopt. The I8 key 3 is past the last of three items.
TEST(KeyLookup, PositionsAndNames)
{
    std::vector<std::string> items{"First", "Second", "Third"};
    auto nameOf = [&](size_t i) { return items[i]; };
    int32_t two = 2;
    struct Case {
        Variant key;
        std::optional<size_t> pos;
    } cases[] = {
        {Variant(0), 0},
        {Variant::fromI2(2), 2},
        {Variant::fromUI1(1), 1},
        {Variant::fromI8(3), std::nullopt},
        {Variant(-1), std::nullopt},
        {Variant(2.0), 2},  // a number is converted, not read as bytes
        {Variant::fromR4(1.0f), 1},
        {Variant::byRef(VT_I4, &two), 2},
        {Variant("  second "), 1},
        {Variant("THIRD"), 2},
        {Variant("fourth"), std::nullopt},
        {Variant(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(lookupKey(c.key, items.size(), nameOf), c.pos);
    // With no items, every position is out of range, including 0.
    EXPECT_EQ(lookupKey(Variant(0), 0, nameOf), std::nullopt);
    // The optional fourth argument reshapes a text key before it is matched: "second x" is cut at
    // the first blank to "second", found at position 1.
    EXPECT_EQ(lookupKey(Variant("second x"), items.size(), nameOf,
                        [](const std::string& k) { return k.substr(0, k.find(' ')); }),
              1u);
}

}  // namespace

}  // namespace zv::database::test
