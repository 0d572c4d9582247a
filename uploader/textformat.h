#pragma once
// printf-style filling of texts that come from translation files. The format is
// data, so every conversion is checked against the argument it would take: a
// format that asks for more arguments, or for another type, than the caller
// gives is refused rather than read past its arguments.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zv::uploader {

using TextArg = std::variant<int64_t, double, std::string>;

// Conversions: %d %i %u %x %X %o for integers, %f %F %e %E %g %G for doubles,
// %s for strings, %% for a percent sign; flags "-+ #0", a width and a precision
// of up to three digits each, length modifiers (h, l, ll, I64, ...) accepted and
// ignored. Anything else, a missing argument or a wrong type gives nullopt.
// Arguments beyond those the format uses are ignored.
std::optional<std::string> formatChecked(std::string_view format, std::initializer_list<TextArg> args);

}  // namespace zv::uploader
