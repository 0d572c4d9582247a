/*
 * Implements the database library's text helpers on top of the platform text routines and ICU:
 * case-blind equality, comparison in locale order, trimming, case mapping, substring replacement
 * and formatting to a byte limit. Only compareLocale keeps state. It holds one process-wide
 * collator behind a mutex and rebuilds it when the environment's locale changes.
 */
#include "ansitext.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include "platform/text/text.h"
#include "platform/text/utf.h"

namespace zv::database {

namespace {

// The collation locale follows LC_ALL, LC_COLLATE and LANG as the C library does.
std::string collationLocale()
{
    // The first variable that is set and non-empty decides, with its codeset and modifier dropped.
    // For example, "de_DE.UTF-8" gives "de_DE", and "C.UTF-8" becomes "C" and therefore
    // "en_US_POSIX".
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string name = v;
            size_t cut = name.find_first_of(".@");
            if (cut != std::string::npos) name.resize(cut);
            if (name == "C" || name == "POSIX") return "en_US_POSIX";
            return name;
        }
    }
    return "en_US_POSIX";
}

struct CollatorCache {
    std::mutex mutex;
    std::string locale;
    std::unique_ptr<icu::Collator> collator;
};

}  // namespace

bool sameNoCase(std::string_view a, std::string_view b) { return zv::text::equalsNoCase(a, b); }

int compareLocale(std::string_view a, std::string_view b)
{
    static CollatorCache cache;
    std::lock_guard lock(cache.mutex);
    std::string locale = collationLocale();
    // The environment is read on every call, so a changed locale rebuilds the collator. A failed
    // creation leaves it null, and byte order is used until the locale changes again.
    if (!cache.collator || locale != cache.locale) {
        UErrorCode status = U_ZERO_ERROR;
        cache.collator.reset(icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
        if (U_FAILURE(status)) cache.collator.reset();
        if (cache.collator) cache.collator->setStrength(icu::Collator::TERTIARY);
        cache.locale = locale;
    }
    if (!cache.collator) return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r =
        cache.collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string cutText(std::string_view s, size_t maxBytes) { return std::string(zv::text::truncateUtf8(s, maxBytes)); }

std::string trimmed(std::string_view s) { return std::string(zv::text::trim(s)); }

std::string trimBlanks(std::string_view s)
{
    // Only the space character is trimmed: for "  a b  ", b = 2 and e = 4, which gives "a b". Tabs
    // stay.
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string upper(std::string_view s) { return zv::text::toUpper(s); }

std::string lower(std::string_view s) { return zv::text::toLower(s); }

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty pattern would match at every position without moving forward, so the text is
    // returned unchanged.
    if (from.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    for (;;) {
        // Matches are taken left to right without overlap: "aaa" with from "aa" and to "b" gives
        // "ba".
        size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::string formatLimited(size_t limit, const char* format, ...)
{
    // vsnprintf writes at most limit bytes plus the terminator. A longer result is cut there,
    // possibly inside a UTF-8 character, and cutText then drops that partial character.
    std::vector<char> buf(limit + 1);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    return cutText(buf.data(), limit);
}

}  // namespace zv::database
