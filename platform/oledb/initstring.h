#pragma once
// Initialisation strings ("Provider=MSDASQL;Data Source=x;User ID=y") and
// ODBC connection strings ("DSN=x;UID=y;PWD={a;b}"): parsing into ordered
// key/value pairs and writing values so that no character of a value can end
// it or add a key of its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::oledb {

struct KeyValue {
    std::string key;    // as written, trimmed
    std::string value;  // unquoted
};

// Initialisation string syntax: pairs separated by ";"; a value may be
// enclosed in double or single quotes, a doubled quote standing for itself.
// Empty pairs are skipped. nullopt for a pair without "=", an empty key or an
// unterminated quote.
std::optional<std::vector<KeyValue>> parseInitString(std::string_view text);
// A value as it must be written after "Key=": quoted when it holds ";", a
// quote or blanks at either end.
std::string quoteInitValue(std::string_view value);
std::string formatInitString(const std::vector<KeyValue>& pairs);

// ODBC connection string syntax: a value may be enclosed in braces, a
// doubled "}" standing for itself.
std::optional<std::vector<KeyValue>> parseOdbcString(std::string_view text);
std::string quoteOdbcValue(std::string_view value);
std::string formatOdbcString(const std::vector<KeyValue>& pairs);

// The value of the first pair whose key equals key without case.
const std::string* findValue(const std::vector<KeyValue>& pairs, std::string_view key);

}  // namespace zv::oledb
