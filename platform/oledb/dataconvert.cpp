/*
 * Converts values between OLE DB types for the IDataConvert object at the end of the file.
 * readValue turns a typed source buffer into a Value, and writeValue turns a Value into the bytes
 * of a destination type together with a DBSTATUS. Every conversion passes through that Value, so
 * numbers, text, dates, GUIDs and bytes meet in one form, and NUMERIC and DECIMAL sources become
 * exact decimal text. canConvert decides up front which type pairs are allowed, and fixedSize
 * gives the width of each fixed-size type. textToValue reuses writeValue and readValue to turn
 * text into the form a type would hold.
 */
#include "platform/oledb/dataconvert.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/com/comobject.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"

namespace zv::oledb {

namespace {

// DB_NUMERIC: precision, scale, sign (1 positive), 16-byte little-endian magnitude.
struct DbNumeric {
    BYTE precision;
    BYTE scale;
    BYTE sign;
    BYTE val[16];
};
// The struct is copied whole with memcpy into and out of caller buffers, so it must have no
// padding: 19 bytes in that order.
static_assert(sizeof(DbNumeric) == 19);

// DECIMAL as VARIANT carries it: reserved, scale, sign (0x80 negative), high 32 and low 64 bits.
struct DbDecimal {
    uint16_t reserved;
    BYTE scale;
    BYTE sign;
    uint32_t hi32;
    uint64_t lo64;
};
// Sixteen bytes with no padding, so load() can copy it straight from the source and hi32 with lo64
// give a 96-bit magnitude.
static_assert(sizeof(DbDecimal) == 16);

// A source length of all ones means the text runs to its terminator. GetConversionSize passes the
// same value when it gets no length.
constexpr DBLENGTH kToTerminator = ~DBLENGTH(0);

// These are the types writeInteger handles. BOOL is left out because writeValue stores it as
// VARIANT_TRUE or VARIANT_FALSE rather than as a range-checked integer.
bool isIntegerType(DBTYPE t)
{
    switch (t) {
    case DBTYPE_I1:
    case DBTYPE_I2:
    case DBTYPE_I4:
    case DBTYPE_I8:
    case DBTYPE_UI1:
    case DBTYPE_UI2:
    case DBTYPE_UI4:
    case DBTYPE_UI8: return true;
    default: return false;
    }
}

// canConvert lets any two of these kinds convert to each other, BOOL, CY, NUMERIC and DECIMAL
// included.
bool isNumberType(DBTYPE t)
{
    return isIntegerType(t) || t == DBTYPE_R4 || t == DBTYPE_R8 || t == DBTYPE_CY || t == DBTYPE_BOOL ||
           t == DBTYPE_NUMERIC || t == DBTYPE_DECIMAL;
}

bool isDateType(DBTYPE t)
{
    return t == DBTYPE_DATE || t == DBTYPE_DBDATE || t == DBTYPE_DBTIME || t == DBTYPE_DBTIMESTAMP ||
           t == DBTYPE_FILETIME;
}

// Both ends of a conversion must pass this; canConvert refuses any other type.
bool isSupported(DBTYPE t)
{
    return isNumberType(t) || isDateType(t) || isTextType(t) || t == DBTYPE_GUID || t == DBTYPE_BYTES;
}

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before. Worked: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and
    // 4*146097+135080 is 719468, so the result is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d)
{
    // This is the inverse of daysFromCivil. Floor division keeps negative day counts in the right
    // 400-year era, and the March-based day of year maps back to month and day, with January and
    // February moved to the following year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yy + (*m <= 2);
}

bool validDate(int y, unsigned m, unsigned d)
{
    // Only years 1 to 9999 are accepted. February gains a day in leap years, so year 1900 has no
    // 29th but year 2000 does.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Seconds stop at 59, so a leap second 60 is refused.
bool validTime(unsigned h, unsigned mi, unsigned s) { return h < 24 && mi < 60 && s < 60; }

constexpr int64_t kOleEpochDays = -25569;  // 1899-12-30 from 1970-01-01

// An automation date (days since 1899-12-30, the fraction the time of day,
// counted away from zero for dates before the epoch).
bool oleDateToTimestamp(double date, DBTIMESTAMP* ts)
{
    // Values outside this window fail, and readValue then answers DB_E_CANTCONVERTVALUE. The time
    // of day is the absolute fraction, so -1.25 is day -1 at 06:00, that is 1899-12-29 06:00.
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0) return false;
    double days = std::trunc(date);
    double frac = std::fabs(date - days);
    // The time is rounded to whole seconds and fraction stays 0. A fraction that rounds up to
    // 86400 carries into the next day away from zero, so 0.9999999 gives 1899-12-31 00:00:00.
    int64_t secs = static_cast<int64_t>(std::llround(frac * 86400.0));
    int64_t dayNum = static_cast<int64_t>(days);
    if (secs >= 86400) {
        secs -= 86400;
        dayNum += date < 0 ? -1 : 1;
    }
    int64_t y;
    unsigned m, d;
    civilFromDays(dayNum + kOleEpochDays, &y, &m, &d);
    *ts = DBTIMESTAMP{static_cast<int16_t>(y),
                      static_cast<uint16_t>(m),
                      static_cast<uint16_t>(d),
                      static_cast<uint16_t>(secs / 3600),
                      static_cast<uint16_t>(secs / 60 % 60),
                      static_cast<uint16_t>(secs % 60),
                      0};
    return true;
}

double timestampToOleDate(const DBTIMESTAMP& ts)
{
    // This is the inverse of oleDateToTimestamp. Before the epoch the time is subtracted, so
    // 1899-12-29 06:00 gives -1 - 0.25 = -1.25. The nanoseconds in fraction keep sub-second
    // precision.
    int64_t days = daysFromCivil(ts.year, ts.month, ts.day) - kOleEpochDays;
    double frac = (ts.hour * 3600.0 + ts.minute * 60.0 + ts.second + ts.fraction / 1e9) / 86400.0;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

constexpr int64_t kFileTimeEpochDays = -134774;  // 1601-01-01 from 1970-01-01

// The copy is owned, so the string_view each parser takes from it stays valid.
std::string trimmed(std::string_view s) { return std::string(zv::text::trim(s)); }

// Reads at least minDigits and at most maxDigits digits from pos and moves pos past them. Extra
// digits are left for the caller, whose end check then fails. With too few digits it returns
// false, and pos has already moved.
bool parseUnsigned(std::string_view s, size_t& pos, size_t minDigits, size_t maxDigits, unsigned* out)
{
    size_t start = pos;
    unsigned v = 0;
    while (pos < s.size() && pos - start < maxDigits && s[pos] >= '0' && s[pos] <= '9') v = v * 10 + (s[pos++] - '0');
    if (pos - start < minDigits) return false;
    *out = v;
    return true;
}

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.fraction]]" (or with "T"), "hh:mm[:ss]".
bool parseDateText(std::string_view text, Value* out)
{
    std::string t = trimmed(text);
    std::string_view s = t;
    size_t pos = 0;
    DBTIMESTAMP ts;
    unsigned a = 0;
    // The first number is a year when a '-' follows it and otherwise the hour, so up to four
    // digits are read either way.
    if (!parseUnsigned(s, pos, 1, 4, &a)) return false;
    bool hasDate = pos < s.size() && s[pos] == '-';
    bool hasTime = false;
    if (hasDate) {
        unsigned m = 0, d = 0;
        ++pos;
        if (!parseUnsigned(s, pos, 1, 2, &m) || pos >= s.size() || s[pos] != '-') return false;
        ++pos;
        if (!parseUnsigned(s, pos, 1, 2, &d)) return false;
        if (!validDate(static_cast<int>(a), m, d)) return false;
        ts.year = static_cast<int16_t>(a);
        ts.month = static_cast<uint16_t>(m);
        ts.day = static_cast<uint16_t>(d);
        if (pos < s.size()) {
            if (s[pos] != ' ' && s[pos] != 'T') return false;
            while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) ++pos;
            if (!parseUnsigned(s, pos, 1, 2, &a)) return false;
            hasTime = true;
        }
    } else {
        // Without a '-' the text must be a time, so a lone number such as "12" fails at the ':'
        // check.
        hasTime = true;
    }
    if (hasTime) {
        unsigned h = a, mi = 0, sec = 0;
        if (pos >= s.size() || s[pos] != ':') return false;
        ++pos;
        if (!parseUnsigned(s, pos, 1, 2, &mi)) return false;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!parseUnsigned(s, pos, 1, 2, &sec)) return false;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                size_t start = pos;
                uint32_t frac = 0;
                // Only the first nine fraction digits count, as nanoseconds; later digits are read
                // and dropped. Fewer digits are padded, so ".25" becomes 250000000.
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    if (pos - start < 9) frac = frac * 10 + (s[pos] - '0');
                    ++pos;
                }
                if (pos == start) return false;
                for (size_t k = pos - start; k < 9; ++k) frac *= 10;
                ts.fraction = frac;
            }
        }
        if (!validTime(h, mi, sec)) return false;
        ts.hour = static_cast<uint16_t>(h);
        ts.minute = static_cast<uint16_t>(mi);
        ts.second = static_cast<uint16_t>(sec);
    }
    // Any trailing text fails the whole parse.
    if (pos != s.size()) return false;
    // Worked: "1970-01-01" gives Date, "06:30" gives Time, and "1970-01-01T06:30:15.25" gives
    // Timestamp with fraction 250000000.
    out->kind = hasDate ? (hasTime ? Value::Kind::Timestamp : Value::Kind::Date) : Value::Kind::Time;
    out->ts = ts;
    return true;
}

