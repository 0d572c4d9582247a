/*
 * CDatabaseSettings works out the database type behind a component and the SQL spelling rules that
 * type uses. The constructor or Load first runs FindConnectionType, which finds the project
 * connection the component names. It then runs ReadDefinition, which copies delimiters, join
 * settings and key word lists from the application's matching database definition.
 * ReadDatabaseKeyWords separately fills the driver's own key word list from ODBC or OLE DB. The
 * remaining methods use the stored delimiters and key word lists to decide when a name needs
 * delimiting, and to quote, unwrap and split names and table references.
 */
#include "databasesettings.h"

#include <cstring>

#include "ansitext.h"
#include "engineaccess.h"
#include "platform/oledb/oledb.h"

namespace zv::database {

// Wraps the upper-cased list in commas so that a search for ",NAME," matches only a whole entry;
// for example, "select,from" becomes ",SELECT,FROM,". An empty list stays empty, so callers can
// test for having no list.
std::string keyWordList(std::string_view list)
{
    if (list.empty()) return "";
    return "," + upper(list) + ",";
}

namespace {

// An attribute that the engine answers with a null string leaves the field as it was.
HRESULT readInto(IZVObject* object, const char* name, std::string* field)
{
    Bstr value;
    HRESULT hr = object->get_Attribute(Bstr(name), &value);
    if (FAILED(hr)) return hr;
    if (!value.isNull()) *field = value.toUtf8();
    return S_OK;
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// useType chooses whether typeName or serverTypeName selects the definition that is read. Without
// a model object or a found connection type, every setting keeps its default.
CDatabaseSettings::CDatabaseSettings(IDispatch* comp, bool useType) : useTypeName(useType ? 1 : 0), component(comp)
{
    ComPtr<IZVObject> object = asModelObject(comp);
    if (!object) return;
    if (SUCCEEDED(FindConnectionType(object.get()))) ReadDefinition(object.get());
}

// Fails when the component names no connection or has no project. When no project connection
// matches, it still returns S_OK, and typeName and serverTypeName keep whatever they held before.
// Collection items are numbered from 1.
HRESULT CDatabaseSettings::FindConnectionType(IZVObject* object)
{
    std::string connection;
    HRESULT hr = attribute(object, "connection", &connection);
    if (FAILED(hr)) return hr;
    if (connection.empty()) return E_FAIL;
    ComPtr<IZVProject> project;
    hr = object->get_Project(project.put());
    if (FAILED(hr)) return hr;
    if (!project) return E_FAIL;
    ComPtr<IZVCollection> connections;
    hr = collection(project.get(), "Connections", &connections);
    if (FAILED(hr)) return hr;
    LONG n = 0;
    hr = count(connections.get(), &n);
    if (FAILED(hr)) return hr;
    // Every item is visited: a later match overrides an earlier one.
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IZVObject> c;
        hr = item(connections.get(), i, &c);
        if (FAILED(hr)) return hr;
        if (!c) continue;
        std::string name;
        hr = attribute(c.get(), "name", &name);
        if (FAILED(hr)) return hr;
        if (!sameNoCase(name, connection)) continue;
        hr = attribute(c.get(), "database", &typeName);
        if (FAILED(hr)) return hr;
        hr = attribute(c.get(), "serverDatabase", &serverTypeName);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Does nothing while typeName is empty, even when useTypeName is 0 and only serverTypeName would
// be used.
HRESULT CDatabaseSettings::ReadDefinition(IZVObject* object)
{
    if (typeName.empty()) return S_OK;
    ComPtr<IZVApplication> app;
    HRESULT hr = application(object, &app);
    if (FAILED(hr)) return hr;
    ComPtr<IZVList> databases;
    hr = app->get_Databases(databases.put());
    if (FAILED(hr)) return hr;
    if (!databases) return E_FAIL;
    LONG n = 0;
    hr = databases->get_Count(&n);
    if (FAILED(hr)) return hr;
    const std::string& wanted = useTypeName ? typeName : serverTypeName;
    // The type's own definition first: the ANSI key words count only when it gave both delimiters.
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IZVObject> def;
        hr = listItem(databases.get(), i, &def);
        if (FAILED(hr)) return hr;
        if (!def) continue;
        std::string name;
        hr = attribute(def.get(), "name", &name);
        if (FAILED(hr)) return hr;
        if (!sameNoCase(name, wanted)) continue;
        for (auto [attr, field] : {std::pair{"fieldLeftDelim", &fieldLeftDelim},
                                   {"fieldRightDelim", &fieldRightDelim},
                                   {"dateLeftDelim", &dateLeftDelim},
                                   {"dateRightDelim", &dateRightDelim},
                                   {"joinSyntax", &joinSyntax},
                                   {"joinType", &joinType}}) {
            hr = readInto(def.get(), attr, field);
            if (FAILED(hr)) return hr;
        }
        if (!fieldLeftDelim.empty() && !fieldRightDelim.empty()) {
            std::string words;
            hr = attribute(def.get(), "keyWords", &words);
            if (FAILED(hr)) return hr;
            // typeKeyWords is assigned only here, so a definition without both delimiters leaves
            // the list from an earlier read in place.
            typeKeyWords = keyWordList(words);
        }
    }
    if (fieldLeftDelim.empty() || fieldRightDelim.empty()) return S_OK;
    // Every definition named ANSI is read in turn, so the last one wins.
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IZVObject> def;
        hr = listItem(databases.get(), i, &def);
        if (FAILED(hr)) return hr;
        if (!def) continue;
        std::string name;
        hr = attribute(def.get(), "name", &name);
        if (FAILED(hr)) return hr;
        if (!sameNoCase(name, "ANSI")) continue;
        std::string words;
        hr = attribute(def.get(), "keyWords", &words);
        if (FAILED(hr)) return hr;
        ansiKeyWords = keyWordList(words);
    }
    return S_OK;
}

// Returns 1 when the settings just read differ from those remembered at the last Load that
// returned 1 (the type name is compared without case). It returns 0 when nothing changed or when
// reading failed. Only typeName is cleared first, so the delimiters stay as they were when the new
// component yields no type.
int CDatabaseSettings::Load(IDispatch* comp)
{
    component = comp;
    typeName.clear();
    ComPtr<IZVObject> object = asModelObject(comp);
    if (!object) return 0;
    if (FAILED(FindConnectionType(object.get()))) return 0;
    if (FAILED(ReadDefinition(object.get()))) return 0;
    if (fieldLeftDelim == rememberedLeft_ && fieldRightDelim == rememberedRight_ &&
        dateLeftDelim == rememberedDateLeft_ && dateRightDelim == rememberedDateRight_ &&
        sameNoCase(typeName, rememberedType_))
        return 0;
    rememberedLeft_ = fieldLeftDelim;
    rememberedRight_ = fieldRightDelim;
    rememberedDateLeft_ = dateLeftDelim;
    rememberedDateRight_ = dateRightDelim;
    rememberedType_ = typeName;
    return 1;
}

// The driver's list is cut to 1254 bytes so the 1255-byte buffer always keeps a terminating zero.
// SQLGetInfo reports the full length even when it truncates, so a reported 2000 gives n = 1254,
// and strnlen then stops at any earlier zero.
void CDatabaseSettings::ReadDatabaseKeyWords(SQLHDBC dbc)
{
    databaseKeyWords.clear();
    if (!dbc) return;
    char buf[1255];
    std::memset(buf, 0, sizeof buf);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(dbc, SQL_KEYWORDS, buf, sizeof buf, &length);
    if (!SQL_SUCCEEDED(rc)) return;
    size_t n = length < 0 ? 0 : std::min<size_t>(static_cast<size_t>(length), 1254);
    std::string words = cutText(std::string_view(buf, strnlen(buf, n)), 1254);
    databaseKeyWords = keyWordList(words);
}

// The list stays empty when the data source lacks IDBInfo or GetKeywords fails.
void CDatabaseSettings::ReadDatabaseKeyWords(IUnknown* dataSource)
{
    databaseKeyWords.clear();
    ComPtr<IDBInfo> info;
    if (!dataSource || FAILED(dataSource->QueryInterface(uuidof<IDBInfo>(), info.putVoid())) || !info) return;
    Bstr words;
    if (SUCCEEDED(info->GetKeywords(&words))) databaseKeyWords = keyWordList(words.toUtf8());
}

// The type whose definition was read: by "serverDatabase" when the type name is not used.
bool CDatabaseSettings::IsType(std::string_view name) const
{
    return sameNoCase(useTypeName ? typeName : serverTypeName, name);
}

bool CDatabaseSettings::IsOracle() const { return IsType("Oracle"); }
bool CDatabaseSettings::IsPostgres() const { return IsType("PostgreSQL"); }

// Returns true for an ANSI or type key word (matched in upper case), for any character other than
// an ASCII letter, digit or underscore, or for a leading digit. On Oracle a lower-case letter also
// counts, and on PostgreSQL an upper-case one. For example, "Order" on Oracle is true at 'r',
// "2nd" is true anywhere, and "my_col" elsewhere is false.
bool CDatabaseSettings::DelimIsRequired(std::string_view name) const
{
    std::string key = "," + upper(name) + ",";
    if ((!ansiKeyWords.empty() && ansiKeyWords.find(key) != std::string::npos) ||
        (!typeKeyWords.empty() && typeKeyWords.find(key) != std::string::npos))
        return true;
    // A type that folds names to one case keeps the other case only inside delimiters.
    const bool oracle = IsOracle();
    const bool postgres = IsPostgres();
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Characters outside ASCII count as needing delimiters, as they do for most types.
        if (!isAsciiAlnum(c) && c != '_') return true;
        if (i == 0 && c >= '0' && c <= '9') return true;
        if (oracle && c >= 'a' && c <= 'z') return true;
        if (postgres && c >= 'A' && c <= 'Z') return true;
    }
    return false;
}

// Returns the index just past the closing right delimiter of a delimited identifier that starts at
// start. It returns npos when no left delimiter is there, delimiters are not set, or the
// identifier is never closed. With '"' as both delimiters, s = "a""b".c gives 6: the pair at 2–3
// is skipped and the close is at 5.
size_t CDatabaseSettings::DelimitedEnd(std::string_view s, size_t start) const
{
    const std::string& L = fieldLeftDelim;
    const std::string& R = fieldRightDelim;
    if (L.empty() || R.empty() || s.compare(start, L.size(), L) != 0) return std::string_view::npos;
    size_t i = start + L.size();
    while (i < s.size()) {
        if (s.compare(i, R.size(), R) == 0) {
            // A doubled right delimiter stands for itself inside the identifier.
            if (s.compare(i + R.size(), R.size(), R) == 0) {
                i += 2 * R.size();
                continue;
            }
            return i + R.size();
        }
        ++i;
    }
    return std::string_view::npos;
}

// The whole text must be one delimited identifier; "a".b is not, because the end 3 differs from
// the size 5.
bool CDatabaseSettings::IsDelimited(std::string_view name) const
{
    return !name.empty() && DelimitedEnd(name, 0) == name.size();
}

// Expects text that starts and ends with the delimiters and is at least as long as both; "a""b"
// becomes a"b.
std::string CDatabaseSettings::Unwrap(std::string_view delimited) const
{
    std::string_view inner =
        delimited.substr(fieldLeftDelim.size(), delimited.size() - fieldLeftDelim.size() - fieldRightDelim.size());
    return replaceAll(inner, fieldRightDelim + fieldRightDelim, fieldRightDelim);
}

// Delimits whenever a delimiter is required, even if the text is already delimited; with no
// delimiters set, Delimit returns an empty string.
std::string CDatabaseSettings::QuoteRaw(std::string_view name) const
{
    if (name.empty() || !DelimIsRequired(name)) return std::string(name);
    return Delimit(name);
}

std::string CDatabaseSettings::Delimit(std::string_view name) const
{
    if (name.empty() || fieldLeftDelim.empty() || fieldRightDelim.empty()) return "";
    // Each right delimiter inside is doubled; with [ and ], a]b becomes [a]]b].
    return fieldLeftDelim + replaceAll(name, fieldRightDelim, fieldRightDelim + fieldRightDelim) + fieldRightDelim;
}

// The checks on delimiters and IsDelimited keep the name unchanged when delimiters are not set or
// the name is already wrapped. For example, Name on Oracle with '"' becomes "Name".
std::string CDatabaseSettings::Quote(std::string_view name) const
{
    if (name.empty() || !DelimIsRequired(name)) return std::string(name);
    if (fieldLeftDelim.empty() || fieldRightDelim.empty()) return std::string(name);
    if (IsDelimited(name)) return std::string(name);
    return QuoteRaw(name);
}

std::vector<std::string_view> CDatabaseSettings::DottedParts(std::string_view name) const
{
    return SplitOutsideDelimiters(name, '.');
}

// Separators inside delimited segments are skipped, and an unclosed left delimiter counts as an
// ordinary character. The result always has at least one piece, and empty pieces are kept. For
// example, a."b.c".d splits into a, "b.c" and d.
std::vector<std::string_view> CDatabaseSettings::SplitOutsideDelimiters(std::string_view text, char separator) const
{
    std::vector<std::string_view> pieces;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        size_t end = DelimitedEnd(text, i);
        if (end != std::string_view::npos) {
            i = end;
            continue;
        }
        if (text[i] == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Each dotted part is quoted on its own, so with brackets, dbo.Order Details becomes dbo.[Order
// Details].
std::string CDatabaseSettings::QuoteQualified(std::string_view name) const
{
    std::string out;
    bool first = true;
    for (std::string_view part : DottedParts(name)) {
        if (!first) out += '.';
        out += Quote(part);
        first = false;
    }
    return out;
}

std::string CDatabaseSettings::SplitPrefix(std::string_view name) const
{
    if (name.empty()) return "";
    if (fieldLeftDelim.empty() || fieldRightDelim.empty()) {
        size_t dot = name.find('.');
        return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
    }
    size_t last = std::string_view::npos;
    size_t i = 0;
    while (i < name.size()) {
        if (name.compare(i, fieldLeftDelim.size(), fieldLeftDelim) == 0) {
            size_t end = DelimitedEnd(name, i);
            if (end == std::string_view::npos) break;  // never closed: no separator after it
            i = end;
            continue;
        }
        if (name[i] == '.') last = i;
        ++i;
    }
    return last == std::string_view::npos ? std::string() : std::string(name.substr(0, last));
}

// Drops the prefix and its dot: a.b.c gives c with delimiters set, and b.c without them.
std::string CDatabaseSettings::StripPrefix(std::string_view name) const
{
    std::string prefix = SplitPrefix(name);
    if (prefix.empty()) return std::string(name);
    return std::string(name.substr(prefix.size() + 1));
}

// A reference that contains a comma yields "". A leading delimited name is returned whole or
// unwrapped, and Oracle always keeps the delimiters; otherwise the text up to the first blank is
// returned, so "orders o" gives orders. An unclosed delimiter falls through to that blank rule.
std::string CDatabaseSettings::TableNamePart(std::string_view reference, bool keepDelimiters) const
{
    std::string ref = trimBlanks(reference);
    if (ref.find(',') != std::string::npos) return "";
    if (IsOracle()) keepDelimiters = true;
    if (!fieldLeftDelim.empty() && !fieldRightDelim.empty() &&
        ref.compare(0, fieldLeftDelim.size(), fieldLeftDelim) == 0) {
        size_t end = DelimitedEnd(ref, 0);
        if (end != std::string::npos) return keepDelimiters ? ref.substr(0, end) : Unwrap(ref.substr(0, end));
    }
    size_t blank = ref.find(' ');
    return blank == std::string::npos ? ref : ref.substr(0, blank);
}

// Returns what follows the table name, dropping a leading "as " in any case. Except on Oracle, one
// leading left and one trailing right delimiter are also removed. For example, [Order Details] AS
// [od] gives od, and a reference with no alias gives "".
std::string CDatabaseSettings::TableAlias(std::string_view reference) const
{
    std::string ref = trimBlanks(reference);
    if (ref.find(',') != std::string::npos) return "";
    std::string name = TableNamePart(ref, true);
    std::string rest = ref.compare(0, name.size(), name) == 0 ? ref.substr(name.size()) : ref;
    rest = trimBlanks(rest);
    if (rest.size() >= 3 && sameNoCase(rest.substr(0, 3), "as ")) rest = trimBlanks(rest.substr(3));
    if (!IsOracle() && !rest.empty()) {
        if (!fieldLeftDelim.empty() && rest.compare(0, fieldLeftDelim.size(), fieldLeftDelim) == 0)
            rest.erase(0, fieldLeftDelim.size());
        if (!fieldRightDelim.empty() && rest.size() >= fieldRightDelim.size() &&
            rest.compare(rest.size() - fieldRightDelim.size(), fieldRightDelim.size(), fieldRightDelim) == 0)
            rest.erase(rest.size() - fieldRightDelim.size());
    }
    return rest;
}

}  // namespace zv::database
