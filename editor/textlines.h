#pragma once
// The editor's text seen as lines, and the kit's find over it: line-based,
// forward or backward, with the kit's fixed word delimiters for whole words.
// Columns and indexes count UTF-16 units; line texts carry no line ends.

#include <QString>
#include <QStringList>

#include <chrono>
#include <utility>
#include <vector>

namespace zv::editor {

class TextLines {
public:
    virtual ~TextLines() = default;
    virtual int lineCount() const = 0;  // at least 1
    virtual QString line(int n) const = 0;
    // Whether line n holds the ASCII character c (a view answers without copying the line).
    virtual bool lineHas(int n, char c) const { return line(n).contains(QLatin1Char(c)); }
};

// Lines of a string split at CR LF, LF or CR.
class StringLines : public TextLines {
public:
    explicit StringLines(const QString& text);
    int lineCount() const override { return int(lines_.size()); }
    QString line(int n) const override { return n >= 0 && n < lineCount() ? lines_[n] : QString(); }

private:
    QStringList lines_;
};

struct FindOptions {
    bool forward = true;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    // A regular expression's groups are read into each Match (a replacement names
    // them): a search that reads none finds its matches quicker.
    bool groups = false;
};

// Why a search of a regular expression gave up.
enum class GiveUp {
    None,
    Time,      // the pattern takes too long on the text (the search's time ran out)
    Memory,    // the matcher needed more memory than it may have
    TooLarge,  // no form of the pattern that keeps the search's time fits the matcher
    Invalid,   // the regular expression does not compile (regexError says why)
    Error,     // the matcher stopped with an error of its own (a recursion that loops)
};

struct Match {
    int line = -1;
    int column = -1;
    int length = 0;
    // A regular expression's groups on the match's line: start and length, -1 when a group took no part.
    std::vector<std::pair<int, int>> groups;
    // Why the search gave up (no match then); None: it did not.
    GiveUp gaveUp = GiveUp::None;
    explicit operator bool() const { return line >= 0; }
};

// What one search of a regular expression may cost: time for the whole search,
// also inside one line.
inline constexpr int kSearchBudgetMs = 2000;

// The time a search may take, started when it is made; a Replace All or Mark All
// gives all its searches one.
class SearchBudget {
public:
    SearchBudget();
    std::chrono::steady_clock::time_point deadline;
};

// The replacement of a regular expression's match: "\0".."\9" stand for the
// match's groups (line is the line the groups count in; "\0" the match itself,
// read without them); every other character as it stands.
QString expandReplacement(const QString& replacement, const QString& line, const Match& match);

// Whether replacement names a group of the match ("\1".."\9"), which its search must then read.
bool replacementNamesGroups(const QString& replacement);

// Why the regular expression what does not compile, in the matcher's own words
// (with where); empty when it compiles.
QString regexError(const QString& what, bool matchCase);

// The characters that end a word for the kit's whole-word find.
bool isWordDelimiter(QChar c);

// Forward: the first match starting at or after (line, column) that ends by
// (endLine, endColumn); endColumn -1 is the end of endLine. Backward: the last
// match starting before (line, column) and at or after (endLine, endColumn).
// An empty text never matches; a bad regular expression gives up (Invalid); a
// regular expression's empty match (of "x*", "$") is a match of length 0. A
// regular expression is searched for once per line from the start column (not
// tried at every column), within the budget (a new one when none is given).
Match findText(const TextLines& text, const QString& what, int line, int column, int endLine, int endColumn,
               const FindOptions& options, const SearchBudget* budget = nullptr);

// Every match from the start of the text to its end, each found in the text as
// it is (later ones never in what an earlier one would become), each after the
// end of the one before (one character further after an empty one), within one
// budget. Why the search gave up; None when it went to the end.
GiveUp findAll(const TextLines& text, const QString& what, const FindOptions& options, std::vector<Match>* matches);

}  // namespace zv::editor
