#pragma once
// A seeded generator of the patterns people search with and the texts they
// search (for differential tests against PCRE2): word lists of 10 to 5,000 real
// words, with and without word boundaries and groups, string and comment
// patterns, repeated groups over long runs and backtracking verbs, on prose,
// code and long single lines. Each pattern is written in PCRE2's syntax and,
// where it can be, in the pattern object's ("{...}" captures, "(...)" groups,
// "!" not here, "|" between single atoms).
//
// ZV_REALISTIC_CASES sets how many patterns a test draws (more than its few by
// default), ZV_REALISTIC_TEXT_KB the largest text (else some hundreds of KB).

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

struct RealisticPattern {
    std::u16string pcre;
    std::u16string ours;  // empty where the pattern object's syntax cannot say it
    std::string kind;
};

// A number from the environment variable name, else fallback.
inline size_t fromEnvironment(const char* name, size_t fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    return size_t(std::strtoull(value, nullptr, 10));
}

class RealisticPatterns {
public:
    explicit RealisticPatterns(uint32_t seed) : rng_(seed) {}

    // How many patterns a test draws.
    static size_t count(size_t fallback) { return fromEnvironment("ZV_REALISTIC_CASES", fallback); }
    // The largest text, in code units.
    static size_t largestText(size_t fallback)
    {
        return fromEnvironment("ZV_REALISTIC_TEXT_KB", fallback / 1024) * 1024;
    }

