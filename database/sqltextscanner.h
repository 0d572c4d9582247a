#pragma once
// Where a character of SQL text falls, fed one character at a time: in code,
// in a string literal, in a delimited identifier or in a comment. Statement
// expansion asks it before a value joins the text beside it, because a blank
// that keeps "-" and "-5" apart in code would change a literal or a name.
//
// Literals: '...' (a doubled quote closes and opens again), E'...' with
// backslash escapes, $tag$...$tag$; identifiers: "..." and the type's own
// delimiters; comments: "--" to the end of the line and /* */. Where the
// databases differ, the scanner takes the reading under which a comment lasts
// longer (block comments nest; a line comment ends only at a line feed): that
// can only make it see code where there is none, never the reverse.

#include <string>
#include <string_view>

namespace zv::database {

struct SqlLexicon {
    bool backslashEscapes = false;  // "\" escapes the next character in every quoted text
    char identifierOpen = '"';      // the type's field delimiters, besides the double quote
    char identifierClose = '"';
};

class CSqlTextScanner {
public:
    explicit CSqlTextScanner(SqlLexicon lexicon = {}) : lexicon_(lexicon) {}

    void put(char c);
    void put(std::string_view text)
    {
        for (char c : text) put(c);
    }
    // Inside a literal or a delimited identifier, where every character counts.
    bool inQuotedText() const
    {
        return state_ == State::Literal || state_ == State::Identifier || state_ == State::Dollar;
    }

private:
    enum class State { Code, Literal, Identifier, DollarTag, Dollar, LineComment, BlockComment };
    void putCode(char c);

    SqlLexicon lexicon_;
    State state_ = State::Code;
    char previous_ = 0;  // the character before, in code and block comments
    char beforePrevious_ = 0;
    char close_ = 0;        // what ends the literal or identifier
    bool escapes_ = false;  // backslashes escape inside it
    bool escaped_ = false;  // the character before was an escaping backslash
    int depth_ = 0;         // of block comments
    std::string tag_;       // of a $tag$ literal, with its dollars once complete
    std::string tail_;      // the last characters of a $tag$ literal
};

}  // namespace zv::database
