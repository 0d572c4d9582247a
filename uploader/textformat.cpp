/*
 * Walks a printf-style format one character at a time, copying literal text and, for each
 * conversion, parsing flags, width, precision and length modifiers before taking the next argument
 * in order. Each conversion is rebuilt from only the parsed pieces and its own letter, then handed
 * to snprintf with a value of the type that letter needs, so the format text never decides how an
 * argument is read. Strings are truncated and padded here instead of by snprintf. Any parse limit,
 * missing argument or type mismatch makes the whole result nullopt.
 */
#include "textformat.h"

#include <cstdio>
#include <vector>

#include "platform/text/utf.h"

namespace zv::uploader {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> formatChecked(std::string_view format, std::initializer_list<TextArg> args)
{
    // Pointers let the arguments be taken one by one through the index next, which counts the
    // conversions used so far.
    std::vector<const TextArg*> list;
    for (const TextArg& a : args) list.push_back(&a);
    size_t next = 0;

    std::string out;
    out.reserve(format.size() + 32);
    size_t i = 0;
    while (i < format.size()) {
        char ch = format[i];
        if (ch != '%') {
            out += ch;
            ++i;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::string flags;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            flags += format[i++];
        // Repeated flags are accepted up to five characters, as in "-0" or "--+"; a longer run
        // such as "------" rejects the format.
        if (flags.size() > 5) return std::nullopt;
        std::string width;
        while (i < format.size() && isDigit(format[i])) width += format[i++];
        std::string precision;
        bool hasPrecision = false;
        if (i < format.size() && format[i] == '.') {
            hasPrecision = true;
            ++i;
            while (i < format.size() && isDigit(format[i])) precision += format[i++];
        }
        // Width and precision are capped at three digits each, so "%999d" passes while "%1000d"
        // fails.
        if (width.size() > 3 || precision.size() > 3) return std::nullopt;
        // Length modifiers say nothing here: the argument's own type decides.
        if (format.compare(i, 3, "I64") == 0 || format.compare(i, 3, "I32") == 0) {
            i += 3;
        } else {
            while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) ++i;
        }
        // A format ending after "%" or its modifiers, such as "50%", has no conversion letter and
        // fails.
        if (i >= format.size()) return std::nullopt;
        char conv = format[i++];

        // Example: "%-05.2lld" gives flags "-0", width "5" and precision "2", and its ll was
        // skipped above, so this is "%-05.2" until the integer case appends its own "ll" and
        // letter.
        std::string conversion = "%" + flags + width + (hasPrecision ? "." + precision : "");
        if (next >= list.size()) return std::nullopt;
        const TextArg& arg = *list[next++];
        char buf[512];
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const int64_t* v = std::get_if<int64_t>(&arg);
            if (!v) return std::nullopt;
            // Every integer argument is int64_t, so the length is always ll; the unsigned letters
            // reinterpret the value, so -1 with %x prints ffffffffffffffff.
            conversion += "ll";
            conversion += conv;
            if (conv == 'd' || conv == 'i')
                std::snprintf(buf, sizeof buf, conversion.c_str(), static_cast<long long>(*v));
            else
                std::snprintf(buf, sizeof buf, conversion.c_str(), static_cast<unsigned long long>(*v));
            out += buf;
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            const double* v = std::get_if<double>(&arg);
            if (!v) return std::nullopt;
            conversion += conv;
            std::snprintf(buf, sizeof buf, conversion.c_str(), *v);
            out += buf;
            break;
        }
        case 's': {
            const std::string* v = std::get_if<std::string>(&arg);
            if (!v) return std::nullopt;
            std::string_view text = *v;
            if (hasPrecision)
                text = zv::text::truncateUtf8(text, static_cast<size_t>(precision.empty() ? 0 : std::stoi(precision)));
            size_t w = width.empty() ? 0 : static_cast<size_t>(std::stoi(width));
            // Padding counts bytes of the possibly truncated text: width 8 and "abcde" give three
            // spaces, after the text with the "-" flag and before it otherwise; the "0" flag has
            // no effect on strings.
            std::string pad(w > text.size() ? w - text.size() : 0, ' ');
            if (flags.find('-') != std::string::npos)
                out.append(text).append(pad);
            else
                out.append(pad).append(text);
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace zv::uploader