    RealisticPattern pattern()
    {
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3: return wordList();
        case 4:
        case 5: return stringPattern();
        case 6: return commentPattern();
        case 7:
        case 8: return repeatedGroup();
        default: return verb();
        }
    }

    // Prose, code or one long line, of about size code units, holding words of the lists now and then.
    std::u16string text(size_t size)
    {
        switch (pick(3)) {
        case 0: return prose(size);
        case 1: return code(size);
        default: return longLine(size);
        }
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Real words, and their pairs where a list needs more (up to thousands).
    static std::u16string word(size_t i)
    {
        static const char* const kWords[] = {
            "time",      "year",     "people",   "way",        "day",       "man",         "thing",      "woman",
            "life",      "child",    "world",    "school",     "state",     "family",      "student",    "group",
            "country",   "problem",  "hand",     "part",       "place",     "case",        "week",       "company",
            "system",    "program",  "question", "work",       "number",    "night",       "point",      "home",
            "water",     "room",     "mother",   "area",       "money",     "story",       "fact",       "month",
            "lot",       "right",    "study",    "book",       "eye",       "job",         "word",       "business",
            "issue",     "side",     "kind",     "head",       "house",     "service",     "friend",     "father",
            "power",     "hour",     "game",     "line",       "end",       "member",      "law",        "car",
            "city",      "name",     "team",     "minute",     "idea",      "kid",         "body",       "information",
            "back",      "parent",   "face",     "others",     "level",     "office",      "door",       "health",
            "person",    "art",      "war",      "history",    "party",     "result",      "change",     "morning",
            "reason",    "research", "girl",     "guy",        "moment",    "air",         "teacher",    "force",
            "education", "foot",     "boy",      "age",        "policy",    "process",     "music",      "market",
            "sense",     "nation",   "plan",     "college",    "interest",  "death",       "experience", "effect",
            "use",       "class",    "control",  "care",       "field",     "development", "role",       "effort",
            "rate",      "heart",    "drug",     "show",       "leader",    "light",       "voice",      "wife",
            "police",    "mind",     "price",    "report",     "decision",  "son",         "view",       "relationship",
            "town",      "road",     "arm",      "difference", "value",     "building",    "action",     "model",
            "season",    "society",  "tax",      "director",   "position",  "player",      "record",     "paper",
            "space",     "ground",   "form",     "event",      "official",  "matter",      "center",     "couple",
            "site",      "project",  "activity", "star",       "table",     "need",        "court",      "oil",
            "situation", "cost",     "industry", "figure",     "street",    "image",       "phone",      "data",
            "picture",   "practice", "piece",    "land",       "product",   "doctor",      "wall",       "patient",
            "worker",    "news",     "test",     "movie",      "north",     "love",        "support",    "technology",
            "step",      "baby",     "computer", "type",       "attention", "film",
        };
        constexpr size_t n = sizeof(kWords) / sizeof(kWords[0]);
        std::string w = kWords[i % n];
        if (i >= n) w += kWords[(i / n + i) % n];
        if (i >= n * n) w += std::to_string(i / (n * n));
        return std::u16string(w.begin(), w.end());
    }

private:
    // How many words a list holds: mostly tens or hundreds, now and then thousands.
    size_t listLength()
    {
        static const size_t kLengths[] = {10, 25, 60, 100, 250, 500, 1000, 2000, 3500, 5000};
        const int i = pick(14);
        return kLengths[i < 10 ? i : i - 10];
    }

    RealisticPattern wordList()
    {
        const size_t n = listLength();
        const size_t first = size_t(pick(200));
        listFirst_ = first;
        listLength_ = n;
        std::u16string inner, bare, ours;
        for (size_t i = 0; i < n; ++i) {
            const std::u16string w = word(first + i * 7);
            inner += (i ? u"|" : u"") + w;
            bare += (i ? u"|(?:" : u"(?:") + w + u")";
            ours += (i ? u"|(" : u"(") + w + u")";
        }
        const std::string size = std::to_string(n);
        switch (pick(6)) {
        case 0: return {u"(" + bare + u")", u"{" + ours + u"}", "word list in a group of " + size};
        case 1: return {bare, ours, "bare word list of " + size};
        case 2:
            return {u"(" + bare + u")(?![a-zA-Z0-9])", u"{" + ours + u"}!\\a",
                    "word list not before a letter, " + size};
        case 3: return {u"\\b(?:" + inner + u")\\b", u"", "word list within \\b of " + size};
        case 4: return {u"\\b(" + inner + u")\\b", u"", "word list in a group within \\b of " + size};
        default: return {inner, u"", "bare alternation of " + size};
        }
    }

    RealisticPattern stringPattern()
    {
        switch (pick(4)) {
        case 0: return {u"\"(?:[^\"\\\\]|\\\\.)*\"", u"\"([^\"\\\\]|(\\\\.))*\"", "string with escapes"};
        case 1: return {u"'[^']*'", u"'[^']*'", "single-quoted string"};
        case 2: return {u"(\"|')(?:(?!\\1)[^\\\\]|\\\\.)*\\1", u"", "string of either quote"};
        default: return {u"\"(?:[^\"\\\\]++|\\\\.)*+\"", u"", "string with possessive repeats"};
        }
    }

    RealisticPattern commentPattern()
    {
        switch (pick(3)) {
        case 0: return {u"/\\*(?:(?!\\*/).)*\\*/", u"/\\*(!(\\*/).)*\\*/", "block comment"};
        case 1: return {u"/\\*.*?\\*/", u"/\\*.*?\\*/", "lazy block comment"};
        default: return {u"//[^\\r\\n]*", u"", "line comment"};
        }
    }

    RealisticPattern repeatedGroup()
    {
        switch (pick(6)) {
        case 0: return {u"(?:a|b)*x", u"(a|b)*x", "alternation repeated over a run"};
        case 1: return {u"(?:[A-Za-z0-9+/]{4})+(?:[A-Za-z0-9+/]{2}==)?", u"", "base64 run"};
        case 2: return {u"((?:[a-zA-Z]+ )+)end", u"{(\\c+ )+}end", "words repeated before a word"};
        case 3: return {u"(?:\\w+\\s*,\\s*)+\\w+", u"", "comma-separated list"};
        case 4: return {u"(?:ab|cd)+", u"((ab)|(cd))+", "pairs repeated"};
        default: return {u"([0-9]+)(?:\\.([0-9]+))*", u"{\\d+}(\\.{\\d+})*", "dotted numbers"};
        }
    }

    RealisticPattern verb()
    {
        switch (pick(6)) {
        case 0: return {u"(a(*SKIP:n)b|ac)", u"", "skip to a mark never set"};
        case 1: return {u"a+(*COMMIT)b", u"", "commit"};
        case 2: return {u"(*MARK:m)x|y(*SKIP)z", u"", "mark and skip"};
        case 3: return {u"[a-z]+(*PRUNE)\\d", u"", "prune"};
        case 4: return {u"(?:a(*THEN)b|ac)", u"", "then"};
        default: return {u"a(*MARK:n)[a-z]*(*SKIP:n)q|ad", u"", "skip to a mark set"};
        }
    }

    // A word of the last list drawn, or another one.
    std::u16string someWord()
    {
        if (listLength_ && pick(200) == 0) return word(listFirst_ + size_t(pick(int(listLength_))) * 7);
        return word(size_t(pick(400)) + 3);
    }

    std::u16string prose(size_t size)
    {
        std::u16string s;
        size_t column = 0;
        while (s.size() < size) {
            const std::u16string w = someWord();
            s += w;
            column += w.size() + 1;
            if (column > 72) {
                s += pick(8) ? u".\n" : u"\n";
                column = 0;
            } else {
                static const char16_t* const kBetween[] = {u" ", u" ", u" ", u", ", u" \"", u"\" ", u" a", u" ab "};
                s += kBetween[pick(8)];
            }
        }
        return s;
    }

    std::u16string code(size_t size)
    {
        std::u16string s;
        while (s.size() < size) {
            switch (pick(6)) {
            case 0:
                s += u"    int " + someWord() + u" = 42; // " + someWord() + u" of the " + someWord() + u"\n";
                break;
            case 1:
                s += u"    print(\"" + someWord() + u" \\\"" + someWord() + u"\\\" ok\", '" + someWord() + u"');\n";
                break;
            case 2: s += u"/* " + someWord() + u" * " + someWord() + u"\n   " + someWord() + u" */\n"; break;
            case 3: s += u"    if (a || b) { cd = abcdab + 1.2.3; }\n"; break;
            case 4: s += u"    call(" + someWord() + u", " + someWord() + u" ," + someWord() + u");\n"; break;
            default: s += u"}\n"; break;
            }
        }
        return s;
    }

    // One line (an embedded image, minified code): base64 with quotes, commas and words now and then.
    std::u16string longLine(size_t size)
    {
        static const char16_t kBase64[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::u16string s = u"<img src=\"data:image/png;base64,";
        while (s.size() < size) {
            for (int i = 0; i < 60; ++i) s += kBase64[pick(64)];
            switch (pick(40)) {
            case 0: s += u"\" alt='" + someWord() + u"' \""; break;
            case 1: s += u" " + someWord() + u" "; break;
            case 2: s += u", ab, "; break;
            case 3: s += u"/* x */"; break;
            default: break;
            }
        }
        return s + u"==\">";
    }

    std::mt19937 rng_;
    size_t listFirst_ = 0;
    size_t listLength_ = 0;
};

}  // namespace zv::test
