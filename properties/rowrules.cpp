#include "rowrules.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/logclient/logclient.h"
#include "platform/text/utf.h"
#include "proplist.h"

namespace zv::properties {

int kindForProperty(int type, bool customDialog, bool readOnly)
{
    switch (type) {
    case 1: return customDialog ? (readOnly ? ckDialog : ckTextDialog) : ckText;
    case 2: return customDialog ? ckEditListDialog : ckEditList;
    case 3: return customDialog ? ckListDialog : ckList;
    case 4: return ckYesNo;
    case 5: return ckPassword;
    default: return ckReadOnly;
    }
}

std::optional<std::string> dataTypeCode(int dataType)
{
    static const char* const kCodes[] = {"0", "t", "n", "b", "a"};
    if (dataType < 0 || dataType > 4) return std::nullopt;
    return std::string(kCodes[dataType]);
}

std::string trimBlanks(const std::string& text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool isIdentifier(const std::string& text)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (text.empty() || !letter(text[0])) return false;
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

bool sameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

ValidationResult validateValue(const ValidationInput& in)
{
    ValidationResult r;
    std::string value = in.pending;
    bool rewritten = false;
    if (in.required == "T") {
        value = trimBlanks(value);
        rewritten = true;
        if (value.empty()) return {false, "PW_VALIDATION_REQUIRED", std::nullopt};
    } else if (in.required == "F") {
        value = trimBlanks(value);
        rewritten = true;
        if (value.empty()) return r;  // "____" stays as the list wrote it
    }
    if (in.fromListOnly == "T") {
        for (const std::string& v : in.choiceValues)
            if (sameNoCase(v, value)) return r;
        return {false, "PW_VALIDATION_LIST", std::nullopt};
    }
    if (in.dataType == "a") {
        value = trimBlanks(value);
        rewritten = true;
        if (!isIdentifier(value)) return {false, "PW_VALIDATION_NAME", std::nullopt};
    } else if (in.dataType == "n") {
        value = trimBlanks(value);
        rewritten = true;
        if (!isDigits(value)) return {false, "PW_VALIDATION_NUMBER", std::nullopt};
    }
    if (rewritten) r.stored = value;
    return r;
}

int leadingInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > INT_MAX) v = INT_MAX;  // an absurd number must not wrap into a plausible one
    }
    return int(negative ? -v : v);
}

std::optional<int> tabFromOption(const std::string& text)
{
    std::string t = trimBlanks(text);
    if (t.empty()) return std::nullopt;
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i >= t.size() || !isDigits(t.substr(i))) return std::nullopt;
    int v = leadingInt(t);
    return (v >= 1 && v <= 3) ? v - 1 : 0;
}

std::string cutText(std::string text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    text.resize(zv::text::truncateUtf8(text, maxBytes).size());
    return text;
}

void traceText(int level, const std::string& text) { zv::logTrace(level, "Properties", cutText(text, 1023)); }

FrameLayout layoutFrame(int w, int h, int p)
{
    FrameLayout l;
    l.tabs = {0, 0, w, 21};
    l.infoBars = {0, 21, w, 18};
    l.lists = {0, 39, w, h - 39};
    l.toolbar = {0, 39, w, 24};
    // The minimum only applies when the window is too short for the stored position.
    if (p + 63 > h) {
        p = h - 63;
        if (p < 54) p = 54;
    }
    l.splitterPos = p;
    l.tree = {0, 63, w, p};
    l.splitter = {0, 63 + p, w, 4};
    l.actions = {0, 67 + p, w, h - p - 67};
    return l;
}

int clampSplitterDrop(int y, int treeTop, int actionsBottom)
{
    if (y < treeTop + 22) y = treeTop + 22;
    if (y > actionsBottom - 45) y = actionsBottom - 45;
    return y;
}

}  // namespace zv::properties
