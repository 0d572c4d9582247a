// Database-type settings: which names need delimiters, how they are quoted
// and taken apart, how the settings are found for a component, and which
// names may reach SQL text at all.

#include <gtest/gtest.h>

#include "databasesettings.h"
#include "fakeengine.h"
#include "identifiers.h"

namespace zv::database::test {

namespace {

// Builds settings with only the field delimiters, type name and type key words set, so each case
// controls what DelimIsRequired, Quote and the splitting methods see. The type defaults to "Any"
// and the key words to SELECT and ORDER; every other member keeps its default value.
CDatabaseSettings withDelimiters(const std::string& left, const std::string& right, const std::string& type = "Any",
                                 const std::string& keyWords = "SELECT,ORDER")
{
    CDatabaseSettings s;
    s.fieldLeftDelim = left;
    s.fieldRightDelim = right;
    s.typeName = type;
    s.typeKeyWords = keyWordList(keyWords);
    return s;
}

// Each row gives a name, a type name and whether DelimIsRequired must answer yes when the
// delimiters are "[" and "]". Key words need delimiters in any case ("order", "ORDER", "Order"),
// and so do a leading digit, blanks, punctuation such as "-" or ";", and letters outside ASCII.
// Letters, later digits and underscores do not, and neither does the empty name. The last rows
// show that the type name counts: under "Oracle" the lower-case "lower" needs delimiters, while
// "LOWER" under "oracle" does not.
TEST(DatabaseSettings, DelimitersAreRequiredWhereTheNameCannotStandAlone)
{
    // clang-format off
    struct Case {
        const char* name;
        const char* type;
        bool required;
    } cases[] = {
        {"orders", "Any", false},      {"order", "Any", true},     {"ORDER", "Any", true},    {"Order", "Any", true},
        {"orders2", "Any", false},     {"2orders", "Any", true},   {"a b", "Any", true},      {"a-b", "Any", true},
        {"under_score", "Any", false}, {"größe", "Any", true},     {"", "Any", false},        {"lower", "Oracle", true},
        {"LOWER", "oracle", false},    {"x;drop", "Any", true},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(withDelimiters("[", "]", c.type).DelimIsRequired(c.name), c.required) << c.name << " " << c.type;
}

// Quote leaves a name that needs no delimiters as it is, and returns a name that is already one
// whole delimited name unchanged. Any other name is wrapped, with each right delimiter inside it
// doubled, so the text stays one name: "a\"b" becomes "\"a\"\"b\"". A name that only starts with
// the left delimiter, like "[abc", is not taken as delimited and gets wrapped again. With both
// delimiters empty, the name comes back unchanged.
TEST(DatabaseSettings, QuotingNeverLetsANameEndItsDelimiters)
{
    // clang-format off
    struct Case {
        const char* left;
        const char* right;
        const char* name;
        const char* quoted;
    } cases[] = {
        {"[", "]", "orders", "orders"},
        {"[", "]", "order details", "[order details]"},
        {"[", "]", "[order details]", "[order details]"},          // already one delimited name
        {"[", "]", "x]; drop table t; --", "[x]]; drop table t; --]"},  // the inner delimiter is doubled
        {"[", "]", "[abc", "[[abc]"},
        {"\"", "\"", "a\"b", "\"a\"\"b\""},
        {"\"", "\"", "\"a\"\"b\"", "\"a\"\"b\""},
        {"`", "`", "select", "`select`"},
        {"", "", "a b", "a b"},  // no delimiters: unchanged, and refused later where it would reach SQL
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(withDelimiters(c.left, c.right).Quote(c.name), c.quoted) << c.name;
}

TEST(DatabaseSettings, QualifiedNamesAndTableReferencesComeApart)
{
    // SplitPrefix gives the text before the separating dot and StripPrefix the text after it. Dots
    // inside delimiters do not separate, so "\"a.b\".\"t\"" splits into "\"a.b\"" and "\"t\"".
    auto quotes = withDelimiters("\"", "\"");
    auto brackets = withDelimiters("[", "]");
    auto none = withDelimiters("", "");
    EXPECT_EQ(quotes.SplitPrefix("\"a.b\".\"t\""), "\"a.b\"");
    EXPECT_EQ(quotes.StripPrefix("\"a.b\".\"t\""), "\"t\"");
    // With brackets the split falls at the last dot, which leaves "dbo.sales" as the prefix.
    EXPECT_EQ(brackets.SplitPrefix("dbo.sales.orders"), "dbo.sales");
    // Without delimiters the same text splits at its first dot instead, so only "dbo" is the
    // prefix.
    EXPECT_EQ(none.SplitPrefix("dbo.sales.orders"), "dbo");
    // A name with no dot has nothing to strip and comes back whole.
    EXPECT_EQ(none.StripPrefix("orders"), "orders");
    EXPECT_EQ(brackets.SplitPrefix(""), "");

    // Each case gives a table reference, the keep flag passed to TableNamePart, and the expected
    // table name and alias.
    struct Case {
        const char* reference;
        bool keep;
        const char* table;
        const char* alias;
    } cases[] = {
        {"customers c", false, "customers", "c"},
        {"  [order details] AS [od 1] ", false, "order details", "od 1"},
        {"[order details] od", true, "[order details]", "od"},
        {"[a]]b] x", false, "a]b", "x"},
        {"customers", false, "customers", ""},
        {"customers c, orders o", false, "", ""},
        {"[unclosed x", false, "[unclosed", "x"},
    };
    // Blanks around the reference and the word "AS" are dropped. With keep false, the brackets
    // come off both the table and the alias, and a doubled "]]" becomes one "]", so "[a]]b] x"
    // gives table "a]b". With keep true, the table stays "[order details]". A reference with one
    // word has an empty alias, a comma list gives empty text for both, and an unclosed bracket
    // leaves "[unclosed" as the table with "x" as its alias.
    for (const auto& c : cases) {
        EXPECT_EQ(brackets.TableNamePart(c.reference, c.keep), c.table) << c.reference;
        EXPECT_EQ(brackets.TableAlias(c.reference), c.alias) << c.reference;
    }
    // Oracle keeps the delimiters of table names and aliases.
    auto oracle = withDelimiters("\"", "\"", "ORACLE");
    // For type "ORACLE" the quotes stay on the table even with keep false, and TableAlias keeps
    // them on "\"T\"". The bracket settings above take the delimiters off both.
    EXPECT_EQ(oracle.TableNamePart("\"Big Table\" t", false), "\"Big Table\"");
    EXPECT_EQ(oracle.TableAlias("\"Big Table\" \"T\""), "\"T\"");
}

// Every walk over names (dotted parts, table lists, a procedure's number) splits
// at separators outside delimited names only.
TEST(DatabaseSettings, SeparatorsCountOnlyOutsideDelimitedNames)
{
    // In the cases, a doubled "]]" inside brackets does not end the name, so "[a]].b].c" splits
    // only at its last dot. An unclosed "[" shields nothing, so "[unclosed.x" still splits. With
    // no delimiters, "[" and "]" are plain characters and every dot splits. Pieces keep their
    // blanks (" c"), and empty text gives one empty piece rather than none.
    auto brackets = withDelimiters("[", "]");
    auto none = withDelimiters("", "");
    using Pieces = std::vector<std::string_view>;
    // clang-format off
    struct Case {
        const CDatabaseSettings* settings;
        const char* text;
        char separator;
        Pieces pieces;
    } cases[] = {
        {&brackets, "[a.b].c", '.', {"[a.b]", "c"}},
        {&brackets, "[a]].b].c", '.', {"[a]].b]", "c"}},
        {&brackets, "[a,b] x, c", ',', {"[a,b] x", " c"}},
        {&brackets, "[unclosed.x", '.', {"[unclosed", "x"}},
        {&brackets, "[p;1];2", ';', {"[p;1]", "2"}},
        {&brackets, "[p;1]", ';', {"[p;1]"}},
        {&none, "[a.b].c", '.', {"[a", "b]", "c"}},
        {&brackets, "", '.', {""}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(c.settings->SplitOutsideDelimiters(c.text, c.separator), c.pieces) << c.text;
    // DottedParts is the same walk with "." as the separator, so the dot inside "[my.table]" stays
    // in its piece.
    EXPECT_EQ(brackets.DottedParts("dbo.[my.table]"), (Pieces{"dbo", "[my.table]"}));
}

TEST(DatabaseSettings, NamesReachingSqlMustBeIdentifiers)
{
    // Each case gives a text and whether it passes as a table reference list and as a procedure
    // name. Both accept plain, dotted, delimited and non-ASCII names, including a delimited name
    // holding ";" and "--", because its "]]" keeps them inside. Only the list form takes commas
    // and aliases, and only the procedure form takes ";1" after a name. Both refuse a ";" outside
    // delimiters, a third word, quotes, an unclosed bracket, an empty part as in "a..b", empty
    // text, a comment and a call.
    auto brackets = withDelimiters("[", "]");
    struct Case {
        const char* text;
        bool tableList;
        bool procedure;
    } cases[] = {
        {"customers", true, true},
        {"dbo.customers", true, true},
        {"[order details]", true, true},
        {"[x]]; drop table t; --]", true, true},
        {"customers c, orders AS o", true, false},
        {"größe", true, true},
        {"proc;1", false, true},
        {"customers; drop table x", false, false},
        {"customers c; drop table x", false, false},
        {"customers c d", false, false},
        {"x' or '1'='1", false, false},
        {"[unclosed", false, false},
        {"a..b", false, false},
        {"", false, false},
        {"t -- comment", false, false},
        {"f(1)", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(database::isTableReferenceList(c.text, brackets), c.tableList) << c.text;
        EXPECT_EQ(database::isProcedureName(c.text, brackets), c.procedure) << c.text;
    }
}

TEST(DatabaseSettings, LoadedFromTheComponentsConnectionType)
{
    Model model;
    model.addStandardDatabases();
    // The connection names one type for "database" and another for "serverDatabase". The component
    // refers to the connection as "MAIN", and its settings are still found under that spelling.
    model.app->project->addConnection({{"name", "Main"}, {"database", "brackets"}, {"serverDatabase", "Quotes"}});
    auto grid = model.component({{"connection", "MAIN"}});

    // The second argument true loads the connection's "database" type. False, below, loads its
    // "serverDatabase" type, which has other delimiters and key words.
    CDatabaseSettings byType(grid.get(), true);
    EXPECT_EQ(byType.typeName, "brackets");
    EXPECT_EQ(byType.fieldLeftDelim, "[");
    EXPECT_EQ(byType.dateLeftDelim, "#");
    EXPECT_EQ(byType.typeKeyWords, ",TOP,IDENTITY,");
    EXPECT_EQ(byType.ansiKeyWords, ",SELECT,FROM,ORDER,TABLE,");
    // "top" is only in the type's own key words and "from" only in the ANSI list. Either one makes
    // delimiters required, whatever the case of the name.
    EXPECT_TRUE(byType.DelimIsRequired("top"));
    EXPECT_TRUE(byType.DelimIsRequired("from"));

    CDatabaseSettings byServer(grid.get(), false);
    EXPECT_EQ(byServer.fieldLeftDelim, "\"");
    EXPECT_EQ(byServer.typeKeyWords, ",LIMIT,USER,");

    CDatabaseSettings loaded;
    // Load gives 1 when the settings it reads differ from those already held and 0 when they
    // match, so loading an unchanged type a second time gives 0.
    EXPECT_EQ(loaded.Load(grid.get()), 1);
    EXPECT_EQ(loaded.Load(grid.get()), 0);
    // Changes a stored type attribute between loads, and the next Load must notice the change.
    model.app->databases->items[1]->attributes["dateRightDelim"] = "!";
    EXPECT_EQ(loaded.Load(grid.get()), 1);  // a date delimiter alone is a change
    // A null component loads nothing and reports no change.
    EXPECT_EQ(loaded.Load(nullptr), 0);

    // No type delimiters: the key words do not count.
    model.app->project->addConnection({{"name", "Plain"}, {"database", "NoSuchType"}});
    auto plain = model.component({{"connection", "Plain"}});
    // A type name with no stored definition leaves the delimiters and both key-word lists empty,
    // and then even "select" is not reported as needing delimiters.
    CDatabaseSettings none(plain.get(), true);
    EXPECT_EQ(none.fieldLeftDelim, "");
    EXPECT_EQ(none.ansiKeyWords, "");
    EXPECT_FALSE(none.DelimIsRequired("select"));
}

}  // namespace

}  // namespace zv::database::test
