#pragma once
// Our formatter of date and time pictures, with the rules of the national
// language functions the parameter formatting was written for: "d", "dd",
// "ddd", "dddd", "M".."MMMM", "y", "yy", "yyyy", "g" for dates; "h", "hh", "H",
// "HH", "m", "mm", "s", "ss", "t", "tt" for times; text in single quotes is
// copied, '' stands for a quote, every other character is copied.
//
// A picture is a list of pieces: the first pass formats the date pictures of
// the pattern pieces and turns them (and quoted text) into literal pieces, so
// that the time pass never reads month or day names as time pictures.

#include <string>
#include <vector>

#include "localenames.h"

namespace zv::database {

struct SystemTime {
    int year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

struct PicturePiece {
    std::string text;
    bool literal = false;
};
using Picture = std::vector<PicturePiece>;

Picture patternPicture(const std::string& text);
std::string pictureText(const Picture& picture);

// False (nothing written) for a date that does not exist: a year before 1601
// or after 30827, a month outside 1..12, a day the month does not have.
bool formatDatePicture(const SystemTime& t, const Picture& in, const LocaleNames& names, Picture* out);
// False for an hour above 23, a minute or second above 59.
bool formatTimePicture(const SystemTime& t, const Picture& in, const LocaleNames& names, Picture* out);

}  // namespace zv::database
