#include "defsql.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "ansitext.h"
#include "deffields.h"
#include "engineaccess.h"
#include "keylookup.h"
#include "statementcommand.h"
#include "valueformat.h"
#include "platform/com/outparam.h"

namespace zv::database {

bool isSelectStatement(const std::string& statement)
{
    size_t i = 0;
    while (i < statement.size() && (statement[i] == ' ' || statement[i] == '\t' || statement[i] == '\r' ||
                                    statement[i] == '\n' || statement[i] == '\v' || statement[i] == '\f'))
        ++i;
    std::string s = lower(statement.substr(i));
    if (s.size() < 6 || s.compare(0, 6, "select") != 0) return false;
    return s.size() == 6 || s[6] == ' ' || s[6] == '\n' || s[6] == '\t';
}

std::string escapeSqlText(const std::string& value, bool escapeBackslashes)
{
    std::string out = replaceAll(value, "'", "''");
    if (escapeBackslashes) out = replaceAll(out, "\\", "\\\\");
    return out;
}

SqlSessionSettings readSqlSession(const std::shared_ptr<CConnectionContext>& context)
{
    const std::string query = SqlSessionSettings::query(context->dbmsName);
    if (query.empty()) {
        context->sqlSessionStale = false;  // its reading has no settings to read
        return {};
    }
    CStatementCommand command(context);
    try {
        if (FAILED(command.Create(query)) || FAILED(command.Execute())) return {};
        ColumnDescription column;
        if (!command.NextColumn(&column)) return {};
        auto fields = CDefFields::create();
        fields->AddFromResultColumn(column, context->oledb);
        std::vector<RowSlot> slots;
        command.Bind(*fields, slots);
        if (command.Fetch(true, slots) != S_OK || slots.empty() || slots[0].status != DBSTATUS_S_OK) return {};
        // Read: the question itself changes nothing.
        context->sqlSessionStale = false;
        return SqlSessionSettings::fromAnswer(context->dbmsName, slots[0].text);
    } catch (const OdbcError&) {
        return {};
    }
}

namespace {

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Two characters that open a comment when they meet.
bool opensComment(char a, char b) { return (a == '-' && b == '-') || (a == '/' && b == '*'); }

}  // namespace

SqlLexicon sqlLexicon(const CConnectionContext& context) { return sqlLexicon(context, context.sqlSession); }

SqlLexicon sqlLexicon(const CConnectionContext& context, const SqlSessionSettings& session)
{
    const std::string& left = context.settings.fieldLeftDelim;
    const std::string& right = context.settings.fieldRightDelim;
    const bool typed = left.size() == 1 && right.size() == 1 && left[0] != '\'';
    // The database the connection reaches decides, not the type the developer chose for it.
    return SqlLexicon::forDatabase(context.dbmsName, typed ? left[0] : '"', typed ? right[0] : '"', session);
}

std::string substituteMarkers(std::string_view statement, const std::vector<MarkerValue>& values,
                              const SqlLexicon& lexicon, std::string* refused)
{
    std::string out;
    out.reserve(statement.size());
    // Reads the text as it is written out, values included, as the database will.
    CSqlTextScanner scanner(lexicon);
    // The text after the last value read as if the value were not there, up to
    // the next marker: it must stay at the same places as the text read with it.
    std::optional<CSqlTextScanner> withoutValue;
    std::vector<bool> held;
    std::string lastName;
    bool leaves = false;
    auto append = [&](std::string_view text) {
        out += text;
        scanner.put(text);
        if (!withoutValue) return;
        withoutValue->put(text);
        if (!scanner.samePlaces(*withoutValue, held)) leaves = true;
    };
    // Where a value meets the text before it or after it (an empty value: the
    // text on both sides meets), a blank keeps two characters apart that
    // would open a comment; inside quoted text every character counts.
    auto keepApart = [&](char next) {
        if (!out.empty() && !scanner.inQuotedText() && opensComment(out.back(), next)) append(" ");
    };
    bool afterValue = false;
    size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        if (c == '{') {
            const size_t close = statement.find('}', i + 1);
            const MarkerValue* found = nullptr;
            if (close != std::string_view::npos) {
                const std::string_view name = statement.substr(i + 1, close - i - 1);
                for (const MarkerValue& v : values)
                    if (v.name == name) {
                        found = &v;
                        break;
                    }
            }
            if (found) {
                // A NUL ends the text for drivers and servers that read it as a C string: the
                // statement would run cut short there, whatever the value's place.
                if (found->value.find('\0') != std::string::npos) {
                    if (refused) *refused = found->name;
                    return {};
                }
                // Written for the place its marker holds, a value stays there: a
                // value that would still leave it is refused.
                const std::string value = scanner.escapeHere(found->value);
                // An empty value puts nothing between the last value and the text after it, which
                // are still judged together (a last byte that takes the text's backslash).
                if (!value.empty()) {
                    keepApart(value.front());
                    withoutValue = scanner;
                    held = scanner.heldPlaces();
                    lastName = found->name;
                    out += value;
                    if (!scanner.putStaying(value)) {
                        if (refused) *refused = found->name;
                        return {};
                    }
                }
                afterValue = true;
                i = close + 1;
                continue;
            }
        }
        if (afterValue) keepApart(c);
        afterValue = false;
        append(std::string_view(&c, 1));
        if (leaves) {
            if (refused) *refused = lastName;
            return {};
        }
        ++i;
    }
    if (refused) refused->clear();
    return out;
}

