/*
 * Formats date and time pictures into text pieces. Each pass walks the pattern pieces of a
 * Picture, turns quoted text and the picture runs it knows into literal text, and leaves every
 * other character as pattern for a later pass. formatDatePicture and formatTimePicture check their
 * fields first and answer false without writing when one is out of range. A caller runs the date
 * pass, then the time pass on its output, and joins the pieces with pictureText.
 */
#include "datepicture.h"

#include <cstdio>

#include "platform/text/utf.h"

namespace zv::database {

namespace {

// 2000 is a leap year, 1900 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool validDate(const SystemTime& t)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    // February gets a 29th day only in a leap year, so 29 February 2023 is rejected.
    return t.day <= days[t.month - 1] + (t.month == 2 && leap(t.year) ? 1 : 0);
}

// 0 Monday .. 6 Sunday.
int weekday(int y, int m, int d)
{
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    // Example 1 January 2024: m < 3 makes y 2023, so 2023 + 505 - 20 + 5 + 0 + 1 = 2514 and 2514 %
    // 7 = 1, counted from Sunday as 0; the shift gives (1 + 6) % 7 = 0, Monday.
    int sunday0 = (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + d) % 7;
    return (sunday0 + 6) % 7;
}

std::string number(int v, int width)
{
    char buf[16];
    // Zero-padded to at least width digits; a longer value keeps all its digits, so number(12345,
    // 4) gives "12345".
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Cut at a whole UTF-8 character, so a multi-byte designator is never split.
std::string firstCharacter(const std::string& s) { return s.substr(0, zv::text::utf8CharLength(s, 0)); }

// Runs over the pattern pieces: quoted text becomes literal, a run of one
// picture character is handed to expand (which answers false when the
// character is no picture of this pass), everything else stays pattern.
template <class Expand> Picture runPass(const Picture& in, Expand expand)
{
    Picture out;
    // Neighbouring pieces of the same kind are merged and empty text is dropped, so the output
    // alternates literal and pattern pieces.
    auto add = [&](std::string text, bool literal) {
        if (text.empty()) return;
        if (!out.empty() && out.back().literal == literal)
            out.back().text += text;
        else
            out.push_back({std::move(text), literal});
    };
    for (const auto& piece : in) {
        if (piece.literal) {
            add(piece.text, true);
            continue;
        }
        const std::string& s = piece.text;
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            if (c == '\'') {
                std::string lit;
                ++i;
                while (i < s.size()) {
                    if (s[i] == '\'') {
                        // Inside quotes '' is one quote; a quote that never closes makes the rest
                        // of the piece literal.
                        if (i + 1 < s.size() && s[i + 1] == '\'') {
                            lit += '\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    lit += s[i++];
                }
                add(lit, true);
                continue;
            }
            size_t run = 1;
            while (i + run < s.size() && s[i + run] == c) ++run;
            std::string text;
            if (expand(c, run, &text)) {
                add(text, true);
            } else {
                // A character this pass does not know stays pattern: "yyyy-MM" on 5 March 2024
                // gives literal "2024", pattern "-", literal "03".
                add(std::string(run, c), false);
            }
            i += run;
        }
    }
    return out;
}

}  // namespace

Picture patternPicture(const std::string& text) { return text.empty() ? Picture{} : Picture{{text, false}}; }

std::string pictureText(const Picture& picture)
{
    std::string out;
    for (const auto& p : picture) out += p.text;
    return out;
}

bool formatDatePicture(const SystemTime& t, const Picture& in, const LocaleNames& names, Picture* out)
{
    if (!validDate(t)) return false;
    int dow = weekday(t.year, t.month, t.day);
    *out = runPass(in, [&](char c, size_t run, std::string* text) {
        switch (c) {
        case 'd':
            *text = run == 1   ? number(t.day, 1)
                    : run == 2 ? number(t.day, 2)
                    : run == 3 ? names.abbrevDays[dow]
                               : names.days[dow];
            return true;
        case 'M':
            *text = run == 1   ? number(t.month, 1)
                    : run == 2 ? number(t.month, 2)
                    : run == 3 ? names.abbrevMonths[t.month - 1]
                               : names.months[t.month - 1];
            return true;
        case 'y':
            *text = run == 1 ? number(t.year % 100, 1) : run == 2 ? number(t.year % 100, 2) : number(t.year, 4);
            return true;
        case 'g': *text = names.era; return true;
        default: return false;
        }
    });
    return true;
}

bool formatTimePicture(const SystemTime& t, const Picture& in, const LocaleNames& names, Picture* out)
{
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
        t.milliseconds < 0 || t.milliseconds > 999)
        return false;
    // Hours 0 and 12 become 12, 13 becomes 1.
    int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    const std::string& designator = t.hour < 12 ? names.am : names.pm;
    *out = runPass(in, [&](char c, size_t run, std::string* text) {
        switch (c) {
        // Two or more letters give two digits.
        case 'h': *text = number(h12, run == 1 ? 1 : 2); return true;
        case 'H': *text = number(t.hour, run == 1 ? 1 : 2); return true;
        case 'm': *text = number(t.minute, run == 1 ? 1 : 2); return true;
        case 's': *text = number(t.second, run == 1 ? 1 : 2); return true;
        // "t" gives the first character of the AM or PM designator, "tt" or longer runs the whole
        // designator.
        case 't': *text = run == 1 ? firstCharacter(designator) : designator; return true;
        default: return false;
        }
    });
    return true;
}

}  // namespace zv::database