// A decimal number written in text: integer part and exact digits kept when it
// is an integer; otherwise a double.
bool parseNumberText(std::string_view text, Value* out)
{
    std::string t = trimmed(text);
    std::string_view s = t;
    // from_chars takes no leading '+', so it is dropped here; a '-' stays for the signed and
    // floating-point tries.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int64_t iv = 0;
    // The tries run in order int64, uint64, double, and each must consume all the text. So "-7"
    // gives Int, "18446744073709551615" fits only UInt, and "1e3" and "2.5" become Real.
    auto r = std::from_chars(s.data(), s.data() + s.size(), iv);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
        *out = Value::ofInt(iv);
        return true;
    }
    uint64_t uv = 0;
    r = std::from_chars(s.data(), s.data() + s.size(), uv);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
        *out = Value::ofUInt(uv);
        return true;
    }
    double dv = 0;
    auto rd = std::from_chars(s.data(), s.data() + s.size(), dv, std::chars_format::general);
    // Infinities and NaN written as text are refused, and so is anything from_chars cannot read to
    // the end.
    if (rd.ec != std::errc() || rd.ptr != s.data() + s.size() || !std::isfinite(dv)) return false;
    *out = Value::ofReal(dv);
    return true;
}

std::string formatReal(double d)
{
    char buf[64];
    // to_chars without a precision writes the shortest text that reads back to the same double, so
    // 0.1 stays "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string twoDigits(unsigned v)
{
    // Only the last two decimal digits are kept, so 5 gives "05".
    char b[3] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0};
    return b;
}

std::string formatDatePart(const DBTIMESTAMP& ts)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", ts.year, ts.month, ts.day);
    return buf;
}

std::string formatTimePart(const DBTIMESTAMP& ts, bool withFraction)
{
    std::string out = twoDigits(ts.hour) + ":" + twoDigits(ts.minute) + ":" + twoDigits(ts.second);
    // The fraction is in nanoseconds and its trailing zeros are dropped, so 250000000 prints as
    // ".25" and a zero fraction prints nothing.
    if (withFraction && ts.fraction) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%09u", ts.fraction);
        std::string f = buf;
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += "." + f;
    }
    return out;
}

