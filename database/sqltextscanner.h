#pragma once
// Where a character of SQL text falls, fed one character at a time: in code,
// in a string literal, in a delimited identifier or in a comment. Statement
// expansion asks it before a value joins the text beside it, because a blank
// that keeps "-" and "-5" apart in code would change a literal or a name, and
// it asks it where a value goes, so that the value is written for that place
// and never leaves it.
//
// Databases read the same text differently ("#" opens a comment in one and is
// code in another, "[" a name in one and code in another; one nests block
// comments and another does not). A lexicon holds one reading per database the
// text may be meant for: the database's own when the connection names it, all
// of them when it does not. The scanner follows every reading at once and
// calls a place quoted only when every reading agrees.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::database {

// The quoting rules of one kind of database.
enum class SqlDialect { Standard, PostgreSql, MySql, Sqlite, SqlServer, Oracle, Access };

// Character sets a server may read text in whose characters of two bytes can end in an ASCII
// byte ("\\", "`"): a byte that begins one takes the byte after it, whatever that is.
enum class SqlMultiByte { None, Gbk, Big5, ShiftJis };

// A pair of quotes that encloses a literal or a delimited name.
struct SqlQuote {
    char open = '\'', close = '\'';
    bool literal = true;       // a string literal, else a delimited name
    bool doubles = true;       // the close written twice stands for itself
    bool backslashes = false;  // "\" escapes the next character
};

// One reading of SQL text.
struct SqlRules {
    std::vector<SqlQuote> quotes;
    bool escapeStrings = false;       // E'...' reads backslashes as escapes
    bool dollarQuotes = false;        // $tag$...$tag$
    bool alternativeQuotes = false;   // q'[...]' and its kin
    bool dashComments = true;         // "--" to the end of the line
    bool dashNeedsBlank = false;      // ... only when a blank or a control character follows
    bool hashComments = false;        // "#" to the end of the line
    bool blockComments = true;        // /* ... */
    bool nestedComments = false;      // /* /* */ */ is one comment
    bool executableComments = false;  // /*! ... */ holds code
    bool carriageReturnEnds = false;  // a bare CR ends a line comment as a LF does
    // In code and quoted text a character of two bytes is read whole (GBK stands for gb18030 too:
    // its four-byte characters hold no byte that ends a quote or escapes).
    SqlMultiByte multiByte = SqlMultiByte::None;

    static SqlRules of(SqlDialect dialect);
};

// Settings of a session that change how its server reads literals. They may differ from one
// session to the next (the server's defaults, the account's, statements a data source runs on
// connect), so they are read from each session; unset where they were not read, which leaves
// the database's default reading.
struct SqlSessionSettings {
    std::optional<bool> backslashEscapes;  // "\" escapes in '...' (in MySQL's "..." literals too)
    std::optional<bool> ansiQuotes;        // MySQL: "..." delimits a name, not a literal
    // MySQL: the client's character set has characters whose last byte is a backslash's (or a
    // backtick's); unknown, the text is read in each such set as well as in the one written.
    std::optional<bool> backslashTrails;
    // The session reads its text in a character set other than the UTF-8 the program writes
    // (PostgreSQL: a client encoding other than UTF8 or SQL_ASCII; MySQL: one other than utf8mb4 or utf8),
    // so that a character other than ASCII would be read as another.
    std::optional<bool> otherCharacters;

    // The query whose one text answer says the settings of a session of that database; "" when
    // its reading has none.
    static std::string query(std::string_view dbmsName);
    // The settings that answer says.
    static SqlSessionSettings fromAnswer(std::string_view dbmsName, std::string_view answer);

    bool operator==(const SqlSessionSettings&) const = default;
};

struct SqlLexicon {
    std::vector<SqlRules> readings{SqlRules::of(SqlDialect::Standard)};

    static SqlLexicon of(SqlDialect dialect) { return {{SqlRules::of(dialect)}}; }
    // The reading of a database the driver names under the session's settings, else every
    // reading there is, the standard one with the type's own delimiters among them.
    static SqlLexicon forDatabase(std::string_view dbmsName, char identifierOpen, char identifierClose,
                                  const SqlSessionSettings& session = {});
};

class CSqlTextScanner {
public:
    explicit CSqlTextScanner(const SqlLexicon& lexicon = {});

    void put(char c);
    void put(std::string_view text)
    {
        for (char c : text) put(c);
    }
    // Inside a literal or a delimited identifier under every reading, where every character counts.
    bool inQuotedText() const;
    // A value written here, made to stay where it is under every reading that
    // quotes this place: the closing quotes doubled, backslashes too where they
    // escape; where some reading has it in code, quotes (and, where they escape,
    // backslashes) doubled as in code.
    std::string escapeHere(std::string_view value) const;
    // Reads text written at one place: false when, under a reading that has a
    // quoted text or a comment here, the text leaves it (a doubled quote stays).
    bool putStaying(std::string_view text);
    // Per reading, whether this place is quoted text or a comment (not code).
    std::vector<bool> heldPlaces() const;
    // Whether the readings marked in held are at the same place as in other:
    // a scanner that read the same text without a value tells whether the
    // text after the value is read as it would be without it ("x$q" ends a
    // $q$ literal at the "$" that follows, a closing "*" a comment at a "/").
    bool samePlaces(const CSqlTextScanner& other, const std::vector<bool>& held) const;

private:
    enum class State {
        Code,
        Quoted,        // a literal or a delimited name
        ClosePending,  // after its close, which stands for itself when doubled
        DollarTag,     // after "$": maybe the tag of a dollar literal
        Dollar,        // in a dollar literal
        Alternative,   // in q'x...x'
        Dash,          // after "--" where a blank must follow
        LineComment,
        BlockComment,
        BlockOpening,   // after "/*" where "!" makes it code
        BlockOpeningM,  // after "/*M"
    };
    struct Reading {
        SqlRules rules;
        State state = State::Code;
        char previous = 0;  // the character before, in code and block comments
        char beforePrevious = 0;
        int quote = -1;        // of a Quoted text, in rules.quotes
        bool escapes = false;  // backslashes escape inside it
        bool escaped = false;  // the character before was an escaping backslash
        bool lead = false;     // the byte before began a character of two bytes
        char close = 0;        // of an alternative literal
        int depth = 0;         // of block comments
        std::string tag;       // of a dollar literal, with its dollars once complete
        std::string tail;      // the last characters of a dollar literal
        bool samePlace(const Reading& before) const;
    };
    static void put(Reading& r, char c);
    static void putCode(Reading& r, char c);
    static bool quoted(const Reading& r);
    static bool inCode(const Reading& r);

    std::vector<Reading> readings_;
};

}  // namespace zv::database