namespace {

using zv::copyOut;

bool inCodeSomewhere(const CSqlTextScanner& scanner)
{
    const std::vector<bool> held = scanner.heldPlaces();
    return std::find(held.begin(), held.end(), false) != held.end();
}

// How many characters of rest, read from where scanner stands, open a comment under every
// reading ("--", "#", "/*" but not the "/*!" a server runs); 0 when they open none: no statement
// begins so.
size_t commentOpening(CSqlTextScanner scanner, std::string_view rest)
{
    const char first = rest.front();
    if (first != '-' && first != '/' && first != '#') return 0;
    // "-- " is one in MySQL only with its blank; a block comment is known at its third character
    // ("/*!" holds code), or its fourth after an "M" ("/*M!" holds code too).
    const size_t known = std::min<size_t>(rest.size(), first == '/' && rest.size() > 2 && rest[2] == 'M' ? 4 : 3);
    for (size_t i = 0; i < known; ++i) {
        scanner.put(rest[i]);
        if (!inCodeSomewhere(scanner) && (first != '/' || i + 1 == known)) return i + 1;
    }
    return 0;
}

// Whether the text holds several statements under some reading: a ";" in code with more code
// after it (blanks, comments and empty statements after the last ";" are none).
bool holdsSeveralStatements(std::string_view statement, const SqlLexicon& lexicon)
{
    CSqlTextScanner scanner(lexicon);
    bool ended = false;
    size_t opening = 0;  // characters left of a comment's opening
    for (size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (opening) {
            --opening;
        } else if (ended && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v' && c != ';' &&
                   inCodeSomewhere(scanner)) {
            opening = commentOpening(scanner, statement.substr(i));
            if (!opening) return true;
            --opening;
        }
        if (c == ';' && inCodeSomewhere(scanner)) ended = true;
        scanner.put(c);
    }
    return false;
}

}  // namespace

void CDefSQL::setContext(std::shared_ptr<CConnectionContext> context)
{
    context_ = std::move(context);
    rs_.context = context_;
    rs_.fields().setContext(context_);
}

void CDefSQL::resetState()
{
    rs_.CloseRecordset();
    rs_.ClearError();
    rs_.endFlag = 1;
    loaded_ = 0;
    lastExpanded_.clear();
}

HRESULT CDefSQL::InterfaceSupportsErrorInfo(REFIID riid) { return riid == uuidof<IDefSQL>() ? S_OK : S_FALSE; }

HRESULT CDefSQL::Expand(std::string* out) { return expandText(statement, out); }