std::string formatCurrency(int64_t c)
{
    bool neg = c < 0;
    // Currency is an integer scaled by 10000. Negating in unsigned arithmetic keeps the magnitude
    // of INT64_MIN. Worked: -12345 gives "-1.2345" and 15000 gives "1.5".
    uint64_t a = neg ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
    std::string out = std::to_string(a / 10000);
    uint64_t frac = a % 10000;
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
        std::string f = buf;
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += "." + f;
    }
    return neg ? "-" + out : out;
}

std::string formatScaled(unsigned __int128 mag, unsigned scale, bool negative)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
        mag /= 10;
    } while (mag);
    while (digits.size() <= scale) digits.insert(digits.begin(), '0');
    std::string out =
        scale ? digits.substr(0, digits.size() - scale) + "." + digits.substr(digits.size() - scale) : digits;
    // A zero value such as "0.000" gets no minus sign.
    if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
    return out;
}

// Numbers as double / integer, with the rules of each destination.
enum class NumResult { Ok, CantConvert, Overflow };

NumResult toDouble(const Value& v, double* out)
{
    switch (v.kind) {
    // Bool true becomes -1 and false 0, matching VARIANT_TRUE. Time, Guid and Bytes fall to
    // CantConvert.
    case Value::Kind::Int: *out = static_cast<double>(v.i); return NumResult::Ok;
    case Value::Kind::UInt: *out = static_cast<double>(v.u); return NumResult::Ok;
    case Value::Kind::Real: *out = v.d; return NumResult::Ok;
    case Value::Kind::Bool: *out = v.b ? -1.0 : 0.0; return NumResult::Ok;
    // Currency is divided by 10000, so 15000 becomes 1.5.
    case Value::Kind::Currency: *out = static_cast<double>(v.i) / 10000.0; return NumResult::Ok;
    case Value::Kind::Text: {
        Value n;
        if (!parseNumberText(v.text, &n)) return NumResult::CantConvert;
        return toDouble(n, out);
    }
    case Value::Kind::Date:
    // Dates and timestamps become automation dates, so timestampToOleDate decides the number.
    case Value::Kind::Timestamp: *out = timestampToOleDate(v.ts); return NumResult::Ok;
    default: return NumResult::CantConvert;
    }
}

// Whole numbers: reals round half to even, as automation conversions do.
NumResult toInteger(const Value& v, __int128* out)
{
    switch (v.kind) {
    case Value::Kind::Int: *out = v.i; return NumResult::Ok;
    case Value::Kind::UInt: *out = v.u; return NumResult::Ok;
    case Value::Kind::Bool: *out = v.b ? -1 : 0; return NumResult::Ok;
    case Value::Kind::Currency: {
        // Currency is rounded through double with nearbyint, so under the default rounding mode
        // 25000 (2.5) gives 2 and 35000 (3.5) gives 4.
        double r = std::nearbyint(static_cast<double>(v.i) / 10000.0);
        *out = static_cast<__int128>(r);
        return NumResult::Ok;
    }
    case Value::Kind::Real: {
        // The bound keeps the value inside __int128 before the cast; writeInteger then checks the
        // exact range of the destination.
        if (!std::isfinite(v.d) || std::fabs(v.d) > 1.8e19) return NumResult::Overflow;
        *out = static_cast<__int128>(std::nearbyint(v.d));
        return NumResult::Ok;
    }
    case Value::Kind::Text: {
        Value n;
        if (!parseNumberText(v.text, &n)) return NumResult::CantConvert;
        return toInteger(n, out);
    }
    default: return NumResult::CantConvert;
    }
}

DBSTATUS statusOf(NumResult r)
{
    // Only Overflow maps to DATAOVERFLOW; every other failure is a conversion error.
    return r == NumResult::Overflow ? DBSTATUS_E_DATAOVERFLOW : DBSTATUS_E_CANTCONVERTVALUE;
}

bool toTimestamp(const Value& v, DBTYPE type, DBTIMESTAMP* ts)
{
    switch (v.kind) {
    case Value::Kind::Timestamp:
    case Value::Kind::Date:
    // Date, Time and Timestamp values are copied whole. writeValue later picks the fields each
    // destination needs, or fills in the date of a time.
    case Value::Kind::Time: *ts = v.ts; return true;
    case Value::Kind::Text: {
        Value parsed;
        if (!parseDateText(v.text, &parsed)) return false;
        return toTimestamp(parsed, type, ts);
    }
    case Value::Kind::Real:
    case Value::Kind::Int:
    // Numbers are read as automation dates, so Int 1 becomes 1899-12-31 00:00:00. Bool and
    // Currency are refused.
    case Value::Kind::UInt: {
        double d = 0;
        toDouble(v, &d);
        return oleDateToTimestamp(d, ts);
    }
    default: return false;
    }
}

// memcpy lets dst be unaligned, as fields at offsets inside a buffer can be.
template <class T> void store(void* dst, T v) { std::memcpy(dst, &v, sizeof v); }

