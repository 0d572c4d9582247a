/*
 * Follows SQL text byte by byte to know, at each point, whether it is code, quoted text or a
 * comment, so that a value can be written there. Because a database's exact rules are often not
 * known, the scanner runs several readings at once, one per SqlRules in the lexicon; each reading
 * is a small state machine, and put feeds the same bytes to all of them. SqlRules::of gives each
 * dialect's quoting and comment rules. SqlSessionSettings asks a PostgreSQL or MySQL server how it
 * reads backslashes and which character set its client uses, and SqlLexicon::forDatabase turns the
 * two into readings. escapeHere doubles the characters that would end a value in any reading,
 * while putStaying, heldPlaces and samePlaces tell whether text fed through leaves each non-code
 * reading where it was.
 */
#include "sqltextscanner.h"

#include <algorithm>

namespace zv::database {

namespace {

bool isWordChar(char c)
{
    // Word characters are ASCII letters, digits, '_', '$' and every byte from 0x80 up, so each
    // byte of a UTF-8 character counts as part of a word.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

bool isBlankOrControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Covers every byte up to the space, plus DEL. It is used after MySQL's "--" to see whether a
    // comment begins.
    return u <= ' ' || u == 0x7f;
}

std::string lowered(std::string_view s)
{
    // Only ASCII capitals are lowered and other bytes are kept, which is enough for matching the
    // ASCII names below.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The close of q'x...x': the other half of a bracket, else the character itself.
char alternativeClose(char open)
{
    switch (open) {
    case '[': return ']';
    case '{': return '}';
    case '(': return ')';
    case '<': return '>';
    default: return open;
    }
}

// The dialect a DBMS name reported by a driver stands for; false when it is not known.
bool dialectOfDbms(std::string_view dbmsName, SqlDialect* dialect)
{
    // A name matches when it contains one of the parts, checked in the table's order: "Microsoft
    // SQL Server" gives SqlServer and "MariaDB" gives MySql.
    const std::string n = lowered(dbmsName);
    struct Known {
        const char* part;
        SqlDialect dialect;
    };
    // clang-format off
    static const Known known[] = {
        {"postgres", SqlDialect::PostgreSql}, {"mysql", SqlDialect::MySql},   {"mariadb", SqlDialect::MySql},
        {"sqlite", SqlDialect::Sqlite},       {"sql server", SqlDialect::SqlServer},
        {"oracle", SqlDialect::Oracle},       {"access", SqlDialect::Access},
    };
    // clang-format on
    for (const Known& k : known)
        if (n.find(k.part) != std::string::npos) {
            *dialect = k.dialect;
            return true;
        }
    return false;
}

// A byte that begins a character of two bytes in the set, and one that may end it.
bool leadByte(SqlMultiByte set, char c)
{
    const auto u = static_cast<unsigned char>(c);
    switch (set) {
    case SqlMultiByte::None: return false;
    case SqlMultiByte::Gbk: return u >= 0x81 && u <= 0xfe;
    case SqlMultiByte::Big5: return u >= 0xa1 && u <= 0xf9;
    case SqlMultiByte::ShiftJis: return (u >= 0x81 && u <= 0x9f) || (u >= 0xe0 && u <= 0xfc);
    }
    return false;
}

// Each of these ranges includes 0x40 to 0x7e, which holds 0x5c, the backslash. A character ending
// in that byte must not be read as a backslash that escapes what follows.
bool trailByte(SqlMultiByte set, char c)
{
    const auto u = static_cast<unsigned char>(c);
    switch (set) {
    case SqlMultiByte::None: return false;
    case SqlMultiByte::Gbk: return (u >= 0x40 && u <= 0x7e) || (u >= 0x80 && u <= 0xfe);
    case SqlMultiByte::Big5: return (u >= 0x40 && u <= 0x7e) || (u >= 0xa1 && u <= 0xfe);
    case SqlMultiByte::ShiftJis: return (u >= 0x40 && u <= 0x7e) || (u >= 0x80 && u <= 0xfc);
    }
    return false;
}

// The readings of a MySQL session whose client's character set may be one whose characters end
// in a backslash's byte: the one given, and the same in each such set.
void addMultiByteReadings(SqlLexicon& lexicon, SqlRules rules)
{
    // Three readings are added, one per set, each a copy of rules with only multiByte changed.
    for (SqlMultiByte set : {SqlMultiByte::Gbk, SqlMultiByte::Big5, SqlMultiByte::ShiftJis}) {
        lexicon.readings.push_back(rules);
        lexicon.readings.back().multiByte = set;
    }
}

}  // namespace

SqlRules SqlRules::of(SqlDialect dialect)
{
    SqlRules r;
    const SqlQuote plain{'\'', '\'', true, true, false};
    const SqlQuote doubleQuotedName{'"', '"', false, true, false};
    switch (dialect) {
    case SqlDialect::Standard:
        r.quotes = {plain, doubleQuotedName};
        r.escapeStrings = r.dollarQuotes = r.nestedComments = true;
        break;
    case SqlDialect::PostgreSql:
        r.quotes = {plain, doubleQuotedName};
        // PostgreSQL also ends line comments at a bare carriage return.
        r.escapeStrings = r.dollarQuotes = r.nestedComments = r.carriageReturnEnds = true;
        break;
    case SqlDialect::MySql:
        r.quotes = {{'\'', '\'', true, true, true}, {'"', '"', true, true, true}, {'`', '`', false, true, false}};
        r.dashNeedsBlank = r.hashComments = r.executableComments = true;
        break;
    case SqlDialect::Sqlite:
        r.quotes = {plain, doubleQuotedName, {'`', '`', false, true, false}, {'[', ']', false, false, false}};
        break;
    case SqlDialect::SqlServer:
        r.quotes = {plain, doubleQuotedName, {'[', ']', false, true, false}};
        r.nestedComments = true;
        break;
    case SqlDialect::Oracle:
        r.quotes = {plain, doubleQuotedName};
        r.alternativeQuotes = true;
        break;
    case SqlDialect::Access:
        r.quotes = {plain, {'"', '"', true, true, false}, {'[', ']', false, false, false}};
        // Access is read with neither line nor block comments.
        r.dashComments = r.blockComments = false;
        break;
    }
    return r;
}

std::string SqlSessionSettings::query(std::string_view dbmsName)
{
    SqlDialect dialect;
    // Only PostgreSQL and MySQL get a query. Every other DBMS, known or not, gets empty text.
    if (!dialectOfDbms(dbmsName, &dialect)) return "";
    // The reading of backslashes and the client's encoding, a blank between.
    if (dialect == SqlDialect::PostgreSql)
        return "select current_setting('standard_conforming_strings') || ' ' || current_setting('client_encoding')";
    // The modes and the client's character set as four digits: the mode list itself may be
    // longer than a value read as text.
    if (dialect == SqlDialect::MySql)
        return "select concat(find_in_set('NO_BACKSLASH_ESCAPES', @@session.sql_mode) > 0, "
               "find_in_set('ANSI_QUOTES', @@session.sql_mode) > 0, "
               "@@session.character_set_client in ('big5', 'cp932', 'gbk', 'sjis', 'gb18030'), "
               "@@session.character_set_client not in ('utf8', 'utf8mb3', 'utf8mb4'))";
    return "";
}

SqlSessionSettings SqlSessionSettings::fromAnswer(std::string_view dbmsName, std::string_view answer)
{
    SqlSessionSettings settings;
    SqlDialect dialect;
    if (!dialectOfDbms(dbmsName, &dialect)) return settings;
    // The answer is lowered first, so "ON" and "on" read the same.
    const std::string a = lowered(answer);
    if (dialect == SqlDialect::PostgreSql) {
        const size_t blank = a.find(' ');
        const std::string scs = a.substr(0, blank);
        // standard_conforming_strings "off" means backslashes escape in plain literals. Any text
        // other than on or off leaves backslashEscapes unset.
        if (scs == "on" || scs == "off") settings.backslashEscapes = scs == "off";
        if (blank != std::string::npos) {
            const std::string encoding = a.substr(blank + 1);
            // Any other client encoding, such as "gbk", sets otherCharacters; an answer with no
            // blank leaves it as it was.
            settings.otherCharacters = encoding != "utf8" && encoding != "unicode" && encoding != "sql_ascii";
        }
    }
    // The answer must be exactly four digits. With "1100", NO_BACKSLASH_ESCAPES is set
    // (backslashEscapes false) and ANSI_QUOTES is set (ansiQuotes true), while backslashTrails and
    // otherCharacters are both false. Any other answer leaves MySQL's settings unset.
    if (dialect == SqlDialect::MySql && a.size() == 4 && a.find_first_not_of("01") == std::string::npos) {
        settings.backslashEscapes = a[0] == '0';
        settings.ansiQuotes = a[1] == '1';
        settings.backslashTrails = a[2] == '1';
        // latin1 or ascii read UTF-8's bytes as other characters (or "?"), as GBK does.
        settings.otherCharacters = a[2] == '1' || a[3] == '1';
    }
    return settings;
}

SqlLexicon SqlLexicon::forDatabase(std::string_view dbmsName, char identifierOpen, char identifierClose,
                                   const SqlSessionSettings& session)
{
    SqlDialect dialect;
    if (dialectOfDbms(dbmsName, &dialect)) {
        SqlLexicon lexicon = of(dialect);
        // Only the first reading's quotes are adjusted, and only for what the session actually
        // answered.
        for (SqlQuote& q : lexicon.readings.front().quotes) {
            if (dialect == SqlDialect::PostgreSql && q.open == '\'' && session.backslashEscapes)
                q.backslashes = *session.backslashEscapes;
            if (dialect == SqlDialect::MySql && q.literal && session.backslashEscapes)
                q.backslashes = *session.backslashEscapes;
            // With ANSI_QUOTES the double quote quotes names instead, without backslashes.
            if (dialect == SqlDialect::MySql && q.open == '"' && session.ansiQuotes && *session.ansiQuotes)
                q = {'"', '"', false, true, false};
        }
        // A client set that is not known (no answer) counts as one whose characters may end in a
        // backslash byte, so the multi-byte readings are added.
        if (dialect == SqlDialect::MySql && session.backslashTrails.value_or(true))
            addMultiByteReadings(lexicon, lexicon.readings.front());
        // Whether a bare CR ends a line comment there is not known: both readings count.
        if (dialect == SqlDialect::SqlServer) {
            lexicon.readings.push_back(lexicon.readings.back());
            lexicon.readings.back().carriageReturnEnds = true;
        }
        return lexicon;
    }
    SqlLexicon lexicon;
    SqlRules& typed = lexicon.readings.front();
    // For a DBMS that is not known, the driver's identifier quote joins the first reading unless
    // it is '"', '\'' or none. Ten readings then follow: that reading with CR-ended comments, each
    // dialect's rules, and MySQL's three multi-byte readings.
    if (identifierOpen != '"' && identifierOpen != '\'' && identifierOpen != 0)
        typed.quotes.push_back({identifierOpen, identifierClose, false, true, false});
    typed.carriageReturnEnds = false;
    SqlRules withCarriageReturns = typed;
    withCarriageReturns.carriageReturnEnds = true;
    lexicon.readings.push_back(withCarriageReturns);
    for (SqlDialect d : {SqlDialect::PostgreSql, SqlDialect::MySql, SqlDialect::Sqlite, SqlDialect::SqlServer,
                         SqlDialect::Oracle, SqlDialect::Access})
        lexicon.readings.push_back(SqlRules::of(d));
    addMultiByteReadings(lexicon, SqlRules::of(SqlDialect::MySql));
    return lexicon;
}

CSqlTextScanner::CSqlTextScanner(const SqlLexicon& lexicon)
{
    for (const SqlRules& rules : lexicon.readings) {
        readings_.emplace_back();
        readings_.back().rules = rules;
    }
    // An empty lexicon still gives one Standard reading, so every method has at least one reading
    // to look at.
    if (readings_.empty()) {
        readings_.emplace_back();
        readings_.back().rules = SqlRules::of(SqlDialect::Standard);
    }
}

bool CSqlTextScanner::inCode(const Reading& r)
{
    // ClosePending, DollarTag and Dash count as code: in each, the text read so far has not yet
    // opened a quote or a comment.
    return r.state == State::Code || r.state == State::ClosePending || r.state == State::DollarTag ||
           r.state == State::Dash;
}

bool CSqlTextScanner::quoted(const Reading& r)
{
    return r.state == State::Quoted || r.state == State::Dollar || r.state == State::Alternative;
}

// True only when every reading is in quoted text; a single reading in code or in a comment makes
// it false.
bool CSqlTextScanner::inQuotedText() const { return std::all_of(readings_.begin(), readings_.end(), quoted); }

std::string CSqlTextScanner::escapeHere(std::string_view value) const
{
    std::string doubled;
    // Each character is doubled at most once, however many readings ask for it.
    auto add = [&](char c) {
        if (doubled.find(c) == std::string::npos) doubled += c;
    };
    for (const Reading& r : readings_) {
        // Inside a quote the value must not close it, so the quote's close is doubled, and a
        // backslash too where that quote's backslashes escape. O'Brien in a single-quoted literal
        // becomes O''Brien.
        if (r.state == State::Quoted) {
            const SqlQuote& q = r.rules.quotes[static_cast<size_t>(r.quote)];
            add(q.close);
            if (r.escapes) add('\\');
        } else if (inCode(r)) {
            // In code a value is written as between single quotes.
            add('\'');
            // In code the first quote's backslash rule decides. Readings in a comment, a dollar
            // quote or a q'' quote add nothing.
            if (!r.rules.quotes.empty() && r.rules.quotes.front().backslashes) add('\\');
        }
    }
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        out += c;
        if (doubled.find(c) != std::string::npos) out += c;
    }
    return out;
}

bool CSqlTextScanner::Reading::samePlace(const Reading& before) const
{
    // What follows "/*" decides only whether it is code; any other text leaves it a comment.
    auto comment = [](State s) {
        return s == State::BlockOpening || s == State::BlockOpeningM ? State::BlockComment : s;
    };
    if (comment(state) != comment(before.state) || quote != before.quote || close != before.close ||
        depth != before.depth || tag != before.tag)
        return false;
    // A value ending in an escaping backslash would take the close that follows it.
    return !escaped || before.escaped;
}

bool CSqlTextScanner::putStaying(std::string_view text)
{
    // These are the readings as they were, for comparing after each character. The scanner itself
    // keeps the state the text leaves it in.
    const std::vector<Reading> before = readings_;
    bool stays = true;
    for (size_t i = 0; i < text.size(); ++i) {
        put(text[i]);
        for (size_t k = 0; k < readings_.size(); ++k) {
            const Reading& b = before[k];
            if (inCode(b)) continue;  // a value in code is code
            const Reading& r = readings_[k];
            // In the middle of the text, staying in the same quote is enough, since an escape or a
            // doubled close changes the reading for a character.
            if (r.samePlace(b) || (r.state == State::Quoted && r.quote == b.quote)) continue;
            // Only the first of a doubled close may stand between.
            const bool doubledClose = r.state == State::ClosePending && b.state == State::Quoted &&
                                      i + 1 < text.size() &&
                                      text[i + 1] == r.rules.quotes[static_cast<size_t>(b.quote)].close;
            if (!doubledClose) stays = false;
        }
    }
    // At the end the middle's allowances no longer hold: a reading left at ClosePending after a
    // lone close has ended its quote.
    for (size_t k = 0; k < readings_.size(); ++k) {
        const Reading& b = before[k];
        if (!inCode(b) && !readings_[k].samePlace(b)) stays = false;
    }
    return stays;
}

std::vector<bool> CSqlTextScanner::heldPlaces() const
{
    std::vector<bool> held;
    // A reading is held when it is anywhere but code, and samePlaces checks only the held ones.
    for (const Reading& r : readings_) held.push_back(!inCode(r));
    return held;
}

bool CSqlTextScanner::samePlaces(const CSqlTextScanner& other, const std::vector<bool>& held) const
{
    // Only readings that both scanners have are compared, and the flags from heldPlaces choose
    // which of them.
    for (size_t k = 0; k < readings_.size() && k < other.readings_.size() && k < held.size(); ++k)
        if (held[k] && !readings_[k].samePlace(other.readings_[k])) return false;
    return true;
}

void CSqlTextScanner::put(char c)
{
    for (Reading& r : readings_) put(r, c);
}

void CSqlTextScanner::putCode(Reading& r, char c)
{
    const SqlRules& rules = r.rules;
    // before and twoBefore are the two previous code characters. toCode clears them, so a quote's
    // last character never pairs with the code character after it.
    const char before = r.previous, twoBefore = r.beforePrevious;
    r.beforePrevious = r.previous;
    r.previous = c;
    if (leadByte(rules.multiByte, c)) {
        r.lead = true;  // a name's character, whole with the byte after it
        return;
    }
    // In "a--b" the second '-' finds a '-' before it.
    if (rules.dashComments && before == '-' && c == '-') {
        r.state = rules.dashNeedsBlank ? State::Dash : State::LineComment;
        return;
    }
    if (rules.hashComments && c == '#') {
        r.state = State::LineComment;
        return;
    }
    if (rules.blockComments && before == '/' && c == '*') {
        r.state = rules.executableComments ? State::BlockOpening : State::BlockComment;
        r.depth = 1;
        r.previous = 0;
        return;
    }
    // This is Oracle's q'x...x', also written nq'. The q must not follow a word character other
    // than n or N.
    if (rules.alternativeQuotes && c == '\'' && (before == 'q' || before == 'Q') &&
        (!isWordChar(twoBefore) || twoBefore == 'n' || twoBefore == 'N')) {
        r.state = State::Alternative;
        r.close = 0;  // the next character chooses it
        r.previous = 0;
        return;
    }
    // The first quote in the list whose open character matches wins.
    for (size_t i = 0; i < rules.quotes.size(); ++i) {
        const SqlQuote& q = rules.quotes[i];
        if (c != q.open) continue;
        r.state = State::Quoted;
        r.quote = static_cast<int>(i);
        // E'...' reads backslashes as escapes (the E a word of its own).
        r.escapes = q.backslashes || (rules.escapeStrings && q.literal && q.open == '\'' &&
                                      (before == 'E' || before == 'e') && !isWordChar(twoBefore));
        r.escaped = false;
        return;
    }
    // A '$' after a word character, as in "a$b", is part of that word.
    if (rules.dollarQuotes && c == '$' && !isWordChar(before)) {
        r.state = State::DollarTag;
        r.tag = "$";
    }
}

void CSqlTextScanner::put(Reading& r, char c)
{
    const SqlRules& rules = r.rules;
    auto toCode = [&r] {
        r.state = State::Code;
        r.previous = r.beforePrevious = 0;
        r.quote = -1;
        r.close = 0;
        r.depth = 0;
        r.tag.clear();
        r.tail.clear();
    };
    // The byte after one that begins a character of two bytes is part of it, whatever it is.
    if (r.lead) {
        r.lead = false;
        // A byte outside the trail range is not part of the character and is read as usual below.
        if (trailByte(rules.multiByte, c)) return;
    }
    switch (r.state) {
    case State::Code: putCode(r, c); return;
    case State::Quoted: {
        const SqlQuote& q = rules.quotes[static_cast<size_t>(r.quote)];
        if (r.escaped) {
            r.escaped = false;  // an escape takes one byte
        } else if (leadByte(rules.multiByte, c)) {
            r.lead = true;
        } else if (r.escapes && c == '\\') {
            r.escaped = true;
        } else if (c == q.close) {
            // Where closes double, this close may be the first of a pair, so ClosePending waits
            // for the next character.
            if (q.doubles) {
                r.state = State::ClosePending;
            } else {
                toCode();
            }
        }
        return;
    }
    case State::ClosePending: {
        const SqlQuote& q = rules.quotes[static_cast<size_t>(r.quote)];
        if (c == q.close) {
            r.state = State::Quoted;  // a doubled close stands for itself
            return;
        }
        // Anything else ends the quote, and the character is read again as code with no characters
        // before it.
        toCode();
        putCode(r, c);
        return;
    }
    case State::DollarTag:
        if (c == '$') {
            r.tag += c;
            r.tail.clear();
            r.state = State::Dollar;
        } else if (isWordChar(c) && !(r.tag.size() == 1 && c >= '0' && c <= '9')) {
            r.tag += c;
        } else {
            // "$1" or "$a b": not a literal; the character is code.
            toCode();
            r.previous = '$';
            putCode(r, c);
        }
        return;
    case State::Dollar:
        // tail keeps the last characters, as many as the tag has. With tag "$ab$" the quote ends
        // at the next "$ab$", and a "$$" tag ends at the next two dollars.
        r.tail += c;
        if (r.tail.size() > r.tag.size()) r.tail.erase(0, r.tail.size() - r.tag.size());
        if (r.tail == r.tag) toCode();
        return;
    case State::Alternative:
        // The first character after the quote picks the close, and the quote ends at that close
        // followed by '\'', so q'[it's]' ends only at "]'".
        if (r.close == 0) {
            r.close = alternativeClose(c);
        } else if (r.previous == r.close && c == '\'') {
            toCode();
        } else {
            r.previous = c;
        }
        return;
    case State::Dash:
        if (isBlankOrControl(c)) {
            r.state = State::LineComment;
            put(r, c);  // a line feed ends it at once
        } else {
            // Anything but a blank after "--" is code. previous stays '-', so a third '-' starts
            // the check again.
            r.state = State::Code;
            r.previous = '-';
            r.beforePrevious = 0;
            putCode(r, c);
        }
        return;
    case State::LineComment:
        // A CR ends the comment only in readings with carriageReturnEnds; SQL Server and a DBMS
        // that is not known get readings both ways.
        if (c == '\n' || (c == '\r' && rules.carriageReturnEnds)) toCode();
        return;
    case State::BlockOpening:
        if (c == '!') {
            toCode();  // its text is run
        } else if (c == 'M') {
            r.state = State::BlockOpeningM;
        } else {
            // Any other character is the first of an ordinary comment and is read again in
            // BlockComment.
            r.state = State::BlockComment;
            put(r, c);
        }
        return;
    case State::BlockOpeningM:
        if (c == '!') {
            toCode();
        } else {
            r.state = State::BlockComment;
            r.previous = 'M';
            put(r, c);
        }
        return;
    case State::BlockComment:
        if (rules.nestedComments && r.previous == '/' && c == '*') {
            ++r.depth;
            r.previous = 0;
        } else if (r.previous == '*' && c == '/') {
            r.previous = 0;
            if (--r.depth == 0) toCode();
        } else {
            r.previous = c;
        }
        return;
    }
}

}  // namespace zv::database