HRESULT CDefSQL::expandText(const std::string& text, std::string* out)
{
    *out = text;
    ComPtr<IZVObject> model = context_ ? asModelObject(context_->objectModel.get()) : ComPtr<IZVObject>();
    if (!model) return S_OK;
    const char* collectionName = parameterType == SQLParameterFromSQL     ? "SQLParameters"
                                 : parameterType == SQLParameterFromTable ? "TableParameters"
                                                                          : nullptr;
    if (!collectionName) return S_OK;
    ComPtr<IZVCollection> params;
    HRESULT hr = collection(model.get(), collectionName, &params);
    if (FAILED(hr)) return hr;
    LONG n = 0;
    hr = count(params.get(), &n);
    if (FAILED(hr)) return hr;
    std::vector<MarkerValue> values;
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IZVObject> p;
        hr = item(params.get(), i, &p);
        if (FAILED(hr)) return hr;
        if (!p) continue;
        std::string value, dataType, dbFormat, format, variable;
        for (auto [name, field] :
             {std::pair{"defaultValue", &value},
              {"dataType", &dataType},
              {"DBFormat", &dbFormat},
              {"format", &format},
              {parameterType == SQLParameterFromSQL ? "variable" : "parameterSource", &variable}}) {
            hr = attribute(p.get(), name, field);
            if (FAILED(hr)) return hr;
        }
        CValueFormatter formatter;
        std::string formatted = formatter.FormatByTypeName(dataType, value, dbFormat, format);
        if (FAILED(formatter.status)) {
            ReportError(CLSID_DefSQL, "Invalid value for \"" + variable + "\" parameter.");
            return formatter.status;
        }
        values.push_back({variable, formatted});
    }
    std::string refused;
    // A statement run since the settings were read may have changed them: they are read again. A
    // question that fails leaves them unknown, never as they were before that statement (it is
    // asked again before the next value).
    if (!values.empty() && context_ && context_->sqlSessionStale) context_->sqlSession = readSqlSession(context_);
    const SqlLexicon lexicon = sqlLexicon(*context_);
    // A backslash reads one way or the other as the session escapes or not.
    const bool settingsMatter = !SqlSessionSettings::query(context_->dbmsName).empty();
    const bool takesBackslashes = context_->sqlSession.backslashTrails.value_or(false);
    const MarkerValue* backslashed = nullptr;
    for (const MarkerValue& v : values) {
        if (!settingsMatter || text.find("{" + v.name + "}") == std::string::npos) continue;
        if (v.value.find('\\') != std::string::npos) {
            if (takesBackslashes) {
                ReportError(CLSID_DefSQL, "The value of the \"" + v.name +
                                              "\" parameter holds a backslash, which the session's character set "
                                              "may read as the end of the character before it: the value would be "
                                              "read otherwise than written.");
                return E_FAIL;
            }
            if (!backslashed) backslashed = &v;
        }
        // The program writes UTF-8; a session that reads another set would store other characters (and
        // one that reads such a set would read the value's last byte with the text after it).
        if (context_->sqlSession.otherCharacters.value_or(false) && !isAscii(v.value)) {
            ReportError(CLSID_DefSQL, "The value of the \"" + v.name +
                                          "\" parameter holds characters other than ASCII, which the session reads "
                                          "in a character set other than the one they are written in: the value "
                                          "would be read otherwise than written.");
            return E_FAIL;
        }
    }
    *out = substituteMarkers(text, values, lexicon, &refused);
    if (!refused.empty()) {
        ReportError(CLSID_DefSQL, "The value of the \"" + refused +
                                      "\" parameter cannot stand where the statement places it: it would end "
                                      "the quoted text or comment around it.");
        return E_FAIL;
    }
    // A text that holds several statements (its values included) may change that reading between
    // them, after its values were written, in ways its text need not show: a function that changes
    // the setting, a comment the server runs, any spelling of the setting's name.
    if (settingsMatter && holdsSeveralStatements(*out, lexicon)) {
        if (backslashed) {
            out->clear();
            ReportError(CLSID_DefSQL, "The value of the \"" + backslashed->name +
                                          "\" parameter holds a backslash, and the statements run with it may change "
                                          "how the server reads backslashes in quoted text before they read it: the "
                                          "value could be read otherwise than written. Put it in a statement of its "
                                          "own.");
            return E_FAIL;
        }
        // Nor can it know the client's character set a later statement is read in: each value must
        // stay in its place in every set whose characters may take the byte after them.
        SqlSessionSettings anySet = context_->sqlSession;
        anySet.backslashTrails.reset();
        SqlLexicon anyReading = sqlLexicon(*context_, anySet);
        if (anyReading.readings.size() != lexicon.readings.size() &&
            substituteMarkers(text, values, anyReading, &refused).empty() && !refused.empty()) {
            out->clear();
            ReportError(CLSID_DefSQL, "The value of the \"" + refused +
                                          "\" parameter ends in a character other than ASCII where the text "
                                          "after it may be read as part of that character, and the statements "
                                          "run with it may change the character set the server reads them in: "
                                          "the value could leave its place. Put it in a statement of its own.");
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT CDefSQL::OpenSchema()
{
    if (context_ && context_->lastError < 0) {
        ReportError(CLSID_DefSQL, context_->lastErrorText);
        return context_->lastError;
    }
    std::string expanded;
    HRESULT hr = Expand(&expanded);
    if (FAILED(hr)) {
        loaded_ = 0;  // no rows are read for a statement whose values could not be written
        lastExpanded_.clear();
        return hr;
    }
    if (loaded_ && expanded == lastExpanded_ && statement == loadedStatement_) {
        HRESULT code = rs_.error().code();
        if (code < 0) ReportError(CLSID_DefSQL, rs_.error().message());
        return code;
    }
    lastExpanded_ = expanded;
    if (!isSelectStatement(statement)) {
        loaded_ = 0;
        rs_.SetError(E_FAIL, "Please enter either a SELECT statement.");
        return ReportError(CLSID_DefSQL, rs_.error().message());
    }
    loaded_ = 1;
    loadedStatement_ = statement;
    CDefFields& fields = rs_.fields();
    fields.Clear();
    rs_.ClearError();
    if (!context_) {
        rs_.SetError(E_UNEXPECTED, "The statement belongs to no open connection.");
        return ReportError(CLSID_DefSQL, rs_.error().message());
    }
    CStatementCommand command(context_);
    try {
        hr = command.Create(expanded);
        if (SUCCEEDED(hr)) hr = command.Execute();
        if (SUCCEEDED(hr)) {
            ColumnDescription c;
            while (command.NextColumn(&c)) fields.AddFromResultColumn(c, context_->oledb);
        }
    } catch (const OdbcError& e) {
        rs_.SetError(E_FAIL, e.what());
        return ReportError(CLSID_DefSQL, rs_.error().message());
    }
    if (FAILED(hr)) {
        rs_.SetError(hr, "");
        ReportError(CLSID_DefSQL, rs_.error().message());
        return hr;
    }
    fields.SortBySortFlag();
    rs_.ClearError();
    return S_OK;
}

HRESULT CDefSQL::get_Fields(IDefFields** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = rs_.fieldsObject().get();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CDefSQL::get_Name(Bstr* pVal) { return copyOut(statement, pVal); }

HRESULT CDefSQL::MoveFirst()
{
    // Only a statement that passed the SELECT check is run for rows.
    if (!loaded_ || lastExpanded_.empty()) {
        rs_.endFlag = 1;
        return ReportError(CLSID_DefSQL, "There is no statement to run: open its schema first.");
    }
    // Written again for the session as it is now: the run that read the columns may have changed it.
    std::string expanded;
    if (HRESULT hr = expandText(loadedStatement_, &expanded); FAILED(hr)) {
        rs_.endFlag = 1;
        return hr;
    }
    lastExpanded_ = expanded;
    rs_.sql = expanded;
    HRESULT hr = rs_.Open();
    if (FAILED(hr)) return ReportError(CLSID_DefSQL, rs_.error().message());
    return rs_.ReadRow(true, CLSID_DefSQL);
}

HRESULT CDefSQL::MoveNext() { return rs_.ReadRow(false, CLSID_DefSQL); }

HRESULT CDefSQL::get_Eof(LONG* pVal) { return zv::copyOut(rs_.endFlag, pVal); }

HRESULT CDefSQL::CloseRecordset()
{
    rs_.CloseRecordset();
    return S_OK;
}

HRESULT CDefSQL::Refresh()
{
    rs_.fields().Clear();
    loaded_ = 0;
    OpenSchema();
    return S_OK;
}

HRESULT CDefSQL::get_SQLStatment(Bstr* pVal) { return copyOut(statement, pVal); }

HRESULT CDefSQL::put_SQLStatment(const Bstr& newVal)
{
    statement = newVal.toUtf8();
    return S_OK;
}

HRESULT CDefSQL::get_ParameterType(SQLParameterType* pVal) { return zv::copyOut(parameterType, pVal); }

HRESULT CDefSQL::put_ParameterType(SQLParameterType newVal)
{
    parameterType = newVal;
    return S_OK;
}

HRESULT CDefSQL::Execute(const Bstr& sql)
{
    if (!context_) return ReportError(CLSID_DefSQL, "The statement belongs to no open connection.");
    CStatementCommand command(context_);
    HRESULT hr;
    try {
        hr = command.Create(sql.toUtf8());
        if (SUCCEEDED(hr)) hr = command.Execute(false);
    } catch (const OdbcError& e) {
        return ReportError(CLSID_DefSQL, e.what());
    }
    if (FAILED(hr)) {
        // The statement's own outcome (its columns read by OpenSchema) stays: the failure is this call's.
        CConnectError failure;
        failure.Set(hr, "");
        ReportError(CLSID_DefSQL, failure.message());
        return hr;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------

HRESULT CDefSQLs::Add(const Bstr& sql)
{
    auto s = CDefSQL::create();
    s->setContext(context_);
    s->statement = sql.toUtf8();
    items_.push_back(s);
    return S_OK;
}

HRESULT CDefSQLs::Remove(LONG index)
{
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
    items_.erase(items_.begin() + index);
    return S_OK;
}

HRESULT CDefSQLs::get_Count(LONG* pVal) { return zv::copyOut(static_cast<LONG>(items_.size()), pVal); }

HRESULT CDefSQLs::get_Item(const Variant& key, IDefSQL** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    auto pos = lookupKey(key, items_.size(), [&](size_t i) { return items_[i]->statement; });
    if (!pos) return E_INVALIDARG;
    *pVal = items_[*pos].get();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT createDefSQL(REFIID riid, void** ppv) { return CDefSQL::create()->QueryInterface(riid, ppv); }
HRESULT createDefSQLs(REFIID riid, void** ppv) { return CDefSQLs::create()->QueryInterface(riid, ppv); }

}  // namespace zv::database
