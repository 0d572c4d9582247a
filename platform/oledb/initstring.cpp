/*
 * Reads and writes key/value strings in two syntaxes through one scanner. parse() splits pairs on
 * ';' and unquotes a value enclosed in the syntax's quote. The quote and format functions enclose
 * a value only when the scanner would otherwise split or trim it, so the scanner reads the same
 * value back.
 */
#include "platform/oledb/initstring.h"

#include "platform/text/text.h"

namespace zv::oledb {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Shared scanner: the two syntaxes differ only in how a value may be enclosed.
enum class Syntax { Init, Odbc };

std::optional<std::vector<KeyValue>> parse(std::string_view text, Syntax syntax)
{
    std::vector<KeyValue> out;
    size_t i = 0, n = text.size();
    while (i < n) {
        while (i < n && (isBlank(text[i]) || text[i] == ';')) ++i;
        if (i >= n) break;
        size_t eq = text.find('=', i);
        size_t semi = text.find(';', i);
        // A ';' before the next '=' means a pair without '=', so "a;b=1" fails at "a".
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) return std::nullopt;
        std::string key(zv::text::trim(text.substr(i, eq - i)));
        if (key.empty()) return std::nullopt;
        i = eq + 1;
        while (i < n && isBlank(text[i])) ++i;
        std::string value;
        if (i < n && ((syntax == Syntax::Init && (text[i] == '"' || text[i] == '\'')) ||
                      (syntax == Syntax::Odbc && text[i] == '{'))) {
            // Init values close on the same quote they opened with; ODBC values open with '{' and
            // close with '}'.
            char close = syntax == Syntax::Odbc ? '}' : text[i];
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == close) {
                    // A doubled closing character stands for one literal character: {a}}b} gives
                    // a}b, and 'it''s' gives it's.
                    if (i + 1 < n && text[i + 1] == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed) return std::nullopt;
            while (i < n && isBlank(text[i])) ++i;
            if (i < n && text[i] != ';') return std::nullopt;  // text after the closing quote
        } else {
            size_t end = text.find(';', i);
            if (end == std::string_view::npos) end = n;
            // An unquoted value runs to the next ';' and is trimmed. It can hold '=' ("a=b=c"
            // gives key a with value b=c) but not ';'.
            value = std::string(zv::text::trim(text.substr(i, end - i)));
            i = end;
        }
        out.push_back({std::move(key), std::move(value)});
        if (i < n && text[i] == ';') ++i;
    }
    return out;
}

}  // namespace

std::optional<std::vector<KeyValue>> parseInitString(std::string_view text) { return parse(text, Syntax::Init); }

std::optional<std::vector<KeyValue>> parseOdbcString(std::string_view text) { return parse(text, Syntax::Odbc); }

std::string quoteInitValue(std::string_view value)
{
    // Blanks at either end need quotes because the scanner trims unquoted values.
    bool needs = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    for (char c : value)
        if (c == ';' || c == '"' || c == '\'') needs = true;
    if (!needs) return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        // Only double quotes are doubled, since the value is enclosed in double quotes and a
        // single quote inside them is plain. For example, say "hi" becomes "say ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string quoteOdbcValue(std::string_view value)
{
    bool needs = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    // '=' and braces also force braces here, and only '}' is doubled inside them, so a;b} becomes
    // {a;b}}}.
    for (char c : value)
        if (c == ';' || c == '{' || c == '}' || c == '=') needs = true;
    if (!needs) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        if (c == '}') out += '}';
        out += c;
    }
    out += '}';
    return out;
}

std::string formatInitString(const std::vector<KeyValue>& pairs)
{
    std::string out;
    for (const auto& kv : pairs) {
        if (!out.empty()) out += ';';
        out += kv.key + "=" + quoteInitValue(kv.value);
    }
    return out;
}

std::string formatOdbcString(const std::vector<KeyValue>& pairs)
{
    std::string out;
    for (const auto& kv : pairs) {
        if (!out.empty()) out += ';';
        out += kv.key + "=" + quoteOdbcValue(kv.value);
    }
    return out;
}

const std::string* findValue(const std::vector<KeyValue>& pairs, std::string_view key)
{
    // The pointer refers into pairs and lives only as long as that vector. Duplicate keys after
    // the first are never seen.
    for (const auto& kv : pairs)
        if (zv::text::equalsNoCase(kv.key, key)) return &kv.value;
    return nullptr;
}

}  // namespace zv::oledb
