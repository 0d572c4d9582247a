#pragma once
// The names a locale gives dates: months, days of the week, the AM and PM
// designators, the era and the first day of the week. The thread's locale is
// the one LC_ALL, LC_TIME or LANG names ("C" reads as American English).

#include <string>

namespace zv::database {

struct LocaleNames {
    std::string months[12], abbrevMonths[12];
    std::string days[7], abbrevDays[7];  // Monday first
    std::string am, pm;
    std::string era;
    int firstDayOfWeek = 6;  // 0 Monday .. 6 Sunday
};

const LocaleNames& threadLocaleNames();
std::string threadLocaleName();

}  // namespace zv::database