DBSTATUS writeInteger(const Value& v, DBTYPE type, void* dst)
{
    __int128 x = 0;
    NumResult r = toInteger(v, &x);
    // Every source kind goes through toInteger first, so text and reals are rounded before the
    // range check.
    if (r != NumResult::Ok) return statusOf(r);
    auto fits = [&](auto lo, auto hi) { return x >= static_cast<__int128>(lo) && x <= static_cast<__int128>(hi); };
    switch (type) {
    case DBTYPE_I1:
        if (!fits(INT8_MIN, INT8_MAX)) return DBSTATUS_E_DATAOVERFLOW;
        store(dst, static_cast<int8_t>(x));
        break;
    case DBTYPE_I2:
        if (!fits(INT16_MIN, INT16_MAX)) return DBSTATUS_E_DATAOVERFLOW;
        store(dst, static_cast<int16_t>(x));
        break;
    case DBTYPE_I4:
        if (!fits(INT32_MIN, INT32_MAX)) return DBSTATUS_E_DATAOVERFLOW;
        store(dst, static_cast<int32_t>(x));
        break;
    case DBTYPE_I8:
        if (!fits(INT64_MIN, INT64_MAX)) return DBSTATUS_E_DATAOVERFLOW;
        store(dst, static_cast<int64_t>(x));
        break;
    default: {
        // A negative value is a sign mismatch before any range check. So "-1" to UI4 gives
        // SIGNMISMATCH, "300" to UI1 gives DATAOVERFLOW, and -0.4 rounds to 0 and passes.
        if (x < 0) return DBSTATUS_E_SIGNMISMATCH;
        if (type == DBTYPE_UI1) {
            if (!fits(0, UINT8_MAX)) return DBSTATUS_E_DATAOVERFLOW;
            store(dst, static_cast<uint8_t>(x));
        } else if (type == DBTYPE_UI2) {
            if (!fits(0, UINT16_MAX)) return DBSTATUS_E_DATAOVERFLOW;
            store(dst, static_cast<uint16_t>(x));
        } else if (type == DBTYPE_UI4) {
            if (!fits(0, UINT32_MAX)) return DBSTATUS_E_DATAOVERFLOW;
            store(dst, static_cast<uint32_t>(x));
        } else {
            if (!fits(0, UINT64_MAX)) return DBSTATUS_E_DATAOVERFLOW;
            store(dst, static_cast<uint64_t>(x));
        }
    }
    }
    return DBSTATUS_S_OK;
}

// Exact decimal digits of a value, for NUMERIC: magnitude, scale, sign.
bool toScaled(const Value& v, unsigned scale, unsigned __int128* mag, bool* negative)
{
    std::string text;
    // Text is parsed digit by digit below, so it keeps its exact decimals instead of passing
    // through double.
    if (v.kind == Value::Kind::Text) {
        text = trimmed(v.text);
    } else if (v.kind == Value::Kind::Real) {
        char buf[64];
        // Reals are printed with exactly scale decimals and printf rounds them, so 1.23456 at
        // scale 4 gives "1.2346".
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(scale), v.d);
        text = buf;
    } else if (v.kind == Value::Kind::Currency) {
        text = formatCurrency(v.i);
    } else if (v.kind == Value::Kind::Int || v.kind == Value::Kind::UInt || v.kind == Value::Kind::Bool) {
        __int128 x = 0;
        // Whole numbers skip the text path: the magnitude is multiplied by 10 once for each
        // decimal place.
        toInteger(v, &x);
        *negative = x < 0;
        *mag = static_cast<unsigned __int128>(x < 0 ? -x : x);
        for (unsigned k = 0; k < scale; ++k) *mag *= 10;
        return true;
    } else {
        return false;
    }
    size_t i = 0;
    *negative = false;
    // The text may have an optional sign, digits and at most one '.'. A second '.', an exponent or
    // an inner space makes it fail.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) *negative = text[i++] == '-';
    unsigned __int128 m = 0;
    bool digits = false;
    unsigned fracDigits = 0;
    bool inFrac = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !inFrac) {
            inFrac = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        digits = true;
        if (inFrac) {
            // Decimals past scale are cut, not rounded, so "12.345" at scale 2 gives magnitude
            // 1234.
            if (fracDigits >= scale) continue;  // cut further decimals
            ++fracDigits;
        }
        // Parsing stops once m passes a twentieth of the 128-bit maximum, so m*10+9 always fits.
        if (m > (~static_cast<unsigned __int128>(0)) / 20) return false;
        m = m * 10 + static_cast<unsigned>(c - '0');
    }
    if (!digits) return false;
    // Missing decimals are padded, so "1.5" at scale 9 gives 1500000000.
    for (; fracDigits < scale; ++fracDigits) m *= 10;
    *mag = m;
    return true;
}

DBSTATUS writeText(const std::string& text, DBTYPE type, void* dst, DBLENGTH dstMax, DBLENGTH* length)
{
    if (type == DBTYPE_STR) {
        // length is the full byte count without terminator, even when the text is cut, so callers
        // can see how much was needed.
        if (length) *length = text.size();
        if (dstMax == 0) return DBSTATUS_S_TRUNCATED;
        size_t n = text.size();
        bool cut = false;
        // One byte is kept for the terminator. For example, 10 bytes of text with dstMax 5 keep at
        // most 4 bytes, cut by truncateUtf8, and report S_TRUNCATED.
        if (n + 1 > dstMax) {
            n = zv::text::truncateUtf8(text, static_cast<size_t>(dstMax - 1)).size();
            cut = true;
        }
        std::memcpy(dst, text.data(), n);
        static_cast<char*>(dst)[n] = '\0';
        return cut ? DBSTATUS_S_TRUNCATED : DBSTATUS_S_OK;
    }
    // WSTR and BSTR are both written as UTF-16 characters straight into dst, with length counted
    // in bytes.
    std::u16string w = zv::text::utf8ToUtf16(text);
    if (length) *length = w.size() * 2;
    // When there is room for less than one character, nothing is written.
    if (dstMax < 2) return DBSTATUS_S_TRUNCATED;
    size_t n = w.size();
    bool cut = false;
    if ((n + 1) * 2 > dstMax) {
        // One unit is kept for the terminator. For example, 5 units with dstMax 8 keep 3 units, or
        // only 2 when the third is a high surrogate.
        n = static_cast<size_t>(dstMax / 2 - 1);
        if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] < 0xDC00) --n;  // keep surrogate pairs whole
        cut = true;
    }
    std::memcpy(dst, w.data(), n * 2);
    static_cast<char16_t*>(dst)[n] = u'\0';
    return cut ? DBSTATUS_S_TRUNCATED : DBSTATUS_S_OK;
}

