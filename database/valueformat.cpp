#include "valueformat.h"

#include <algorithm>
#include <cstdlib>

#include "ansitext.h"
#include "datepicture.h"
#include "localenames.h"
#include "platform/text/utf.h"

namespace zv::database {

std::string stripEnclosingQuotes(const std::string& value)
{
    std::string v = value;
    if (!v.empty() && v.front() == '"') v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
    return v;
}

namespace {

bool isAlnumByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// StrToIntA: the leading decimal number, 0 when there is none.
int leadingInt(const std::string& s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    bool any = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (v < 100000000) v = v * 10 + (s[i] - '0');
        ++i;
        any = true;
    }
    if (!any) return 0;
    return static_cast<int>(negative ? -v : v);
}

// A time part far out of range stays out of range but can be added to again
// without overflowing: any hour, minute or second beyond this is refused anyway.
int boundedTimePart(long long v)
{
    constexpr long long kBound = 1000000;
    return static_cast<int>(std::clamp(v, -kBound, kBound));
}

}  // namespace

std::string removeLeftoverTokens(const std::string& input)
{
    static const char* const kTokens[] = {"d",    "dd", "ddd", "dddd", "M",  "MM", "MMM", "MMMM", "y", "yy",
                                          "yyyy", "h",  "hh",  "n",    "nn", "t",  "tt",  "s",    "ss"};
    std::string text = input;
    for (const char* token : kTokens) {
        std::string lowerText = lower(text);
        std::string t = lower(token);
        size_t pos = lowerText.find(t);
        if (pos == std::string::npos) continue;
        size_t end = pos + t.size();
        bool before = pos > 0 && isAlnumByte(static_cast<unsigned char>(text[pos - 1]));
        bool after = end < text.size() && isAlnumByte(static_cast<unsigned char>(text[end]));
        if (before || after) continue;
        while (end < text.size() && !isAlnumByte(static_cast<unsigned char>(text[end])) && text[end] != ' ') ++end;
        text.erase(pos, end - pos);
    }
    return text;
}

bool isIntegerText(const std::string& value)
{
    std::string v = trimmed(value);
    size_t i = 0;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    if (i == v.size()) return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return true;
}

bool isNumberText(const std::string& value)
{
    std::string v = trimmed(value);
    size_t i = 0;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    size_t digits = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
        size_t expDigits = 0;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == v.size();
}

struct CValueFormatter::Reading {
    SystemTime time;
    const LocaleNames* names;
};

std::string CValueFormatter::FormatByTypeName(const std::string& dataType, const std::string& value,
                                              const std::string& dbFormat, const std::string& format)
{
    status = S_OK;
    // No type is the definitions' default, Text.
    if (dataType.empty() || sameNoCase(dataType, "Text")) return stripEnclosingQuotes(value);
    if (sameNoCase(dataType, "Integer") || sameNoCase(dataType, "Float")) {
        if (value.empty()) return "0";
        // A number goes into the statement as it stands, so it must be one.
        bool ok = sameNoCase(dataType, "Integer") ? isIntegerText(value) : isNumberText(value);
        if (!ok) {
            status = E_FAIL;
            return "";
        }
        return trimmed(value);
    }
    if (sameNoCase(dataType, "Memo")) return value;
    if (sameNoCase(dataType, "Boolean")) {
        std::string v = trimmed(value);
        for (const char* allowed : {"0", "1", "-1", "true", "false"})
            if (sameNoCase(v, allowed)) return v;
        status = E_FAIL;
        return "";
    }
    if (sameNoCase(dataType, "Date")) return ConvertDate(value, dbFormat, format);
    // A type nobody defines has no way into a statement: as "" it would let the
    // text around its marker join into something else ("-{x}-" into a comment).
    status = E_FAIL;
    return "";
}

std::string CValueFormatter::FormatByDbType(int typeCode, const std::string& value, const std::string& dbFormat,
                                            const std::string& format)
{
    status = S_OK;
    // clang-format off
    switch (typeCode) {
    case 7: case 133: case 134: case 135:
        return format.empty() ? value : ConvertDate(value, dbFormat, format);
    case 8: case 129: case 130:
        return stripEnclosingQuotes(value);
    default:
        return value;
    }
    // clang-format on
}

