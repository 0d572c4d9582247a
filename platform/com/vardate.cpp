/*
 * Converts OLE automation dates to and from en-US text. formatDate splits a date into whole days
 * and rounded seconds, turns the days into a Gregorian month, day and year with civilFromDays, and
 * writes a date, a 12-hour time or both. parseDate walks the trimmed text with a Cursor, trying
 * readDate's M/D/Y and ISO forms, then a separator, then readTime; it checks the calendar and
 * rebuilds the double with daysFromCivil. Cursor's readers leave the position unchanged on a
 * mismatch, so alternatives are tried by rewinding to a saved position.
 */
#include <cmath>
#include <cstdio>

#include "platform/com/varconv_p.h"

namespace zv::varconv {

namespace {

// Day 0 of an automation date (12/30/1899) counted from 1/1/1970.
constexpr int64_t kEpochOffset = -25569;
// 1/1/100 and the day after 12/31/9999.
constexpr double kFirstDay = -657434.0;
constexpr double kEndDay = 2958466.0;
constexpr int64_t kSecondsPerDay = 86400;

// Days since 1/1/1970 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counting years from March puts February, and its leap day, at the end of each year: January
    // and February belong to the previous year, and doy is the day within that March-based year.
    // daysFromCivil(1899, 12, 30) gives -25569, which is kEpochOffset, so parseDate's subtraction
    // makes that date day 0.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, so every year lands
    // in a 400-year era of 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t* year, unsigned* month, unsigned* day)
{
    z += 719468;
    // Uses the same rounding-down step as daysFromCivil and reverses it exactly, so formatDate's
    // days + kEpochOffset maps day 0 back to 12/30/1899.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *day = unsigned(doy - (153 * mp + 2) / 5 + 1);
    *month = unsigned(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2);
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(int64_t y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Each byte becomes one UTF-16 unit with no decoding; formatDate passes only digits, separators
// and AM/PM.
std::u16string ascii(const char* s)
{
    std::u16string out;
    for (; *s; ++s) out.push_back(char16_t(*s));
    return out;
}

// Reads the text left to right; every method fails without consuming on a mismatch.
class Cursor {
public:
    explicit Cursor(std::u16string_view s) : s_(s) {}

    bool atEnd() const { return i_ == s_.size(); }
    size_t pos() const { return i_; }
    void rewind(size_t p) { i_ = p; }

    // 1..maxDigits digits, not followed by another digit.
    bool number(int maxDigits, int* value, int* length = nullptr)
    {
        size_t j = i_;
        int v = 0;
        while (j < s_.size() && s_[j] >= u'0' && s_[j] <= u'9' && int(j - i_) < maxDigits)
            v = v * 10 + (s_[j++] - u'0');
        // Fails when no digit was read or when a digit remains after maxDigits, so "12345" is not
        // read as 1234; the position stays unchanged on failure.
        if (j == i_ || (j < s_.size() && s_[j] >= u'0' && s_[j] <= u'9')) return false;
        if (length) *length = int(j - i_);
        *value = v;
        i_ = j;
        return true;
    }
    bool take(char16_t c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool takeNoCase(char c)
    {
        // ORing in 0x20 folds an ASCII uppercase letter to lowercase, so c must be given in
        // lowercase.
        if (i_ < s_.size() && (s_[i_] | 0x20) == c) {
            ++i_;
            return true;
        }
        return false;
    }
    int spaces()
    {
        int n = 0;
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t')) ++i_, ++n;
        return n;
    }
    // Fraction digits after a point, as a value in [0, 1).
    bool fraction(double* value)
    {
        size_t j = i_;
        double scale = 0.1;
        double v = 0;
        while (j < s_.size() && s_[j] >= u'0' && s_[j] <= u'9') {
            v += (s_[j++] - u'0') * scale;
            scale /= 10;
        }
        if (j == i_) return false;
        *value = v;
        i_ = j;
        return true;
    }

private:
    std::u16string_view s_;
    size_t i_ = 0;
};

struct DatePart {
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    bool iso = false;
};

bool readDate(Cursor& c, DatePart* d)
{
    size_t start = c.pos();
    int a = 0, b = 0, y = 0, lenA = 0, lenY = 0;
    if (!c.number(4, &a, &lenA)) return false;
    // The M/D/Y form needs a first number of one or two digits. A year of one or two digits maps
    // 29 to 2029 and 30 to 1930, while three or four digits stay as written.
    if (lenA <= 2 && c.take(u'/') && c.number(2, &b) && c.take(u'/') && c.number(4, &y, &lenY)) {
        // Two-digit years fall in 1930..2029.
        if (lenY <= 2) y += y < 30 ? 2000 : 1900;
        *d = DatePart{y, unsigned(a), unsigned(b), false};
        return true;
    }
    // After a failed slash form the cursor goes back to just after the first number so that the
    // ISO form can reuse it; a three-digit first number fits neither form.
    c.rewind(start + size_t(lenA));
    // In this branch y receives the day, read as one or two digits after the second dash.
    if (lenA == 4 && c.take(u'-') && c.number(2, &b) && c.take(u'-') && c.number(2, &y)) {
        *d = DatePart{a, unsigned(b), unsigned(y), true};
        return true;
    }
    c.rewind(start);
    return false;
}

// Seconds since midnight; a time needs a colon or an AM/PM marker.
bool readTime(Cursor& c, double* seconds)
{
    int h = 0, m = 0, s = 0;
    double frac = 0;
    if (!c.number(2, &h)) return false;
    bool colon = false;
    if (c.take(u':')) {
        colon = true;
        if (!c.number(2, &m)) return false;
        if (c.take(u':')) {
            if (!c.number(2, &s)) return false;
            if (c.take(u'.') && !c.fraction(&frac)) return false;
        }
    }
    c.spaces();
    int meridiem = 0;  // 1 AM, 2 PM
    size_t mark = c.pos();
    if (c.takeNoCase('a'))
        meridiem = 1;
    else if (c.takeNoCase('p'))
        meridiem = 2;
    // An 'a' or 'p' without a following 'm' rewinds to the marker and fails, so "10:30 A" is
    // rejected.
    if (meridiem && !c.takeNoCase('m')) {
        c.rewind(mark);
        return false;
    }
    if (!colon && !meridiem) return false;
    if (m > 59 || s > 59) return false;
    // 12 AM is midnight and 12 PM is noon: 12 first becomes 0, and PM then adds 12, so "3 PM"
    // gives 15.
    if (meridiem) {
        if (h > 12) return false;
        if (h == 12) h = 0;
        if (meridiem == 2) h += 12;
    } else if (h > 23) {
        return false;
    }
    *seconds = h * 3600.0 + m * 60.0 + s + frac;
    return true;
}

}  // namespace

// The lower bound is one below kFirstDay because a negative date's fraction runs forward from
// midnight, so -657434.5 is noon on 1/1/100 and must pass.
bool dateInRange(double d) { return d > kFirstDay - 1 && d < kEndDay; }

HRESULT formatDate(DATE d, std::u16string* out)
{
    out->clear();
    if (!dateInRange(d)) return E_INVALIDARG;
    double whole = std::trunc(d);
    int64_t days = int64_t(whole);
    // Seconds come from the fraction's absolute value because a negative date's fraction also
    // counts forward: -1.25 is day -1 at 6:00:00 AM, written as 12/29/1899 6:00:00 AM.
    int64_t secs = std::llround(std::fabs(d - whole) * kSecondsPerDay);
    if (secs >= kSecondsPerDay) {
        // Rounded up to the next midnight: one day later in time, whatever the sign.
        secs -= kSecondsPerDay;
        ++days;
    }
    char buf[64];
    std::string text;
    // Day 0 prints only the time and a whole day prints only the date, so 0 gives "12:00:00 AM"
    // and 1 gives "12/31/1899".
    if (days != 0) {
        int64_t y = 0;
        unsigned m = 0, day = 0;
        civilFromDays(days + kEpochOffset, &y, &m, &day);
        std::snprintf(buf, sizeof buf, "%u/%u/%04lld", m, day, static_cast<long long>(y));
        text = buf;
    }
    if (secs != 0 || days == 0) {
        int h = int(secs / 3600);
        int mi = int(secs / 60 % 60);
        int s = int(secs % 60);
        int h12 = h % 12 == 0 ? 12 : h % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, mi, s, h < 12 ? "AM" : "PM");
        if (!text.empty()) text += ' ';
        text += buf;
    }
    *out = ascii(text.c_str());
    return S_OK;
}

HRESULT parseDate(std::u16string_view text, DATE* out)
{
    *out = 0;
    Cursor c(trimmed(text));
    DatePart date;
    bool hasDate = readDate(c, &date);
    double seconds = 0;
    bool hasTime = false;
    if (hasDate && !c.atEnd()) {
        // Date and time must be split by spaces, or by a T after an ISO date, so
        // "2024-01-05T10:00" passes but "1/5/2024T10:00" does not.
        bool separated = c.spaces() > 0 || (date.iso && c.takeNoCase('t'));
        if (!separated) return DISP_E_TYPEMISMATCH;
    }
    if (!c.atEnd()) {
        hasTime = readTime(c, &seconds);
        if (!hasTime) return DISP_E_TYPEMISMATCH;
    }
    if (!c.atEnd() || (!hasDate && !hasTime)) return DISP_E_TYPEMISMATCH;

    int64_t days = 0;
    if (hasDate) {
        // Two-digit years were expanded already, so only a three-digit year such as 099 falls
        // below 100; the day limit includes leap years, so 2/29/2023 fails.
        if (date.year < 100 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
            date.day > daysInMonth(date.year, date.month))
            return DISP_E_TYPEMISMATCH;
        days = daysFromCivil(date.year, date.month, date.day) - kEpochOffset;
    }
    double frac = seconds / kSecondsPerDay;
    *out = days >= 0 ? double(days) + frac : double(days) - frac;
    return S_OK;
}

}  // namespace zv::varconv
