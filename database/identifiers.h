#pragma once
// Checks on names before they become part of SQL text: a table or procedure
// name that reaches "select * from" or the ODBC call escape must be an
// identifier, plain or enclosed in the database type's delimiters, possibly
// qualified with dots; a table reference may add an alias.

#include <string_view>

#include "databasesettings.h"

namespace zv::database {

// One part: a plain identifier (a letter, "_" or a character outside ASCII
// first; then also digits, "$" and "#") or one complete delimited identifier.
bool isIdentifierPart(std::string_view part, const CDatabaseSettings& settings);
// Identifier parts separated by dots outside delimiters.
bool isQualifiedName(std::string_view name, const CDatabaseSettings& settings);
// "name", "name alias" or "name AS alias", blanks around.
bool isTableReference(std::string_view reference, const CDatabaseSettings& settings);
// Table references separated by ",".
bool isTableReferenceList(std::string_view text, const CDatabaseSettings& settings);
// A qualified name, optionally followed by ";" and a procedure number.
bool isProcedureName(std::string_view name, const CDatabaseSettings& settings);

}  // namespace zv::database
