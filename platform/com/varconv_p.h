#pragma once
// Text forms of numbers and dates used by ChangeType (en-US, locale-independent).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/types.h"

namespace zv::varconv {

// A number read from text, kept exactly: value = digits * 10^exponent (digits
// without leading or trailing zeros; empty for zero). "&H" / "&O" text gives
// an unsigned radix value instead.
struct ParsedNumber {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;
    bool radix = false;
    uint64_t radixValue = 0;
};

// Trimmed decimal text with sign, decimal point and exponent, or "&H"/"&O" text.
// DISP_E_TYPEMISMATCH for anything else, DISP_E_OVERFLOW for radix text wider than 64 bits.
HRESULT parseNumber(std::u16string_view text, ParsedNumber* out);
// |value| * 10^scale rounded half to even; false when it does not fit 64 bits.
bool scaledMagnitude(const ParsedNumber& n, int scale, uint64_t* out);
// The nearest double; DISP_E_OVERFLOW beyond its range (tiny values become 0).
HRESULT toDouble(const ParsedNumber& n, double* out);
// The shortest decimal text that reads back as v, parsed (v finite).
ParsedNumber exactDecimal(double v);

// Up to `digits` significant digits without trailing zeros; "1E+20" / "1.5E-16"
// once the plain form would need more than `digits` digits.
std::u16string formatReal(double v, int digits);
// Currency: up to four decimals, no trailing zeros.
std::u16string formatCurrency(int64_t scaled);
std::u16string formatInteger(int64_t v);
std::u16string formatUnsigned(uint64_t v);

// OLE automation dates: days since 12/30/1899, the fraction is the time of day
// (for negative dates the fraction still counts forward from midnight).
bool dateInRange(double d);
// "M/D/YYYY", "h:mm:ss AM", or both; E_INVALIDARG outside the representable years.
HRESULT formatDate(DATE d, std::u16string* out);
// The forms formatDate writes, 24-hour times, and ISO "YYYY-MM-DD[( |T)HH:MM[:SS]]".
HRESULT parseDate(std::u16string_view text, DATE* out);

std::u16string_view trimmed(std::u16string_view s);

}  // namespace zv::varconv
