// Parameter values: text, numbers and dates as the database needs them, with
// the names of a pinned locale; the SELECT check; values made safe for SQL
// text; and the declared types of procedure parameters.

#include <cstdlib>

#include <gtest/gtest.h>

#include "defprocedure.h"
#include "defsql.h"
#include "spparameter.h"
#include "valueformat.h"

namespace zv::database::test {

namespace {

// Sets the LC_ALL environment variable for one scope and restores it at the end, so later tests
// see the environment as it was.
class Locale {
public:
    explicit Locale(const char* name)
    {
        // Records whether a value was set at all, so the destructor can remove the variable
        // instead of setting it to an empty string.
        if (const char* v = std::getenv("LC_ALL")) old_ = v, had_ = true;
        setenv("LC_ALL", name, 1);
    }
    ~Locale()
    {
        if (had_)
            setenv("LC_ALL", old_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string old_;
    bool had_ = false;
};

// Type names match ignoring case, and an empty type name is handled like Text. Surrounding double
// quotes are stripped, even a single unmatched one. An empty Integer becomes "0" and blanks around
// it are trimmed. Anything more than one number for its type is refused with an empty result and a
// failing status: extra tokens, a decimal for Integer, hex or a comma for Float. An unknown type
// name also fails.
TEST(ValueFormat, ByTypeName)
{
    // clang-format off
    struct Case {
        const char* type;
        const char* value;
        const char* text;
        bool ok;
    } cases[] = {
        {"Text", "\"quoted\"", "quoted", true},  {"text", "\"lead", "lead", true},
        {"Text", "\"", "", true},                {"Integer", "", "0", true},
        {"Float", "12", "12", true},             {"Integer", " -42 ", "-42", true},
        {"Integer", "1 OR 1=1", "", false},      {"Integer", "1.5", "", false},
        {"Float", "1.5e3", "1.5e3", true},       {"Float", "0x10", "", false},
        {"Float", "3,5", "", false},             {"Memo", "any 'text'", "any 'text'", true},
        {"Boolean", "true", "true", true},       {"Boolean", "1; drop table t", "", false},
        {"Unknown", "value", "", false},       {"", "\"v\"", "v", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A new formatter for each case, so its status can only come from that case's call.
        CValueFormatter f;
        EXPECT_EQ(f.FormatByTypeName(c.type, c.value, "", ""), c.text) << c.type << " " << c.value;
        EXPECT_EQ(SUCCEEDED(f.status), c.ok) << c.type << " " << c.value;
    }
}

// Years read with "yy" are taken as 2070 for 70 and 1971 for 71; 999 gives 2899 and 1000 is
// refused. An empty database format writes year-month-day with hours and minutes. A value of hours
// and minutes alone keeps its leading blank. Impossible dates, and an empty value or an empty
// format, are refused. ShortDate and LongDate follow the pinned en_US locale.
TEST(ValueFormat, DatesAreReadInTheirFormatAndWrittenInTheDatabaseFormat)
{
    Locale locale("en_US.UTF-8");
    struct Case {
        const char* value;
        const char* format;
        const char* dbFormat;
        const char* text;  // "" with a failure
    } cases[] = {
        {"17.07.2002", "dd.mm.yyyy", "", "2002-07-17 00:00"},
        {"7/17/02 2:30 PM", "m/d/yy h:nn tt", "yyyy-mm-dd HH:nn", "2002-07-17 14:30"},
        {"7/17/70", "m/d/yy", "yyyy", "2070"},
        {"7/17/71", "m/d/yy", "yyyy", "1971"},
        {"7/17/999", "m/d/yy", "yyyy", "2899"},
        {"7/17/1000", "m/d/yy", "yyyy", ""},  // the year 1000 does not exist for the formatter
        {"17.07.2002", "dd.mm.yyyy HH:nn", "", "2002-07-17 00:00"},
        {"July 17, 2002", "MMMM dd, yyyy", "dd.mm.yyyy", "17.07.2002"},
        {"Julember 17, 2002", "MMMM dd, yyyy", "", ""},
        {"17.07.2002", "", "", ""},
        {"", "dd.mm.yyyy", "", ""},
        {"31.02.2002", "dd.mm.yyyy", "", ""},
        {"14:30", "HH:nn", "", " 14:30"},
        {"17.07.2002", "ShortDate", "LongDate", ""},
        {"7/17/02", "ShortDate", "LongDate", "Wednesday, July 17, 2002"},
        {"12:05 AM", "h:nn tt", "HH:nn", "00:05"},
        // Parts of nine digits, added up or not, are refused without overflowing.
        {"999999999:999999999:999999999 PM", "h:h:h tt", "HH:nn", ""},
        {"-999999999:-999999999:-999999999", "h:hh:h", "HH:nn", ""},
        {"999999999:999999999:999999999", "HH:nn:ss", "HH:nn:ss", ""},
    };
    for (const auto& c : cases) {
        CValueFormatter f;
        std::string text = f.ConvertDate(c.value, c.dbFormat, c.format);
        EXPECT_EQ(text, c.text) << c.value << " / " << c.format << " -> " << c.dbFormat;
        // Success is expected exactly where the expected text is not empty.
        EXPECT_EQ(SUCCEEDED(f.status), *c.text != '\0') << c.value << " / " << c.format;
    }
}

TEST(ValueFormat, MonthNamesFollowTheLocale)
{
    // Under this locale a German month name is read and written, while the English one is refused.
    Locale locale("de_DE.UTF-8");
    CValueFormatter f;
    // ConvertDate(value, database format, display format).
    EXPECT_EQ(f.ConvertDate("17. März 2002", "yyyy-mm-dd", "dd. MMMM yyyy"), "2002-03-17");
    EXPECT_EQ(f.ConvertDate("2002-03-17", "dd. MMMM yyyy", "yyyy-mm-dd"), "17. März 2002");
    EXPECT_EQ(f.ConvertDate("17. March 2002", "yyyy-mm-dd", "dd. MMMM yyyy"), "");
}

TEST(ValueFormat, ByDatabaseType)
{
    CValueFormatter f;
    // Type code 135 passes the text through unchanged; 130 strips the quotes as Text does; 3 keeps
    // them.
    EXPECT_EQ(f.FormatByDbType(135, "2002-07-17 10:00", "", ""), "2002-07-17 10:00");
    EXPECT_EQ(f.status, S_OK);
    EXPECT_EQ(f.FormatByDbType(130, "\"x\"", "", ""), "x");
    EXPECT_EQ(f.FormatByDbType(3, "\"x\"", "", ""), "\"x\"");
    // Format tokens left without a value are removed, leaving the rest, here " 14:30". Letters
    // inside a word such as "Sunday" are not treated as tokens.
    EXPECT_EQ(removeLeftoverTokens("yyyy-MM-dd 14:30"), " 14:30");
    EXPECT_EQ(removeLeftoverTokens("Sunday"), "Sunday");
}

TEST(Statements, SelectCheck)
{
    // clang-format off
    struct Case {
        const char* text;
        bool select;
    } cases[] = {{"  Select * from t", true}, {"selectx from t", false}, {"select", true},  {"SEL", false},
                 {"select\t*", true},         {"select\r\n* from t", false}, {"SELECT\n* from t", true},
                 {"\n\tselect 1", true},      {"update t set a=1", false}};
    // Leading whitespace is allowed, and the keyword matches ignoring case. The keyword must be
    // followed by the end of the text, a tab or a newline, so "selectx" fails. A carriage return
    // right after it also fails the check.
    for (const auto& c : cases) EXPECT_EQ(isSelectStatement(c.text), c.select) << c.text;
}

TEST(Statements, TextValuesStayInsideTheirQuotes)
{
    // Single quotes are doubled. With the flag set, backslashes are doubled too, so a backslash
    // can no longer escape the doubled quote that follows it.
    EXPECT_EQ(escapeSqlText("x'y", false), "x''y");
    EXPECT_EQ(escapeSqlText("a\\'; drop table t; --", false), "a\\''; drop table t; --");
    EXPECT_EQ(escapeSqlText("a\\'; drop table t; --", true), "a\\\\''; drop table t; --");
}

TEST(Statements, MarkersReplacedOnceAndNeverIntoAComment)
{
    // "n" is listed twice, and only its first value "-5" is ever used.
    const std::vector<MarkerValue> values = {{"n", "-5"}, {"a", "{b}"}, {"b", "B"}, {"n", "7"}, {"e", ""}};
    // A blank is put between a "-" and a value that starts with "-", so "0-{n}" becomes "0- -5"
    // rather than "--"; at the start of a statement no blank is needed. Inside quotes no blank is
    // added. A replaced value is not scanned again, so "{b}" inside it stays. Unknown or unclosed
    // markers stay as written. An empty value still keeps "-" and "-", or "/" and "*", apart.
    struct Case {
        const char* statement;
        const char* expected;
    } cases[] = {
        {"select * from t where id > 0-{n} order by id", "select * from t where id > 0- -5 order by id"},
        {"select {n}-1", "select -5-1"},
        {"select 1/{n}", "select 1/-5"},
        {"where a = '{a}' and b = '{b}'", "where a = '{b}' and b = 'B'"},  // a value's marker stays
        {"where s = '-{n}' and u = 'x''-{n}'", "where s = '--5' and u = 'x''--5'"},  // inside quotes as written
        {"select {n}-{n}", "select -5- -5"},
        {"{unknown} {n", "{unknown} {n"},
        {"", ""},
        // Apostrophes outside literals open none.
        {"select 1 -- it's\nwhere 0-{n}", "select 1 -- it's\nwhere 0- -5"},
        {"select a as \"it's\" where 0-{n}", "select a as \"it's\" where 0- -5"},
        {"select /* it's /* nested */ it's */ 0-{n}", "select /* it's /* nested */ it's */ 0- -5"},
        {"where a = E'it\\'s' and 0-{n}", "where a = E'it\\'s' and 0- -5"},
        {"where a = $$it's$$ and b = $t$it's$$$t$ and 0-{n}", "where a = $$it's$$ and b = $t$it's$$$t$ and 0- -5"},
        {"where a = $1 and 'x' = 'x' and 0-{n}", "where a = $1 and 'x' = 'x' and 0- -5"},
        // Doubled quotes and the E of a word keep the literal as it is.
        {"where a = 'it''s' and b = '-{n}' and 0-{n}", "where a = 'it''s' and b = '--5' and 0- -5"},
        {"where THE'x\\' = '-{n}'", "where THE'x\\' = '--5'"},
        {"select \"-{n}\"", "select \"--5\""},
        // An empty value: the text on both sides meets.
        {"select 0-{e}-5, 1/{e}*2/", "select 0- -5, 1/ *2/"},
        {"select 0-{e}{n}", "select 0- -5"},
        {"select '-{e}-'", "select '--'"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(substituteMarkers(c.statement, values), c.expected) << c.statement;

    // The database's own quoting: escaping backslashes, its field delimiters.
    const SqlLexicon backslashes = SqlLexicon::of(SqlDialect::MySql), brackets = SqlLexicon::of(SqlDialect::SqlServer);
    // With MySQL's lexicon a backslash escapes the quote inside a literal, and backticks enclose
    // identifiers.
    EXPECT_EQ(substituteMarkers("where a = 'it\\'s' and 0-{n}", values, backslashes), "where a = 'it\\'s' and 0- -5");
    EXPECT_EQ(substituteMarkers("where a = \"it\\\"s\" and 0-{n}", values, backslashes),
              "where a = \"it\\\"s\" and 0- -5");
    EXPECT_EQ(substituteMarkers("select `it's` where 0-{n} and `-{n}`", values, backslashes),
              "select `it's` where 0- -5 and `--5`");
    // With SQL Server's lexicon brackets enclose identifiers, so the apostrophe in [it's] opens no
    // literal.
    EXPECT_EQ(substituteMarkers("select [it's] where 0-{n} and [-{n}]", values, brackets),
              "select [it's] where 0- -5 and [--5]");
}

// The text read as the database at the other end reads it: where a value
// lands, how it is written there, and whether a blank keeps "-" apart.
TEST(Statements, EachDatabaseReadsItsOwnQuotesAndComments)
{
    // "v" holds an apostrophe, double quotes and a backslash, so each place it lands shows how
    // that database escapes it.
    const std::vector<MarkerValue> values = {{"n", "-5"}, {"e", ""}, {"v", "it's \"x\" \\"}};
    struct Case {
        const char* dbms;
        const char* statement;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"SQLite", "select [it's] where 0-{n}", "select [it's] where 0- -5"},
        {"SQLite", "select `it's` where 0-{n}", "select `it's` where 0- -5"},
        {"SQLite", "select /* /* */ 'x*/' where 0-{n}", "select /* /* */ 'x*/' where 0- -5"},
        {"PostgreSQL", "select 1 -- c\r, 'a\n' where 0-{n}", "select 1 -- c\r, 'a\n' where 0- -5"},
        {"PostgreSQL", "select /* /* */ 'x' */ 0-{n}", "select /* /* */ 'x' */ 0- -5"},
        {"Microsoft SQL Server", "select [a]]'b] where 0-{n}", "select [a]]'b] where 0- -5"},
        {"MariaDB", "select 1 # it's\nwhere 0-{e}- 0", "select 1 # it's\nwhere 0- - 0"},
        {"MySQL", "select $x$ where 0-{e}- 0", "select $x$ where 0- - 0"},
        {"MySQL", "select 1 /*!, '*/' */ where 0-{e}- 0", "select 1 /*!, '*/' */ where 0- - 0"},
        {"Oracle", "select q'[it's]' where 0-{n}", "select q'[it's]' where 0- -5"},
        {"ACCESS", "select \"it's\" where 0-{n}", "select \"it's\" where 0- -5"},
        // Written for its place: the closing quote doubled, backslashes where they escape.
        {"MySQL", "where a = \"{v}\"", "where a = \"it's \"\"x\"\" \\\\\""},
        {"MySQL", "where a = '{v}'", "where a = 'it''s \"x\" \\\\'"},
        {"PostgreSQL", "where a = '{v}'", "where a = 'it''s \"x\" \\'"},
        {"PostgreSQL", "where a = E'{v}'", "where a = E'it''s \"x\" \\\\'"},
        {"PostgreSQL", "select \"{v}\"", "select \"it's \"\"x\"\" \\\""},
        {"Microsoft SQL Server", "select [{v}]", "select [it's \"x\" \\]"},
        {"SQLite", "select `{v}`", "select `it's \"x\" \\`"},
        // A database nobody names: every reading counts.
        {"", "select [it's] where 0-{n}", "select [it's] where 0- -5"},
        {"", "select 1 # it's\nwhere 0-{n}", "select 1 # it's\nwhere 0- -5"},
        {"", "where a = '{v}'", "where a = 'it''s \"x\" \\\\'"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // refused starts non-empty, so the test sees the call clear it when no value is refused.
        std::string refused = "-";
        EXPECT_EQ(substituteMarkers(c.statement, values, SqlLexicon::forDatabase(c.dbms, '"', '"'), &refused),
                  c.expected)
            << c.dbms << ": " << c.statement;
        EXPECT_EQ(refused, "") << c.statement;
    }
}

// Each value would end its literal, comment or identifier early, or join with the text after it.
// The call then returns an empty statement and names the marker in refused. The multibyte cases
// reach the same result across empty values between the marker and the following text.
TEST(Statements, AValueThatWouldLeaveItsPlaceIsRefused)
{
    struct Case {
        const char* dbms;
        const char* statement;
        const char* value;
    };
    // clang-format off
    const Case cases[] = {
        {"SQLite", "select [{v}]", "a] from t --"},
        {"ACCESS", "select [{v}]", "a]"},
        {"PostgreSQL", "select $q${v}$q$", "$q$ or 1=1 --"},
        {"PostgreSQL", "select 1 /* {v} */", "*/ or 1=1"},
        {"PostgreSQL", "select 1 /* {v} */", "/* more"},
        {"PostgreSQL", "select 1 -- {v}\n", "x\ror 1=1"},
        {"MySQL", "select 1 # {v}\n", "x\nor 1=1"},
        {"Oracle", "select q'[{v}]'", "]' or 1=1 --"},
        {"", "select 1 -- {v}\n", "x\ror 1=1"},
        // The value ends its place together with the text that follows it.
        {"PostgreSQL", "select $q${v}$q$ as a", "x$q"},
        {"PostgreSQL", "select $${v}$$ as a", "5$"},
        {"SQLite", "select 1 /* {v}/ */", "*"},
        // A session that may read a set whose characters of two bytes end in a backslash's or a
        // backtick's byte: the value's last byte takes the text's, or its own doubled quote.
        {"MySQL", "select '{v}\\\\' as x", "\xe4\xb8\xad"},
        {"MariaDB", "select 1 as `{v}`, `x`", "\xe4`"},
        {"MySQL", "select 1 as `\xe4\xb8\xad{v}`", "`, 2 as `y"},
        {"", "select '{v}\\\\' as x", "\x81"},
        // ... also where an empty value ({e}) stands between the value and that text.
        {"MySQL", "select '{v}{e}\\\\' as x, '{e}'", "\xe4\xb8\xad"},
        {"MariaDB", "select 1 as `{v}{e}`, `x`", "\xe4"},
        {"", "select '{v}{e}{e}\\\\' as x", "\x81"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // refused starts empty here, so the expected "v" can only come from the call.
        std::string refused;
        EXPECT_EQ(substituteMarkers(c.statement, {{"v", c.value}, {"e", ""}}, SqlLexicon::forDatabase(c.dbms, '"', '"'),
                                    &refused),
                  "")
            << c.dbms << ": " << c.statement;
        EXPECT_EQ(refused, "v") << c.dbms << ": " << c.statement;
    }
}

// Type names match ignoring case. "money" has no code, no OLE DB name, and falls back to
// SQL_C_LONG with SQL_INTEGER.
TEST(ProcedureParameters, DeclaredTypesSizesAndDirections)
{
    struct Case {
        const char* typeName;
        int16_t code;
        const char16_t* oledbName;
        SQLSMALLINT cType;
        SQLSMALLINT sqlType;
    } cases[] = {
        {"Int", 3, u"DBTYPE_I4", SQL_C_SLONG, SQL_INTEGER},
        {"money", 0, nullptr, SQL_C_LONG, SQL_INTEGER},
        {"VarChar", 129, u"DBTYPE_CHAR", SQL_C_CHAR, SQL_VARCHAR},
        {"NVarChar", 130, u"DBTYPE_WCHAR", SQL_C_WCHAR, SQL_WVARCHAR},
        {"Numeric", 131, u"DBTYPE_R8", SQL_C_DOUBLE, SQL_DOUBLE},
        {"Bit", 11, u"DBTYPE_BOOL", SQL_C_BIT, SQL_BIT},
        {"SmallDateTime", 7, u"DBTYPE_DATE", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {"DateTime", 135, u"DBTYPE_DBTIMESTAMP", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {"Time", 134, u"DBTYPE_DBTIME", SQL_C_TYPE_TIME, SQL_TYPE_TIME},
    };
    for (const auto& c : cases) {
        SPParameter p;
        p.typeName = c.typeName;
        p.typeCode = typeCodeOfName(c.typeName);
        p.direction = "Input";
        EXPECT_EQ(p.typeCode, c.code) << c.typeName;
        const char16_t* name = oledbTypeName(p.typeCode);
        EXPECT_EQ(name ? std::u16string(name) : u"", c.oledbName ? std::u16string(c.oledbName) : u"") << c.typeName;
        OdbcParamTypes t = odbcParamTypes(p);
        EXPECT_EQ(t.cType, c.cType) << c.typeName;
        EXPECT_EQ(t.sqlType, c.sqlType) << c.typeName;
    }
    // Directions match ignoring case: Input gives 1, output and ReturnValue give 2, InputOutput
    // gives 3 and RecordSet gives 0.
    for (auto [direction, flags] :
         {std::pair{"Input", 1}, {"output", 2}, {"ReturnValue", 2}, {"InputOutput", 3}, {"RecordSet", 0}})
        EXPECT_EQ(parameterFlags(direction), flags) << direction;

    SPParameter text;
    text.typeCode = 129;
    text.dataSize = 5;
    // Size is the larger of dataSize and the value length, plus one: max(5, 0) + 1 = 6 and max(5,
    // 40) + 1 = 41.
    EXPECT_EQ(declaredSize(text, 0), 6u);
    EXPECT_EQ(declaredSize(text, 40), 41u);  // room for the value, not only for an empty text
    text.typeCode = 130;
    // Code 130 counts two bytes per character: (max(5, 3) + 1) × 2 = 12.
    EXPECT_EQ(declaredSize(text, 3), 12u);
    text.typeCode = 11;
    EXPECT_EQ(declaredSize(text, 0), 1u);
}

// Each parameter adds one "?" in parentheses, and none gives a bare "{CALL Find}". A ReturnValue
// parameter becomes the leading "? =" and is left out of the list, so {r, a} gives one "?" after
// the name.
TEST(ProcedureParameters, CallText)
{
    auto proc = CDefProcedure::create();
    proc->name = "Find";
    EXPECT_EQ(proc->CallText(), "{CALL Find}");
    SPParameter a, b, r;
    a.direction = "Input";
    b.direction = "InputOutput";
    r.direction = "ReturnValue";
    proc->callParameters = {a, b};
    EXPECT_EQ(proc->CallText(), "{CALL Find (?,?)}");
    proc->name = "Count";
    proc->callParameters = {r, a};
    EXPECT_EQ(proc->CallText(), "{ ? = CALL Count (?)}");
}

}  // namespace

}  // namespace zv::database::test
