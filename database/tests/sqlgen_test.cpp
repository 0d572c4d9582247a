// SQL generation: the column list, FROM part with both join syntaxes, WHERE
// from table parameters, statements per database type, the SQL model, and
// the names that must be quoted or refused rather than pasted.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>

#include "connection.h"
#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "sqlgentesthelpers.h"
#include "sqlobjects.h"

namespace zv::database::test {

namespace {

// Builds only the FROM part. The text starts with a space, and modelMode decides whether join
// conditions are written into it.
std::string fromOf(IZVObject* c, const CDatabaseSettings& s, bool modelMode = false)
{
    database::SqlGeneration g(c, s);
    g.modelMode = modelMode;
    return g.BuildFrom();
}

TEST(SqlGeneration, StatementsOfTheUsualComponents)
{
    Model model;
    CDatabaseSettings ansi = settingsFor("ANSI");
    auto c = model.component({{"dataSource", "orders"}});
    // The column list ends with a blank before CR LF, and each further clause starts on its own
    // line.
    EXPECT_EQ(select(c.get(), ansi), "SELECT * \r\nFROM orders");
    EXPECT_EQ(count(c.get(), ansi), "SELECT COUNT(*) \r\nFROM orders");
    c->attributes["orderBy"] = "name DESC, [x]";  // the developer's SQL, as written
    EXPECT_EQ(select(c.get(), ansi, false), "SELECT * \r\nFROM orders");
    // ORDER BY is added only when the third argument is true, and the developer's text is copied
    // unchanged, brackets included.
    EXPECT_EQ(select(c.get(), ansi, true), "SELECT * \r\nFROM orders\r\nORDER BY name DESC, [x]");

    // A fieldsList is used as the column list as written.
    auto listed = model.component({{"dataSource", "orders"}, {"fieldsList", "a, b"}});
    EXPECT_EQ(select(listed.get(), ansi), "SELECT a, b \r\nFROM orders");

    auto starred = model.component({{"dataSource", "orders o"}});
    // With "o.*" present, o.id adds nothing. x.id names a table that is not in the data source, so
    // it is dropped as well.
    starred->add("Fields", {{"tableName", "o"}, {"fieldName", "o.*"}});
    starred->add("Fields", {{"tableName", "o"}, {"fieldName", "o.id"}});
    starred->add("Fields", {{"tableName", "x"}, {"fieldName", "x.id"}});
    EXPECT_EQ(select(starred.get(), ansi), "SELECT o.* \r\nFROM orders o");
    starred->add("Fields", {{"fieldName", "1 + 1"}});  // no table: always written, quoted as a name
    EXPECT_EQ(select(starred.get(), ansi), "SELECT o.*, \"1 + 1\" \r\nFROM orders o");

    auto grid = model.component({{"dataSource", "orders o"}}, "Grid");
    // A DBExpression component adds "expression AS name", while a DataField component adds no
    // column. Once a computed column is present, the star is written as "o.*".
    grid->add("Components", {{"fieldSourceType", "DBExpression"}, {"fieldSource", "price*qty"}}).name = "total";
    grid->add("Components", {{"fieldSourceType", "DataField"}, {"fieldSource", "x"}}).name = "other";
    EXPECT_EQ(select(grid.get(), ansi), "SELECT o.*, price*qty AS total \r\nFROM orders o");
    auto form = model.component({{"dataSource", "orders o"}}, "Form");  // only grids and records compute columns
    form->add("Components", {{"fieldSourceType", "DBExpression"}, {"fieldSource", "1"}}).name = "one";
    EXPECT_EQ(select(form.get(), ansi), "SELECT * \r\nFROM orders o");
}

TEST(SqlGeneration, FromPartWithoutAndWithAnsiJoins)
{
    Model model;
    // The ANSI type nests joins on their right side, while the MySQL type builds them left to
    // right. In the MySQL form a left join whose sides are swapped becomes RIGHT JOIN: A LEFT B
    // then B INNER C gives "(B RIGHT JOIN A ON A.b = B.b) INNER JOIN C ON B.c = C.c".
    CDatabaseSettings nested = settingsFor("ANSI"), simple = settingsFor("MySQL");
    // clang-format off
    struct Case {
        const char* dataSource;
        // In the cases, an empty data source gives " ", tables without links stay comma separated
        // in place, and two links between the same pair merge with AND. A link to a table that is
        // not in the data source is ignored.
        std::vector<std::vector<std::string>> links;  // left, right, fieldLeft, fieldRight, joinType
        const char* nestedText;
        const char* simpleText;
    } cases[] = {
        {"orders", {}, " orders", " orders"},
        {"", {}, " ", " "},
        {"orders o, customers c", {}, " orders o, customers c", " orders o, customers c"},
        {"orders, customers",
         {{"orders", "customers", "orders.cid", "customers.id", "inner"}},
         " orders INNER JOIN customers ON orders.cid = customers.id",
         " orders INNER JOIN customers ON orders.cid = customers.id"},
        {"products, orders, customers",
         {{"orders", "customers", "orders.cid", "customers.id", "inner"}},
         " products, orders INNER JOIN customers ON orders.cid = customers.id",
         " products, orders INNER JOIN customers ON orders.cid = customers.id"},
        {"orders, customers",
         {{"orders", "customers", "orders.cid", "customers.id", "inner"},
          {"customers", "orders", "customers.r", "orders.r", "inner"}},
         " orders INNER JOIN customers ON orders.cid = customers.id AND customers.r = orders.r",
         " orders INNER JOIN customers ON orders.cid = customers.id AND customers.r = orders.r"},
        {"orders, customers",
         {{"orders", "nowhere", "orders.a", "nowhere.b", "inner"}},
         " orders, customers", " orders, customers"},
        {"A, B, C",
         {{"A", "B", "A.b", "B.b", "inner"}, {"B", "C", "B.c", "C.c", "inner"}},
         " A INNER JOIN (B INNER JOIN C ON B.c = C.c) ON A.b = B.b",
         " (B INNER JOIN A ON A.b = B.b) INNER JOIN C ON B.c = C.c"},
        {"A, B, C",
         {{"A", "B", "A.b", "B.b", "left"}, {"B", "C", "B.c", "C.c", "inner"}},
         " A LEFT JOIN (B INNER JOIN C ON B.c = C.c) ON A.b = B.b",
         " (B RIGHT JOIN A ON A.b = B.b) INNER JOIN C ON B.c = C.c"},
        {"A, B, C",
         {{"A", "B", "A.b", "B.b", "inner"}, {"A", "C", "A.c", "C.c", "left"}},
         " (A INNER JOIN B ON A.b = B.b) LEFT JOIN C ON A.c = C.c",
         " (A INNER JOIN B ON A.b = B.b) LEFT JOIN C ON A.c = C.c"},
        {"A, B, C, D",
         {{"A", "B", "A.b", "B.b", "inner"}, {"A", "C", "A.c", "C.c", "left"}, {"A", "D", "A.d", "D.d", "inner"}},
         " ((A INNER JOIN B ON A.b = B.b) LEFT JOIN C ON A.c = C.c) INNER JOIN D ON A.d = D.d",
         " ((A INNER JOIN B ON A.b = B.b) LEFT JOIN C ON A.c = C.c) INNER JOIN D ON A.d = D.d"},
        {"A, B, C",  // two separate joins meeting at C become one tree
         {{"A", "C", "A.c", "C.c", "inner"}, {"B", "C", "B.c", "C.c2", "inner"}},
         " B INNER JOIN (A INNER JOIN C ON A.c = C.c) ON B.c = C.c2",
         " (C INNER JOIN A ON A.c = C.c) INNER JOIN B ON B.c = C.c2"},
    };
    // clang-format on
    for (const auto& cs : cases) {
        auto c = model.component({{"dataSource", cs.dataSource}});
        // Each link is left table, right table, left field, right field and join type.
        for (const auto& l : cs.links) link(*c, l[0], l[1], l[2], l[3], l[4]);
        EXPECT_EQ(fromOf(c.get(), nested), cs.nestedText) << cs.dataSource;
        EXPECT_EQ(fromOf(c.get(), simple), cs.simpleText) << cs.dataSource;
    }
}

TEST(SqlGeneration, WhereFormOfJoins)
{
    Model model;
    CDatabaseSettings oracle = settingsFor("Oracle");
    oracle.joinSyntax = "where";  // compared without case
    struct Case {
        const char* joinType;
        const char* text;
    } cases[] = {
        {"inner", " ORDERS, CUSTOMERS\r\nWHERE ( (ORDERS.CID = CUSTOMERS.ID) )"},
        {"left", " ORDERS, CUSTOMERS\r\nWHERE ( (ORDERS.CID = CUSTOMERS.ID(+)) )"},
        {"right", " ORDERS, CUSTOMERS\r\nWHERE ( (ORDERS.CID(+) = CUSTOMERS.ID) )"},
        {"full", " ORDERS, CUSTOMERS\r\nWHERE ( (ORDERS.CID = CUSTOMERS.ID) )"},  // an unknown type joins as inner
    };
    // In the cases, a left join puts "(+)" on the right column and a right join puts it on the
    // left.
    for (const auto& cs : cases) {
        auto c = model.component({{"dataSource", "ORDERS, CUSTOMERS"}});
        link(*c, "ORDERS", "CUSTOMERS", "ORDERS.CID", "CUSTOMERS.ID", cs.joinType);
        EXPECT_EQ(fromOf(c.get(), oracle), cs.text) << cs.joinType;
        // In model mode the join conditions stay out of the FROM text and are kept apart in
        // joinWhere.
        database::SqlGeneration g(c.get(), oracle);
        g.modelMode = true;
        EXPECT_EQ(g.BuildFrom(), " ORDERS, CUSTOMERS");
        EXPECT_FALSE(g.joinWhere().empty());
    }
    auto c = model.component({{"dataSource", "ORDERS, CUSTOMERS"}});
    // Called without a join type, and the expected text below shows it joins as inner.
    link(*c, "ORDERS", "CUSTOMERS", "ORDERS.CID", "CUSTOMERS.ID");
    c->add(
        "TableParameters",
        {{"field", "ORDERS.ID"}, {"searchConditionType", "Equal"}, {"parameterSource", "x"}, {"dataType", "Integer"}});
    // The join conditions come first. The table parameter follows as "AND ( ... )", and an Integer
    // placeholder is not quoted.
    EXPECT_EQ(select(c.get(), oracle),
              "SELECT * \r\nFROM ORDERS, CUSTOMERS\r\nWHERE ( (ORDERS.CID = CUSTOMERS.ID) ) AND ( ORDERS.ID = {x} )");
}

TEST(SqlGeneration, WhereFromTableParameters)
{
    Model model;
    using A = Attributes;
    // clang-format off
    struct Case {
        const char* type;
        // Table parameter items are applied in order. A missing searchConditionType compares with
        // "=". Placeholders without dataType are quoted, Integer ones are not, and Date ones take
        // the type's date delimiters: "#" for MSAccess, a quote for Plain.
        std::vector<A> items;
        const char* where;
    } cases[] = {
        {"ANSI", {}, ""},
        {"ANSI", {{{"field", "a"}, {"searchConditionType", "Equal"}, {"parameterSource", "x"}}}, "\r\nWHERE a = '{x}'"},
        {"ANSI", {{{"field", "a"}, {"parameterSource", "x"}, {"dataType", "Integer"}}}, "\r\nWHERE a = {x}"},
        {"MSAccess", {{{"field", "a"}, {"parameterSource", "x"}, {"dataType", "Date"}}}, "\r\nWHERE a = #{x}#"},
        {"Plain", {{{"field", "a"}, {"parameterSource", "x"}, {"dataType", "Date"}}}, "\r\nWHERE a = '{x}'"},
        {"MSSQL", {{{"field", "a"}, {"parameterType", "DataField"}, {"parameterSource", "c.order"}}},
         "\r\nWHERE a = c.[order]"},
        {"ANSI", {{{"field", "a"}, {"parameterType", "Expression"}, {"parameterSource", "x+1"}, {"dataType", "Integer"}}},
         "\r\nWHERE a = x+1"},
        {"ANSI", {{{"field", "a"}, {"searchConditionType", "contains"}, {"parameterSource", "x"}, {"dataType", "Integer"}}},
         "\r\nWHERE a LIKE '%{x}%'"},
        {"ANSI", {{{"field", "a"}, {"searchConditionType", "NotBeginsWith"}, {"parameterSource", "x"}}},
         "\r\nWHERE a NOT LIKE '{x}%'"},
        {"ANSI", {{{"field", "a"}, {"searchConditionType", "EndsWith"}, {"parameterSource", "x"}}},
         "\r\nWHERE a LIKE '%{x}'"},
        {"ANSI", {{{"field", "a"}, {"searchConditionType", "NotNull"}}}, "\r\nWHERE a IS NOT NULL"},
        {"ANSI", {{{"field", "a"}, {"searchConditionType", "GreaterThanOrEqual"}, {"parameterSource", "x"}}},
         "\r\nWHERE a >= '{x}'"},
        {"ANSI",
         {{{"field", "a"}, {"parameterSource", "x"}, {"leftBrackets", "1"}, {"logicOperator", "or"}},
          {{"field", "b"}, {"parameterSource", "y"}, {"rightBrackets", "1"}}},
         "\r\nWHERE ( a = '{x}' OR b = '{y}' )"},
        {"ANSI",
         {{{"field", "a"}, {"parameterSource", "x"}, {"logicOperator", "AND"}},
          {{"field", "b"}, {"parameterSource", "y"}, {"logicOperator", "Or"}},
          {{"field", "c"}, {"parameterSource", "z"}},
          {{"field", "d"}, {"parameterSource", "w"}, {"logicOperator", "and"}}},
         "\r\nWHERE a = '{x}' AND b = '{y}' OR c = '{z}' OR d = '{w}'"},
        {"ANSI", {{{"conditionType", "Expression"}, {"expression", "a > 1"}}}, "\r\nWHERE ( a > 1 )"},
        // A free expression with no text is left out; its brackets stay beside its neighbours.
        {"ANSI", {{{"conditionType", "Equal"}, {"field", "a"}, {"parameterSource", "x"}}}, ""},
        {"ANSI",
         {{{"field", "a"}, {"parameterSource", "x"}, {"leftBrackets", "1"}, {"logicOperator", "or"}},
          {{"conditionType", "Expression"}, {"expression", " \t"}, {"rightBrackets", "1"}, {"logicOperator", "and"}},
          {{"field", "c"}, {"parameterSource", "z"}}},
         "\r\nWHERE ( a = '{x}' ) OR c = '{z}'"},
        {"ANSI",
         {{{"conditionType", "Expression"}, {"leftBrackets", "1"}, {"logicOperator", "and"}},
          {{"field", "b"}, {"parameterSource", "y"}, {"rightBrackets", "1"}}},
         "\r\nWHERE ( b = '{y}' )"},
        {"ANSI", {{{"field", "a"}, {"parameterSource", "x"}, {"leftBrackets", "-2"}, {"rightBrackets", "x"}}},
         "\r\nWHERE  a = '{x}'"},
    };
    // clang-format on
    for (const auto& cs : cases) {
        // The expected text follows the cases. DataField parameters are quoted as names ("c.order"
        // becomes c.[order]), and Expression parameters are pasted as written. LIKE patterns stay
        // quoted even for Integer. Each logicOperator joins its item to the next one, so the last
        // item's operator is unused.
        auto c = model.component({{"dataSource", "t"}});
        // A blank free expression is left out, but its brackets stay, so "( a = '{x}' ) OR c"
        // keeps the first item's OR. Negative or non-numeric bracket counts add no brackets but
        // leave an extra blank ("WHERE  a").
        for (const auto& it : cs.items) c->add("TableParameters", it);
        EXPECT_EQ(select(c.get(), settingsFor(cs.type)), std::string("SELECT * \r\nFROM t") + cs.where) << cs.where;
    }
}

TEST(SqlGeneration, BracketCountsAreClamped)
{
    Model model;
    auto c = model.component({{"dataSource", "t"}});
    c->add(
        "TableParameters",
        {{"field", "a"}, {"parameterSource", "x"}, {"leftBrackets", "2000000000"}, {"rightBrackets", "99999999999"}});
    std::string sql = select(c.get(), settingsFor("ANSI"));
    // Both counts are cut to 32, including "99999999999", which is beyond the range of a 32-bit
    // int.
    EXPECT_EQ(sql, "SELECT * \r\nFROM t\r\nWHERE " + std::string(32, '(') + " a = '{x}' " + std::string(32, ')'));
}

TEST(SqlGeneration, QualifiedNamesAreQuotedPartByPart)
{
    Model model;
    // The component has no attributes; QuoteQualified only needs the settings passed with it.
    auto c = model.component({});
    struct Case {
        const char* type;
        const char* identifier;
        const char* quoted;
    } cases[] = {
        {"MSSQL", "dbo.orders.id", "dbo.orders.id"},
        {"MSSQL", "dbo.order details.id", "dbo.[order details].id"},
        {"MSSQL", "[order].id", "[order].id"},
        {"MSSQL", "[a.b].c", "[a.b].c"},
        {"MSSQL", "x].y", "[x]]].y"},
        {"MSSQL", "a.[b]c", "a.[[b]]c]"},
        {"MSSQL", "orders.*", "orders.*"},
        {"MSSQL", "*", "*"},
        {"MSSQL", " order . select ", "[order].[select]"},
        {"ANSI", "s.\"a\"\"b\".c", "s.\"a\"\"b\".c"},
        {"ANSI", "größe", "\"größe\""},
        {"MySQL", "a`b.c", "`a``b`.c"},
        {"Oracle", "Orders.ID", "\"Orders\".ID"},
    };
    // Each dotted part is trimmed and quoted on its own, and "*" stays. "x].y" needs delimiters,
    // so "x]" becomes "[x]]]". "[b]c" is not one delimited name, so it is wrapped whole as
    // "[[b]]c]". Under Oracle only the part with capitals is delimited.
    for (const auto& cs : cases) {
        database::SqlGeneration g(c.get(), settingsFor(cs.type));
        EXPECT_EQ(g.QuoteQualified(cs.identifier, true), cs.quoted) << cs.type << " " << cs.identifier;
        EXPECT_EQ(g.status(), S_OK);
    }
    // The Plain type has no delimiters. A name that needs none passes unchanged.
    database::SqlGeneration plain(c.get(), settingsFor("Plain"));
    EXPECT_EQ(plain.QuoteQualified("dbo.orders", true), "dbo.orders");
    EXPECT_EQ(plain.status(), S_OK);
    // A part with a blank cannot be delimited by this type, so the generator records E_INVALIDARG
    // as its status.
    plain.QuoteQualified("t.a b", true);
    EXPECT_EQ(plain.status(), E_INVALIDARG);  // needs delimiters the type does not have

    struct Source {
        const char* type;
        const char* dataSource;
        const char* from;
    } sources[] = {
        {"MSSQL", "[dbo].[order details] d", " [dbo].[order details] d"},
        {"MSSQL", "dbo.orders", " dbo.orders"},
        {"ANSI", "\"my schema\".\"order\" AS \"o x\"", " \"my schema\".\"order\" \"o x\""},
        {"ANSI", "\"a,b\", c", " \"a,b\", c"},
        {"MySQL", "`x``y`", " `x``y`"},
    };
    // Delimited names in the data source are kept as written, a comma inside quotes does not split
    // the list, and "AS" before an alias is dropped.
    for (const auto& s : sources) {
        auto t = model.component({{"dataSource", s.dataSource}});
        EXPECT_EQ(fromOf(t.get(), settingsFor(s.type)), s.from) << s.dataSource;
    }
}

TEST(SqlGeneration, NamesFromTheComponentAreQuotedOrRefused)
{
    Model model;
    auto grid = model.component({{"dataSource", "t"}}, "Grid");
    // The alias needs delimiters, so its "]" is doubled and the text stays one name.
    grid->add("Components", {{"fieldSourceType", "DBExpression"}, {"fieldSource", "a + 1"}}).name = "total]; drop";
    EXPECT_EQ(select(grid.get(), settingsFor("MSSQL")), "SELECT t.*, a + 1 AS [total]]; drop] \r\nFROM t");
    HRESULT hr = S_OK;
    // The Plain type cannot delimit the alias, so the whole statement is refused: the text is
    // empty and hr is E_INVALIDARG.
    EXPECT_EQ(select(grid.get(), settingsFor("Plain"), true, &hr), "");
    EXPECT_EQ(hr, E_INVALIDARG);

    // The parameter source becomes the placeholder name inside "{...}", so it must be an
    // identifier. A "}", a blank, an empty name or a quote refuses the statement.
    for (const char* name : {"x} OR 1=1 --", "a b", "", "x'"}) {
        auto c = model.component({{"dataSource", "t"}});
        c->add("TableParameters", {{"field", "a"}, {"parameterSource", name}});
        EXPECT_EQ(select(c.get(), settingsFor("ANSI"), true, &hr), "") << name;
        EXPECT_EQ(hr, E_INVALIDARG) << name;
    }
    auto ok = model.component({{"dataSource", "t"}});
    // Letters outside ASCII, digits and underscores are accepted in a placeholder name.
    ok->add("TableParameters", {{"field", "a"}, {"parameterSource", "Größe_2"}});
    EXPECT_EQ(select(ok.get(), settingsFor("ANSI"), true, &hr), "SELECT * \r\nFROM t\r\nWHERE a = '{Größe_2}'");
    EXPECT_EQ(hr, S_OK);
}

// The same components on every database type: golden text.
TEST(SqlGeneration, GoldenStatementsPerDatabaseType)
{
    Model model;
    // The table is a key word, and the columns are a key word and a name with a blank. The Plain
    // type cannot delimit them, which is why its expected text below is empty.
    auto odd = model.component({{"dataSource", "order"}});
    odd->add("Fields", {{"tableName", "order"}, {"fieldName", "order.select"}});
    odd->add("Fields", {{"tableName", "order"}, {"fieldName", "order.a b"}, {"alias", "x y"}});
    odd->add("TableParameters", {{"field", "order.a b"}, {"parameterSource", "x"}});

    // Under Oracle this left join takes the WHERE form with "(+)", and the lower-case names are
    // delimited. The ORDER BY text stays as the developer wrote it.
    auto joined = model.component({{"dataSource", "orders o, customers c"}, {"orderBy", "o.id"}});
    link(*joined, "o", "c", "o.cid", "c.id", "left");
    joined->add(
        "TableParameters",
        {{"field", "o.born"}, {"searchConditionType", "GreaterThan"}, {"parameterSource", "d"}, {"dataType", "Date"}});

    // clang-format off
    struct Case {
        const char* type;
        const char* odd;
        const char* joined;
    } cases[] = {
        {"ANSI", "SELECT \"order\".\"select\", \"order\".\"a b\" AS \"x y\" \r\nFROM \"order\"\r\nWHERE \"order\".\"a b\" = '{x}'",
         "SELECT * \r\nFROM orders o LEFT JOIN customers c ON o.cid = c.id\r\nWHERE o.born > '{d}'\r\nORDER BY o.id"},
        {"MSSQL", "SELECT [order].[select], [order].[a b] AS [x y] \r\nFROM [order]\r\nWHERE [order].[a b] = '{x}'",
         "SELECT * \r\nFROM orders o LEFT JOIN customers c ON o.cid = c.id\r\nWHERE o.born > '{d}'\r\nORDER BY o.id"},
        {"MySQL", "SELECT `order`.`select`, `order`.`a b` AS `x y` \r\nFROM `order`\r\nWHERE `order`.`a b` = '{x}'",
         "SELECT * \r\nFROM orders o LEFT JOIN customers c ON o.cid = c.id\r\nWHERE o.born > '{d}'\r\nORDER BY o.id"},
        {"Oracle", "SELECT \"order\".\"select\", \"order\".\"a b\" AS \"x y\" \r\nFROM \"order\"\r\nWHERE \"order\".\"a b\" = '{x}'",
         "SELECT * \r\nFROM \"orders\" \"o\", \"customers\" \"c\"\r\nWHERE ( (\"o\".\"cid\" = \"c\".\"id\"(+)) ) AND ( "
         "\"o\".\"born\" > '{d}' )\r\nORDER BY o.id"},
        {"MSAccess", "SELECT [order].[select], [order].[a b] AS [x y] \r\nFROM [order]\r\nWHERE [order].[a b] = '{x}'",
         "SELECT * \r\nFROM orders o LEFT JOIN customers c ON o.cid = c.id\r\nWHERE o.born > #{d}#\r\nORDER BY o.id"},
        {"Plain", "",
         "SELECT * \r\nFROM orders o LEFT JOIN customers c ON o.cid = c.id\r\nWHERE o.born > '{d}'\r\nORDER BY o.id"},
    };
    // clang-format on
    for (const auto& cs : cases) {
        // settingsFor gives the test's own types, which delimit "order" and "select". The shipped
        // definitions, tested next, differ.
        CDatabaseSettings s = settingsFor(cs.type);
        EXPECT_EQ(select(odd.get(), s), cs.odd) << cs.type;
        EXPECT_EQ(select(joined.get(), s), cs.joined) << cs.type;
    }
}

// The definitions that ship: each type delimits what its database needs,
// capitals for the one that folds them, its own key words.
TEST(SqlGeneration, GoldenStatementsOfTheShippedDefinitions)
{
    Model model;
    // Each type delimits a different column: capitals only for PostgreSQL, "limit" for PostgreSQL,
    // SQLite and MySQL, and "top" for MSSQL and MSAccess. The shipped ANSI type delimits none of
    // them.
    auto c = model.component({{"dataSource", "MixedCase m"}});
    c->add("Fields", {{"tableName", "m"}, {"fieldName", "m.Name"}, {"alias", "Shown"}});
    c->add("Fields", {{"tableName", "m"}, {"fieldName", "m.limit"}});
    c->add("Fields", {{"tableName", "m"}, {"fieldName", "m.top"}});
    c->add(
        "TableParameters",
        {{"field", "m.Id"}, {"searchConditionType", "GreaterThan"}, {"parameterSource", "n"}, {"dataType", "Integer"}});
    struct Case {
        const char* type;
        const char* sql;
    } cases[] = {
        {"ANSI", "SELECT m.Name AS Shown, m.limit, m.top \r\nFROM MixedCase m\r\nWHERE m.Id > {n}"},
        {"PostgreSQL",
         "SELECT m.\"Name\" AS \"Shown\", m.\"limit\", m.top \r\nFROM \"MixedCase\" m\r\nWHERE m.\"Id\" > {n}"},
        {"SQLite", "SELECT m.Name AS Shown, m.\"limit\", m.top \r\nFROM MixedCase m\r\nWHERE m.Id > {n}"},
        {"MSSQL", "SELECT m.Name AS Shown, m.limit, m.[top] \r\nFROM MixedCase m\r\nWHERE m.Id > {n}"},
        {"MySQL", "SELECT m.Name AS Shown, m.`limit`, m.top \r\nFROM MixedCase m\r\nWHERE m.Id > {n}"},
        {"MSAccess", "SELECT m.Name AS Shown, m.limit, m.[top] \r\nFROM MixedCase m\r\nWHERE m.Id > {n}"},
    };
    for (const Case& cs : cases) EXPECT_EQ(select(c.get(), shippedSettings(cs.type)), cs.sql) << cs.type;
}

// Any join graph: every table of the data source is written exactly once, and
// cycles, repeated links and links to absent tables end cleanly.
TEST(SqlGeneration, EveryTableOnceForAnyJoinGraph)
{
    Model model;
    std::mt19937 rng(20261214);
    const char* joinTypes[] = {"inner", "left", "right"};
    for (int round = 0; round < 400; ++round) {
        // Each round uses 1 to 6 tables T0 and up. Link ends are drawn from 0 to n, so a link can
        // reach the absent table numbered n or join a table to itself.
        int n = 1 + static_cast<int>(rng() % 6);
        std::string dataSource;
        for (int i = 0; i < n; ++i) dataSource += (i ? ", T" : "T") + std::to_string(i);
        auto c = model.component({{"dataSource", dataSource}});
        int links = static_cast<int>(rng() % 9);
        for (int k = 0; k < links; ++k) {
            int a = static_cast<int>(rng() % (n + 1)), b = static_cast<int>(rng() % (n + 1));  // n: absent
            std::string l = "T" + std::to_string(a), r = "T" + std::to_string(b);
            link(*c, l, r, l + ".k", r + ".k", joinTypes[rng() % 3]);
        }
        for (const char* type : {"ANSI", "MySQL"}) {
            std::string from = fromOf(c.get(), settingsFor(type));
            for (int i = 0; i < n; ++i) {
                // A table counts only where a blank, parenthesis, comma or the end of the text
                // bounds it. Column references such as "T1.k" in ON conditions therefore do not
                // match, since a dot follows the name.
                std::regex table("(^|[ (,])T" + std::to_string(i) + "([ ),]|$)");
                auto found =
                    std::distance(std::sregex_iterator(from.begin(), from.end(), table), std::sregex_iterator());
                EXPECT_EQ(found, 1) << type << " T" << i << " in" << from;
            }
            // Every parenthesis opened around a nested join must be closed.
            EXPECT_EQ(std::count(from.begin(), from.end(), '('), std::count(from.begin(), from.end(), ')')) << from;
        }
    }
}

TEST(SqlCreator, MembersThroughTheEnginesComponent)
{
    Model model;
    model.addStandardDatabases();
    model.app->project->addConnection({{"name", "Main"}, {"database", "Brackets"}, {"serverDatabase", "Oracle"}});
    // The connection's "database" type is "Brackets" and its "serverDatabase" is "Oracle". The
    // component's own statements use the first; the SQL model built below uses the second.
    auto c = model.component({{"connection", "Main"},
                              {"dataSource", "orders o, customers c"},
                              {"sourceType", "Table"},
                              {"orderBy", "o.id"}});
    // A field without a table prefix is written as given with its alias. The field of table z is
    // left out, because z is not in the data source.
    c->add("Fields", {{"tableName", "o"}, {"fieldName", "id"}, {"alias", "OrderID"}});
    c->add("Fields", {{"tableName", "z"}, {"fieldName", "zz"}, {"alias", "Z"}});
    link(*c, "o", "c", "o.cid", "c.id");

    ComPtr<ISQLCreator> creator;
    ASSERT_EQ(createSQLCreatorObject(creator.put()), S_OK);
    Bstr sql;
    // A null component is refused with E_INVALIDARG.
    EXPECT_EQ(creator->SQLSelectQuery(nullptr, 1, &sql), E_INVALIDARG);
    // The second argument 1 adds ORDER BY; 0, further down, leaves it out. A link without a join
    // type joins as INNER.
    EXPECT_EQ(creator->SQLSelectQuery(c.get(), 1, &sql), S_OK);
    EXPECT_EQ(sql.toUtf8(),
              "SELECT id AS OrderID \r\nFROM orders o INNER JOIN customers c ON o.cid = c.id\r\nORDER BY o.id");
    // IncludeWhere gives 0 here and 1 after GetSQL has built a model whose joins sit in its WHERE
    // part.
    LONG include = -1;
    creator->IncludeWhere(&include);
    EXPECT_EQ(include, 0);

    // SetData with "products" replaces the data source, so the fields and links of the component
    // no longer appear.
    ASSERT_EQ(creator->SetData(Bstr("products"), Bstr(""), Bstr(""), Bstr(""), Bstr("")), S_OK);
    EXPECT_EQ(creator->SQLSelectQuery(c.get(), 1, &sql), S_OK);
    EXPECT_EQ(sql.toUtf8(), "SELECT * \r\nFROM products");
    EXPECT_EQ(creator->SQLSelectQuery(c.get(), 0, &sql), S_OK);  // SetData lasted one call
    EXPECT_EQ(sql.toUtf8(), "SELECT id AS OrderID \r\nFROM orders o INNER JOIN customers c ON o.cid = c.id");

    Bstr from;
    EXPECT_EQ(creator->FromQuery(c.get(), &from), S_OK);
    EXPECT_EQ(from.toUtf8(), " orders o INNER JOIN customers c ON o.cid = c.id");
    Bstr columns;
    EXPECT_EQ(creator->SourceColumns(c.get(), &columns), S_OK);
    // SourceColumns gives the column list with a blank on each side.
    EXPECT_EQ(columns.toUtf8(), " id AS OrderID ");
    LONG required = 0;
    // 1 means the name needs delimiters under the component's connection type.
    EXPECT_EQ(creator->DelimIsRequired(c.get(), Bstr("top"), &required), S_OK);
    EXPECT_EQ(required, 1);
    // No text for these, but every answer is written: an empty text, also through IDispatch.
    for (const char16_t* name : {u"SQLInsertQuery", u"SQLUpdateQuery", u"SQLDeleteQuery", u"ErrorStr"}) {
        SCOPED_TRACE(Bstr(name).toUtf8());
        ComPtr<IDispatch> disp;
        ASSERT_EQ(creator->QueryInterface(uuidof<IDispatch>(), disp.putVoid()), S_OK);
        std::vector<Variant> args;
        // ErrorStr takes no component, so only the other three calls get one.
        if (name != std::u16string_view(u"ErrorStr")) args.emplace_back(c.get());
        Variant result = zv::disp::call(disp.get(), name, std::move(args));
        EXPECT_EQ(result.vt(), VT_BSTR);
        EXPECT_EQ(result.toUtf8(), "");
    }
    // Each out parameter is filled first, to show the call replaces it with empty text rather than
    // leaving it as it was.
    sql = Bstr("left over");
    EXPECT_EQ(creator->SQLInsertQuery(c.get(), &sql), S_OK);
    EXPECT_TRUE(sql.isEmpty());
    sql = Bstr("left over");
    EXPECT_EQ(creator->SQLDeleteQuery(c.get(), 1, &sql), S_OK);
    EXPECT_TRUE(sql.isEmpty());
    sql = Bstr("left over");
    EXPECT_EQ(creator->ErrorStr(&sql), S_OK);
    EXPECT_TRUE(sql.isEmpty());

    // The model: built with the server type ("Oracle": the WHERE form of joins, lower case delimited).
    ComPtr<ISQLModel> m;
    // The model uses the server type: lower-case names are delimited, and the join condition is
    // kept in Where, out of both SQL and CountSQL.
    ASSERT_EQ(creator->GetSQL(c.get(), m.put()), S_OK);
    Bstr text;
    m->SQL(&text);
    EXPECT_EQ(text.toUtf8(), "SELECT \"id\" AS \"OrderID\" \r\nFROM \"orders\" \"o\", \"customers\" \"c\"");
    m->Where(&text);
    EXPECT_EQ(text.toUtf8(), "( (\"o\".\"cid\" = \"c\".\"id\") )");
    m->CountSQL(&text);
    EXPECT_EQ(text.toUtf8(), "SELECT COUNT(*) \r\nFROM \"orders\" \"o\", \"customers\" \"c\"");
    LONG joins = 0;
    m->hasJoins(&joins);
    EXPECT_EQ(joins, 1);
    creator->IncludeWhere(&include);
    EXPECT_EQ(include, 1);
    Bstr alias;
    // getAlias maps a field name to its alias whatever the case of the field name, and an alias
    // back to its field.
    EXPECT_EQ(m->getAlias(Bstr("ID"), &alias), S_OK);
    EXPECT_EQ(alias.toUtf8(), "OrderID");
    EXPECT_EQ(m->getAlias(Bstr("orderid"), &alias), S_OK);
    EXPECT_EQ(alias.toUtf8(), "id");
    EXPECT_EQ(m->getAlias(Bstr("zz"), &alias), E_INVALIDARG);  // its table is not in the data source
    // getField does not take the alias "OrderID" here.
    EXPECT_EQ(m->getField(Bstr("OrderID"), &alias), E_INVALIDARG);

    // A name the type cannot delimit refuses the statement, with the reason as error info.
    model.app->addDatabase({{"name", "Bare"}});
    model.app->project->addConnection({{"name", "Bare"}, {"database", "Bare"}});
    auto bare = model.component({{"connection", "Bare"}, {"dataSource", "t"}});
    bare->add("Fields", {{"tableName", "t"}, {"fieldName", "t.a b"}});
    Bstr untouched("kept");
    // The call fails and leaves the out text untouched.
    EXPECT_EQ(creator->SQLSelectQuery(bare.get(), 1, &untouched), E_INVALIDARG);
    EXPECT_EQ(untouched.toUtf8(), "kept");
    ComPtr<IErrorInfo> info;
    // The failing call leaves error info for the thread, and its description names the field.
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    Bstr description;
    info->GetDescription(&description);
    EXPECT_NE(description.toUtf8().find("a b"), std::string::npos);

    // A Procedure source gives no model: the call fails and the out pointer stays null.
    auto procedure = model.component({{"connection", "Main"}, {"sourceType", "Procedure"}});
    ComPtr<ISQLModel> none;
    EXPECT_EQ(creator->GetSQL(procedure.get(), none.put()), E_INVALIDARG);
    EXPECT_FALSE(none);

    ComPtr<ISQLModel> fresh;
    // A model created on its own has empty SQL and no joins.
    ASSERT_EQ(createSQLModel(uuidof<ISQLModel>(), fresh.putVoid()), S_OK);
    fresh->SQL(&text);
    EXPECT_EQ(text.toUtf8(), "");
    fresh->hasJoins(&joins);
    EXPECT_EQ(joins, 0);

    ComPtr<ISQLParser> parser;
    ASSERT_EQ(createSQLParserObject(parser.put()), S_OK);
    // The parser created on its own takes SQL text.
    EXPECT_EQ(parser->SetSQL(Bstr("select * from t")), S_OK);
}

}  // namespace

namespace {

TEST(SqlCreator, ConnectionsHandOutTheirGenerators)
{
    // A new connection hands out a non-null creator and parser.
    auto connection = CConnection::create();
    ComPtr<ISQLCreator> creator;
    ComPtr<ISQLParser> parser;
    EXPECT_EQ(connection->get_SQLCreator(creator.put()), S_OK);
    EXPECT_EQ(connection->get_SQLParser(parser.put()), S_OK);
    EXPECT_TRUE(creator);
    EXPECT_TRUE(parser);
}

}  // namespace

}  // namespace zv::database::test