void CValueFormatter::Apply(Reading& r, const std::string& tokenIn, const std::string& textIn)
{
    std::string token = trimBlanks(tokenIn);
    std::string text = trimBlanks(textIn);
    SystemTime& t = r.time;
    const LocaleNames& names = *r.names;
    auto nameIndex = [&](const std::string(&list)[12], int count) {
        for (int i = 0; i < count; ++i)
            if (sameNoCase(list[i], text)) return i + 1;
        return 0;
    };
    auto weekday = [&](const std::string(&list)[7]) {
        int k = 0;
        for (int i = 0; i < 7; ++i)
            if (sameNoCase(list[i], text)) k = i + 1;
        if (k == 0) {
            status = E_FAIL;
            return 0;
        }
        int f = names.firstDayOfWeek + 1;
        return ((k - f) % 7 + 7) % 7;
    };
    auto am = [&] {
        if (t.hour == 12) t.hour = 0;
    };
    auto pm = [&] {
        if (t.hour != 12) t.hour += 12;
    };
    std::string lowerToken = lower(token);
    if (lowerToken == "d" || lowerToken == "dd") {
        t.day = leadingInt(text);
        dateSeen = true;
    } else if (lowerToken == "ddd") {
        t.dayOfWeek = weekday(names.abbrevDays);
        dateSeen = true;
    } else if (lowerToken == "dddd") {
        t.dayOfWeek = weekday(names.days);
        dateSeen = true;
    } else if (lowerToken == "m" || lowerToken == "mm") {
        t.month = leadingInt(text);
        dateSeen = true;
    } else if (lowerToken == "mmm" || lowerToken == "mmmm") {
        t.month = nameIndex(lowerToken == "mmm" ? names.abbrevMonths : names.months, 12);
        if (t.month == 0) status = E_FAIL;
        dateSeen = true;
    } else if (lowerToken == "y" || lowerToken == "yy" || lowerToken == "yyyy") {
        int y = leadingInt(text);
        if (y < 1000) y += y > 70 ? 1900 : 2000;
        t.year = y;
        dateSeen = true;
    } else if (token == "h" || token == "hh") {
        t.hour = boundedTimePart(static_cast<long long>(t.hour) + leadingInt(text));
        timeSeen = true;
    } else if (token == "H" || token == "HH") {
        t.hour = boundedTimePart(leadingInt(text));
        timeSeen = true;
    } else if (token == "n" || token == "nn") {
        t.minute = boundedTimePart(leadingInt(text));
        timeSeen = true;
    } else if (lowerToken == "t") {
        if (sameNoCase(text, names.am) || (!text.empty() && sameNoCase(text, names.am.substr(0, 1))))
            am();
        else if (sameNoCase(text, names.pm) || (!text.empty() && sameNoCase(text, names.pm.substr(0, 1))) ||
                 sameNoCase(text, "P"))
            pm();
        else
            am();
        timeSeen = true;
    } else if (lowerToken == "tt") {
        if (sameNoCase(text, names.am))
            am();
        else if (sameNoCase(text, names.pm) || sameNoCase(text, "PM"))
            pm();
        else
            am();
        timeSeen = true;
    } else if (lowerToken == "s" || lowerToken == "ss") {
        t.second = boundedTimePart(leadingInt(text));
        timeSeen = true;
    }
}

std::string CValueFormatter::ConvertDate(const std::string& valueIn, const std::string& dbFormatIn,
                                         const std::string& formatIn)
{
    status = S_OK;
    dateSeen = timeSeen = false;
    std::string value = trimBlanks(valueIn);
    std::string dbFormat = trimBlanks(dbFormatIn);
    std::string format = trimBlanks(formatIn);
    if (dbFormat.empty()) dbFormat = "yyyy-mm-dd HH:nn";
    if (value.empty() || format.empty()) {
        status = E_FAIL;
        return "";
    }
    auto named = [](std::string& f) {
        static const std::pair<const char*, const char*> kNamed[] = {
            {"GeneralDate", "m/d/yy, hh:nn:ss tt"},
            {"LongDate", "dddd, mmmm dd, yyyy"},
            {"ShortDate", "m/d/yy"},
            {"LongTime", "H:nn:ss tt"},
            {"ShortTime", "HH:nn"},
        };
        for (const auto& [name, picture] : kNamed) {
            if (sameNoCase(f, name)) {
                f = picture;
                return;
            }
        }
    };
    named(dbFormat);
    named(format);
    for (std::string* f : {&dbFormat, &format}) {
        *f = replaceAll(*f, "AM/PM", "tt");
        *f = replaceAll(*f, "A/P", "t");
    }

    const LocaleNames& names = threadLocaleNames();
    Reading r{SystemTime(), &names};
    // Pair the tokens of the format with the parts of the value.
    size_t tokenStart = 0;
    bool inSeparator = false;
    bool stopped = false;
    for (size_t i = 0; i < format.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(format[i]);
        if (isAlnumByte(c) && c < 0x80) {
            inSeparator = false;
            continue;
        }
        if (inSeparator) continue;
        inSeparator = true;
        // A separator outside ASCII is found whole, never inside another character.
        const size_t charLength = c >= 0x80 ? zv::text::utf8CharLength(format, i) : 1;
        std::string separator = format.substr(i, charLength);
        size_t p = value.find(separator);
        if (p != std::string::npos) {
            std::string part = value.substr(0, p);
            value = trimBlanks(value.substr(p + separator.size()));
            std::string token = format.substr(tokenStart, i - tokenStart);
            tokenStart = i + charLength;
            Apply(r, token, part);
        } else {
            size_t run = 0;
            while (run < value.size() && isAlnumByte(static_cast<unsigned char>(value[run]))) ++run;
            Apply(r, format.substr(tokenStart, i - tokenStart), trimBlanks(value.substr(0, run)));
            stopped = true;
            break;
        }
    }
    if (!stopped) Apply(r, format.substr(tokenStart), value);

    // Date pictures first (in the database format "m" is the month), then time pictures ("n" the minute).
    Picture picture;
    bool inQuote = false;
    std::string withMonths;
    for (char ch : dbFormat) {
        if (ch == '\'') inQuote = !inQuote;
        withMonths += (!inQuote && ch == 'm') ? 'M' : ch;
    }
    picture = patternPicture(withMonths);
    Picture dated;
    bool dateWritten = formatDatePicture(r.time, picture, names, &dated);
    if (!dateWritten) {
        if (dateSeen) {
            status = E_FAIL;
            return "";
        }
        dated = picture;
    }
    for (auto& piece : dated)
        if (!piece.literal) piece.text = replaceAll(piece.text, "n", "m");
    Picture timed;
    bool timeWritten = formatTimePicture(r.time, dated, names, &timed);
    std::string timeText;
    if (!timeWritten) {
        if (timeSeen) {
            status = E_FAIL;
            return "";
        }
    } else {
        timeText = cutText(pictureText(timed), 255);
    }
    if (!dateWritten && !timeWritten) {
        status = E_FAIL;
        return "";
    }
    return removeLeftoverTokens(timeText);
}

}  // namespace zv::database