// These uppercase hex digits write Bytes as text; textToValue reads either case back.
const char kHex[] = "0123456789ABCDEF";

}  // namespace

// BSTR counts as text like STR and WSTR in every check in this file.
bool isTextType(DBTYPE t) { return t == DBTYPE_STR || t == DBTYPE_WSTR || t == DBTYPE_BSTR; }

// Gives the width of each fixed-size type. It returns 0 for text, bytes and unsupported types,
// which callers treat as variable-length.
DBLENGTH fixedSize(DBTYPE t)
{
    switch (t) {
    case DBTYPE_I1:
    case DBTYPE_UI1: return 1;
    case DBTYPE_I2:
    case DBTYPE_UI2:
    case DBTYPE_BOOL: return 2;
    case DBTYPE_I4:
    case DBTYPE_UI4:
    case DBTYPE_R4: return 4;
    case DBTYPE_I8:
    case DBTYPE_UI8:
    case DBTYPE_R8:
    case DBTYPE_CY:
    case DBTYPE_DATE:
    case DBTYPE_FILETIME: return 8;
    case DBTYPE_DBDATE:
    case DBTYPE_DBTIME: return 6;
    case DBTYPE_DBTIMESTAMP:
    case DBTYPE_GUID:
    case DBTYPE_DECIMAL: return 16;
    case DBTYPE_NUMERIC: return sizeof(DbNumeric);
    default: return 0;
    }
}

// The rules apply in order: both types supported; DECIMAL never a destination; text on either side
// always allowed; number to number; date to date except DBTIME and DBDATE to each other; numbers
// to DATE, and DATE to R4 or R8; otherwise only the same type. So GUID and BYTES convert only to
// themselves or to text, and DBTIMESTAMP to I4 is refused.
bool canConvert(DBTYPE src, DBTYPE dst)
{
    if (!isSupported(src) || !isSupported(dst)) return false;
    if (dst == DBTYPE_DECIMAL) return false;  // read only
    if (isTextType(src) || isTextType(dst)) return true;
    if (isNumberType(src) && isNumberType(dst)) return true;
    if (isDateType(src) && isDateType(dst))
        return !((src == DBTYPE_DBTIME && dst == DBTYPE_DBDATE) || (src == DBTYPE_DBDATE && dst == DBTYPE_DBTIME));
    if ((isNumberType(src) && dst == DBTYPE_DATE) || (src == DBTYPE_DATE && (dst == DBTYPE_R8 || dst == DBTYPE_R4)))
        return true;
    return src == dst;
}

// Fills out from a source buffer. EMPTY and NULL give a Null value and need no src.
HRESULT readValue(DBTYPE type, const void* src, DBLENGTH srcLength, Value* out)
{
    *out = Value();
    if (type == DBTYPE_EMPTY || type == DBTYPE_NULL) return S_OK;
    if (!src) return E_POINTER;
    // load copies sizeof(v) bytes, so src may be unaligned, but it must hold at least that many
    // bytes.
    auto load = [&](auto v) {
        std::memcpy(&v, src, sizeof v);
        return v;
    };
    switch (type) {
    case DBTYPE_I1: *out = Value::ofInt(load(int8_t())); break;
    case DBTYPE_I2: *out = Value::ofInt(load(int16_t())); break;
    case DBTYPE_I4: *out = Value::ofInt(load(int32_t())); break;
    case DBTYPE_I8: *out = Value::ofInt(load(int64_t())); break;
    case DBTYPE_UI1: *out = Value::ofUInt(load(uint8_t())); break;
    case DBTYPE_UI2: *out = Value::ofUInt(load(uint16_t())); break;
    case DBTYPE_UI4: *out = Value::ofUInt(load(uint32_t())); break;
    case DBTYPE_UI8: *out = Value::ofUInt(load(uint64_t())); break;
    case DBTYPE_R4: *out = Value::ofReal(load(float())); break;
    case DBTYPE_R8: *out = Value::ofReal(load(double())); break;
    // Any nonzero 16-bit value is true.
    case DBTYPE_BOOL: *out = Value::ofBool(load(int16_t()) != 0); break;
    case DBTYPE_CY:
        // Currency keeps its raw count of ten-thousandths in i.
        out->kind = Value::Kind::Currency;
        out->i = load(int64_t());
        break;
    case DBTYPE_DATE:
        // An automation date outside the accepted window fails the read.
        if (!oleDateToTimestamp(load(double()), &out->ts)) return DB_E_CANTCONVERTVALUE;
        out->kind = Value::Kind::Timestamp;
        break;
    case DBTYPE_DBDATE: {
        DBDATE d = load(DBDATE());
        out->kind = Value::Kind::Date;
        out->ts = DBTIMESTAMP{d.year, d.month, d.day, 0, 0, 0, 0};
        break;
    }
    case DBTYPE_DBTIME: {
        DBTIME t = load(DBTIME());
        out->kind = Value::Kind::Time;
        out->ts = DBTIMESTAMP{0, 0, 0, t.hour, t.minute, t.second, 0};
        break;
    }
    case DBTYPE_DBTIMESTAMP:
        out->kind = Value::Kind::Timestamp;
        out->ts = load(DBTIMESTAMP());
        break;
    case DBTYPE_FILETIME: {
        // FILETIME counts 100-nanosecond ticks from 1601-01-01. For example, 864000000000 ticks
        // plus 5 give 1601-01-02 00:00:00 with fraction 500 nanoseconds.
        uint64_t ft = load(uint64_t());
        int64_t secs = static_cast<int64_t>(ft / 10000000u);
        int64_t y;
        unsigned m, d;
        civilFromDays(secs / 86400 + kFileTimeEpochDays, &y, &m, &d);
        int64_t rem = secs % 86400;
        out->kind = Value::Kind::Timestamp;
        out->ts = DBTIMESTAMP{static_cast<int16_t>(y),
                              static_cast<uint16_t>(m),
                              static_cast<uint16_t>(d),
                              static_cast<uint16_t>(rem / 3600),
                              static_cast<uint16_t>(rem / 60 % 60),
                              static_cast<uint16_t>(rem % 60),
                              static_cast<uint32_t>(ft % 10000000u * 100)};
        break;
    }
    case DBTYPE_GUID:
        out->kind = Value::Kind::Guid;
        out->guid = load(GUID());
        break;
    case DBTYPE_STR: {
        const char* p = static_cast<const char*>(src);
        // kToTerminator means scan to the NUL; any other length is a byte count and may include
        // NULs.
        size_t n = srcLength == kToTerminator ? std::strlen(p) : static_cast<size_t>(srcLength);
        *out = Value::ofText(std::string(p, n));
        break;
    }
    case DBTYPE_WSTR:
    case DBTYPE_BSTR: {
        const char16_t* p = static_cast<const char16_t*>(src);
        size_t n = 0;
        if (srcLength == kToTerminator) {
            while (p[n]) ++n;
        } else {
            // For wide text the length is in bytes, so it is halved to get UTF-16 units.
            n = static_cast<size_t>(srcLength / 2);
        }
        *out = Value::ofText(zv::text::utf16ToUtf8(std::u16string_view(p, n)));
        break;
    }
    case DBTYPE_BYTES:
        *out = Value::ofBytes(std::string(static_cast<const char*>(src), static_cast<size_t>(srcLength)));
        break;
    case DBTYPE_NUMERIC: {
        DbNumeric n = load(DbNumeric());
        unsigned __int128 mag = 0;
        // val is little-endian, so byte 15 is shifted in first. A sign of 0 means negative, and
        // the result becomes exact decimal text rather than a number kind.
        for (int k = 15; k >= 0; --k) mag = (mag << 8) | n.val[k];
        *out = Value::ofText(formatScaled(mag, n.scale, n.sign == 0));
        break;
    }
    case DBTYPE_DECIMAL: {
        DbDecimal dec = load(DbDecimal());
        // hi32 and lo64 join into a 96-bit magnitude, and bit 0x80 of sign marks a negative value.
        unsigned __int128 mag = (static_cast<unsigned __int128>(dec.hi32) << 64) | dec.lo64;
        *out = Value::ofText(formatScaled(mag, dec.scale, (dec.sign & 0x80) != 0));
        break;
    }
    default: return DB_E_UNSUPPORTEDCONVERSION;
    }
    return S_OK;
}

