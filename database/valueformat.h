#pragma once
// Parameter values as the database needs them: text without its enclosing
// double quotes, numbers checked and "0" when empty, dates read in their
// display format and written in their database format with the names of the
// thread's locale.

#include <string>

#include "platform/com/types.h"

namespace zv::database {

class CValueFormatter {
public:
    // status: S_OK, or E_FAIL when the value does not fit its type or the type is none of the definitions' (no type is
    // Text).
    std::string FormatByTypeName(const std::string& dataType, const std::string& value, const std::string& dbFormat,
                                 const std::string& format);
    std::string FormatByDbType(int typeCode, const std::string& value, const std::string& dbFormat,
                               const std::string& format);
    std::string ConvertDate(const std::string& value, const std::string& dbFormat, const std::string& format);

    HRESULT status = S_OK;
    bool dateSeen = false;
    bool timeSeen = false;

private:
    struct Reading;
    void Apply(Reading& r, const std::string& token, const std::string& text);
};

std::string stripEnclosingQuotes(const std::string& value);
std::string removeLeftoverTokens(const std::string& text);
// A whole number or a decimal number (digits, one ".", an exponent), blanks around.
bool isIntegerText(const std::string& value);
bool isNumberText(const std::string& value);

}  // namespace zv::database