std::string valueToText(const Value& v)
{
    // These are the text forms the parsers read back: Bool as "True" or "False", Timestamp as the
    // date, a space, then the time with its fraction trimmed, and Bytes as uppercase hex.
    switch (v.kind) {
    case Value::Kind::Null: return "";
    case Value::Kind::Int: return std::to_string(v.i);
    case Value::Kind::UInt: return std::to_string(v.u);
    case Value::Kind::Real: return formatReal(v.d);
    case Value::Kind::Bool: return v.b ? "True" : "False";
    case Value::Kind::Text: return v.text;
    case Value::Kind::Currency: return formatCurrency(v.i);
    case Value::Kind::Date: return formatDatePart(v.ts);
    case Value::Kind::Time: return formatTimePart(v.ts, false);
    case Value::Kind::Timestamp: return formatDatePart(v.ts) + " " + formatTimePart(v.ts, true);
    case Value::Kind::Guid: return v.guid.toString();
    case Value::Kind::Bytes: {
        std::string out;
        // Each byte gives two hex digits, so bytes 0x0A 0xFF give "0AFF".
        for (unsigned char c : v.text) {
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        return out;
    }
    }
    return "";
}

bool textToValue(std::string_view text, DBTYPE type, Value* out)
{
    Value v = Value::ofText(std::string(text));
    // The scratch buffer is at least 16 bytes, which holds every fixed-size type including the
    // 19-byte NUMERIC.
    std::vector<char> buf(std::max<DBLENGTH>(fixedSize(type), 16));
    if (isTextType(type)) {
        *out = v;
        return true;
    }
    // Other variable-length or unsupported types cannot be parsed.
    if (fixedSize(type) == 0 && type != DBTYPE_BYTES) return false;
    if (type == DBTYPE_BYTES) {
        std::string t = trimmed(text);
        // The hex must have an even number of digits, in either case, so "0aFF" gives two bytes
        // and "abc" fails.
        if (t.size() % 2) return false;
        std::string bytes;
        for (size_t i = 0; i < t.size(); i += 2) {
            auto hex = [](char c) {
                return c >= '0' && c <= '9'   ? c - '0'
                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
            };
            int hi = hex(t[i]), lo = hex(t[i + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes += static_cast<char>(hi * 16 + lo);
        }
        *out = Value::ofBytes(std::move(bytes));
        return true;
    }
    DBLENGTH len = 0;
    // Fixed types make a round trip through writeValue and readValue, so the result is the Value
    // that type would hold. For example, "12" for I4 gives Int 12, and NUMERIC uses precision 38
    // and scale 9, so "1.5" comes back as Text "1.500000000".
    DBSTATUS st = writeValue(v, type, buf.data(), buf.size(), &len, 38, type == DBTYPE_NUMERIC ? 9 : 0);
    // Any status but S_OK, truncation included, means the text does not fit the type.
    if (st != DBSTATUS_S_OK) return false;
    // len holds fixedSize(type), as set by writeValue.
    return SUCCEEDED(readValue(type, buf.data(), len, out));
}

DBSTATUS writeValue(const Value& v, DBTYPE type, void* dst, DBLENGTH dstMax, DBLENGTH* length, BYTE precision,
                    BYTE scale)
{
    // length starts at 0, so a null value or a failed conversion reports no data.
    if (length) *length = 0;
    if (v.isNull()) return DBSTATUS_S_ISNULL;
    // Text destinations take valueToText of any kind, so every value has a text form.
    if (isTextType(type)) return writeText(valueToText(v), type, dst, dstMax, length);
    // Fixed types report their full width, whatever status follows.
    if (length) *length = fixedSize(type);
    if (isIntegerType(type)) return writeInteger(v, type, dst);
    switch (type) {
    case DBTYPE_R4:
    case DBTYPE_R8: {
        double d = 0;
        NumResult r = toDouble(v, &d);
        if (r != NumResult::Ok) return statusOf(r);
        if (type == DBTYPE_R4) {
            // Only a magnitude above the float maximum overflows; smaller values just lose
            // precision.
            if (std::fabs(d) > std::numeric_limits<float>::max()) return DBSTATUS_E_DATAOVERFLOW;
            store(dst, static_cast<float>(d));
        } else {
            store(dst, d);
        }
        return DBSTATUS_S_OK;
    }
    case DBTYPE_CY: {
        unsigned __int128 mag = 0;
        bool neg = false;
        // Currency goes through toScaled at scale 4, so the text "1.23456" is cut to 12345 while
        // the real 1.23456 is rounded to 12346.
        if (!toScaled(v, 4, &mag, &neg)) return DBSTATUS_E_CANTCONVERTVALUE;
        // A magnitude above INT64_MAX overflows whatever its sign.
        if (mag > static_cast<unsigned __int128>(INT64_MAX)) return DBSTATUS_E_DATAOVERFLOW;
        int64_t c = static_cast<int64_t>(mag);
        store(dst, neg ? -c : c);
        return DBSTATUS_S_OK;
    }
    case DBTYPE_BOOL: {
        bool b = false;
        if (v.kind == Value::Kind::Bool) {
            b = v.b;
        } else if (v.kind == Value::Kind::Text && (zv::text::equalsNoCase(trimmed(v.text), "true") ||
                                                   zv::text::equalsNoCase(trimmed(v.text), "false"))) {
            b = zv::text::equalsNoCase(trimmed(v.text), "true");
        } else {
            double d = 0;
            NumResult r = toDouble(v, &d);
            if (r != NumResult::Ok) return statusOf(r);
            b = d != 0;
        }
        // The value is stored as a 16-bit VARIANT_TRUE or VARIANT_FALSE, which readValue reads as
        // nonzero or zero.
        store(dst, static_cast<int16_t>(b ? VARIANT_TRUE : VARIANT_FALSE));
        return DBSTATUS_S_OK;
    }
    case DBTYPE_NUMERIC: {
        unsigned __int128 mag = 0;
        bool neg = false;
        if (!toScaled(v, scale, &mag, &neg)) return DBSTATUS_E_CANTCONVERTVALUE;
        // Precision 0 becomes 38 and scale is the caller's. The sign byte is 1 for positive and 0
        // for negative, matching readValue, and the magnitude goes out low byte first.
        DbNumeric n{precision ? precision : BYTE(38), scale, BYTE(neg ? 0 : 1), {}};
        for (int k = 0; k < 16; ++k) {
            n.val[k] = static_cast<BYTE>(mag & 0xFF);
            mag >>= 8;
        }
        store(dst, n);
        return DBSTATUS_S_OK;
    }
    case DBTYPE_DATE:
    case DBTYPE_DBDATE:
    case DBTYPE_DBTIME:
    case DBTYPE_DBTIMESTAMP:
    case DBTYPE_FILETIME: {
        DBTIMESTAMP ts;
        if (!toTimestamp(v, type, &ts)) return DBSTATUS_E_CANTCONVERTVALUE;
        // A value counts as a time alone when it is a Time, or when its trimmed text has no '-',
        // as in "06:30".
        bool timeOnly = v.kind == Value::Kind::Time ||
                        (v.kind == Value::Kind::Text && trimmed(v.text).find('-') == std::string::npos);
        // DBTIME takes only the clock fields, so any date is dropped.
        if (type == DBTYPE_DBTIME) {
            store(dst, DBTIME{ts.hour, ts.minute, ts.second});
            return DBSTATUS_S_OK;
        }
        if (timeOnly) {  // a time of day alone is a time on the automation epoch
            // With this date, "06:00" written to DATE gives 0.25.
            ts.year = 1899;
            ts.month = 12;
            ts.day = 30;
        }
        // A date outside years 1 to 9999, or a day its month lacks, fails here.
        if (!validDate(ts.year, ts.month, ts.day)) return DBSTATUS_E_CANTCONVERTVALUE;
        if (type == DBTYPE_DBDATE) {
            store(dst, DBDATE{ts.year, ts.month, ts.day});
        } else if (type == DBTYPE_DBTIMESTAMP) {
            store(dst, ts);
        } else if (type == DBTYPE_DATE) {
            store(dst, timestampToOleDate(ts));
        } else {
            // FILETIME counts ticks from 1601-01-01, so earlier dates overflow, and fraction
            // nanoseconds are cut to 100-ns ticks. For example, 1601-01-02 00:00:00 gives
            // 864000000000.
            int64_t days = daysFromCivil(ts.year, ts.month, ts.day) - kFileTimeEpochDays;
            if (days < 0) return DBSTATUS_E_DATAOVERFLOW;
            uint64_t secs = static_cast<uint64_t>(days) * 86400 + ts.hour * 3600u + ts.minute * 60u + ts.second;
            store(dst, secs * 10000000u + ts.fraction / 100);
        }
        return DBSTATUS_S_OK;
    }
    case DBTYPE_GUID: {
        if (v.kind == Value::Kind::Guid) {
            store(dst, v.guid);
            return DBSTATUS_S_OK;
        }
        if (v.kind == Value::Kind::Text) {
            // Text is trimmed before GUID::parse, and kinds other than Guid or Text fail.
            auto g = GUID::parse(trimmed(v.text));
            if (!g) return DBSTATUS_E_CANTCONVERTVALUE;
            store(dst, *g);
            return DBSTATUS_S_OK;
        }
        return DBSTATUS_E_CANTCONVERTVALUE;
    }
    case DBTYPE_BYTES: {
        Value bytes = v;
        // Text is read as hex through textToValue; any value that is neither Bytes nor such text
        // fails.
        if (v.kind == Value::Kind::Text && !textToValue(v.text, DBTYPE_BYTES, &bytes))
            return DBSTATUS_E_CANTCONVERTVALUE;
        if (bytes.kind != Value::Kind::Bytes) return DBSTATUS_E_CANTCONVERTVALUE;
        // Copies what fits in dstMax but reports the full size, with S_TRUNCATED when the bytes
        // are cut; no terminator is added.
        size_t n = std::min<size_t>(bytes.text.size(), static_cast<size_t>(dstMax));
        std::memcpy(dst, bytes.text.data(), n);
        if (length) *length = bytes.text.size();
        return n < bytes.text.size() ? DBSTATUS_S_TRUNCATED : DBSTATUS_S_OK;
    }
    default: return DBSTATUS_E_CANTCONVERTVALUE;
    }
}

namespace {

// Gives the functions above a COM interface. It has no data members, so each call depends only on
// its arguments; the DBDATACONVERT flags are unnamed and never read.
class CDataConvert : public ComObject<CDataConvert, IDataConvert> {
public:
    HRESULT DataConvert(DBTYPE srcType, DBTYPE dstType, DBLENGTH srcLength, DBLENGTH* dstLength, const void* src,
                        void* dst, DBLENGTH dstMaxLength, DBSTATUS srcStatus, DBSTATUS* dstStatus, BYTE precision,
                        BYTE scale, DBDATACONVERT) override
    {
        // When the caller passes no status pointer, the status goes to this local.
        DBSTATUS dummy = 0;
        if (!dstStatus) dstStatus = &dummy;
        if (dstLength) *dstLength = 0;
        // A null source is answered before the type check, so even an unsupported pair succeeds
        // for null input.
        if (srcStatus == DBSTATUS_S_ISNULL) {
            *dstStatus = DBSTATUS_S_ISNULL;
            return S_OK;
        }
        if (!canConvert(srcType, dstType)) {
            *dstStatus = DBSTATUS_E_CANTCONVERTVALUE;
            return DB_E_UNSUPPORTEDCONVERSION;
        }
        // dst is checked only after the type check, so an unsupported pair is reported first.
        if (!dst) return E_POINTER;
        Value v;
        HRESULT hr = readValue(srcType, src, srcLength, &v);
        if (FAILED(hr)) {
            *dstStatus = DBSTATUS_E_CANTCONVERTVALUE;
            return hr;
        }
        // Fixed-size destinations ignore dstMaxLength and are written at full width, so the
        // caller's buffer must hold that width.
        DBLENGTH max = fixedSize(dstType) ? fixedSize(dstType) : dstMaxLength;
        *dstStatus = writeValue(v, dstType, dst, max, dstLength, precision, scale);
        // Truncation still succeeds and keeps its status; sign mismatch and other errors become
        // DB_E_CANTCONVERTVALUE.
        switch (*dstStatus) {
        case DBSTATUS_S_OK:
        case DBSTATUS_S_TRUNCATED:
        case DBSTATUS_S_ISNULL: return S_OK;
        case DBSTATUS_E_DATAOVERFLOW: return DB_E_DATAOVERFLOW;
        default: return DB_E_CANTCONVERTVALUE;
        }
    }

    HRESULT CanConvert(DBTYPE srcType, DBTYPE dstType) override
    {
        // An unsupported pair gives S_FALSE, not an error.
        return canConvert(srcType, dstType) ? S_OK : S_FALSE;
    }

    // Gives the size DataConvert would write for the pair, terminator included.
    HRESULT GetConversionSize(DBTYPE srcType, DBTYPE dstType, const DBLENGTH* srcLength, DBLENGTH* dstLength,
                              const void* src) override
    {
        if (!dstLength) return E_POINTER;
        *dstLength = 0;
        if (!canConvert(srcType, dstType)) return DB_E_UNSUPPORTEDCONVERSION;
        if (fixedSize(dstType)) {
            *dstLength = fixedSize(dstType);
            return S_OK;
        }
        // Terminator bytes are 1 for STR, none for BYTES and 2 for wide text.
        size_t terminator = dstType == DBTYPE_STR ? 1 : dstType == DBTYPE_BYTES ? 0 : 2;
        if (!src) {
            // Without a value: the widest text a fixed-size source gives.
            *dstLength = (isTextType(srcType) ? (srcLength ? *srcLength : 0) : 64) + terminator;
            return S_OK;
        }
        // With a value, the text is produced and measured; a null srcLength means reading to the
        // terminator.
        Value v;
        HRESULT hr = readValue(srcType, src, srcLength ? *srcLength : ~DBLENGTH(0), &v);
        if (FAILED(hr)) return hr;
        // BYTES from text needs half the hex digits, and BYTES from Bytes the raw size. Wide text
        // needs two bytes per UTF-16 unit plus the terminator, so "é" needs 4.
        std::string text = valueToText(v);
        if (dstType == DBTYPE_STR)
            *dstLength = text.size() + 1;
        else if (dstType == DBTYPE_BYTES)
            *dstLength = v.kind == Value::Kind::Bytes ? v.text.size() : text.size() / 2;
        else
            *dstLength = zv::text::utf8ToUtf16(text).size() * 2 + 2;
        return S_OK;
    }
};

}  // namespace

// CDataConvert has internal linkage, so this is how code outside the file gets a converter.
ComPtr<IDataConvert> createDataConvert() { return ComPtr<IDataConvert>(CDataConvert::create().get()); }

}  // namespace zv::oledb
