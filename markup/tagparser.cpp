#include "tagparser.h"

#include <algorithm>
#include <map>

#include "charclass.h"
#include "platform/text/text.h"
#include "tagscan.h"

namespace zv::markup {

namespace {

constexpr std::u16string_view kTrue = u"true";

// An unquoted value that was changed must be quoted when it holds anything
// that would end it early or be read as more of the tag.
bool needsQuotes(std::u16string_view v)
{
    for (char16_t c : v) {
        if (isSpace(c) || c == u'"' || c == u'\'' || c == u'=' || c == u'<' || c == u'>' || c == u'`') return true;
    }
    return !v.empty() && v.back() == u'/';
}

size_t skipSpaces(std::u16string_view s, size_t i, size_t end)
{
    while (i < end && isSpace(s[i])) ++i;
    return i;
}

bool closesItself(std::u16string_view text) { return text.size() >= 2 && text[text.size() - 2] == u'/'; }

// One attribute as parsing meets it; positions index the tag's text.
struct Scanned {
    enum Form : uint8_t { Bare, Unquoted, Quoted };
    size_t start = 0;  // the name
    size_t nameEnd = 0;
    size_t valueStart = 0;  // the value without its quotes; both nameEnd for a bare attribute
    size_t valueEnd = 0;
    size_t next = 0;  // where parsing goes on
    Form form = Bare;
    bool closed = false;  // a quoted value that has its closing quote

    // The end of the attribute as written: its name, or its value with the closing quote.
    size_t end() const { return form == Bare ? nameEnd : form == Quoted && closed ? valueEnd + 1 : valueEnd; }
    // Whatever follows an unquoted value or an unclosed quote without white space joins the value.
    bool takesWhatFollows() const { return form == Unquoted || (form == Quoted && !closed); }
};

// Calls f for each attribute of a start tag, in the order parsing reads them.
template <class F> void scanAttributes(std::u16string_view text, size_t nameLength, F&& f)
{
    if (text.empty() || nameLength == 0) return;
    const size_t end = text.size() - 1;  // the ">"
    size_t i = nameLength + 1;
    while (i < end) {
        Scanned a;
        a.start = findAttributeStart(text, i, end);
        if (a.start == std::u16string_view::npos) break;
        size_t q = a.start;
        while (q < end && isNameChar(text[q])) ++q;
        a.nameEnd = a.valueStart = a.valueEnd = q;
        size_t r = q;
        while (r < end && text[r] != u'=' && !isLetter(text[r])) ++r;
        if (r < end && text[r] == u'=') {
            size_t s = skipSpaces(text, r + 1, end);
            if (s < end && text[s] == u'"') {
                size_t close = s + 1;
                while (close < end && text[close] != u'"') ++close;
                a.form = Scanned::Quoted;
                a.valueStart = s + 1;
                a.valueEnd = close;
                a.closed = close < end;
                a.next = a.closed ? close + 1 : end;
            } else {
                size_t ws = s;
                while (ws < end && !isSpace(text[ws])) ++ws;
                a.form = Scanned::Unquoted;
                a.valueStart = s;
                a.valueEnd = a.next = ws;
            }
        } else {
            a.next = r;
        }
        f(a);
        i = a.next;
    }
}

struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return zv::text::compareNoCase(a, b) < 0; }
};

// Rebuilding one tag: what becomes of each attribute written in its text, what
// is appended, and what parsing must read back from the result.
class TagRebuild {
public:
    TagRebuild(std::u16string_view text, std::u16string_view name, AttrList& attrs)
        : text_(text), name_(name), bodyEnd_(text.size() - 1), selfClosing_(closesItself(text))
    {
        plan(attrs);
    }

    std::u16string run()
    {
        std::u16string out = inPlace();
        if (!edited_) return out;
        // A tag that ends where scanning says it does must still do so after the edit.
        const bool wholeTag = endsWhole(text_);
        if (readsBack(out, wholeTag)) return out;
        std::u16string plain = rewritten();
        return readsBack(plain, wholeTag) ? plain : out;
    }

private:
    struct Item {
        std::u16string name;
        AttrValue value;
        bool isAttr = false;
    };
    // One attribute of the rebuilt tag: how it is written and how parsing reads it.
    struct Piece {
        enum Kind : uint8_t { Kept, Replaced, Dropped } kind = Kept;
        std::u16string written;  // what stands in the old attribute's place, or what is appended
        std::u16string plain;    // name=value alone, for Replaced
        bool takesWhatFollows = false;
    };
    struct Expected {
        std::u16string_view name;
        std::u16string value;
        int32_t type = kAttrText;
    };

    void plan(AttrList& attrs)
    {
        const size_t count = attrs.count();
        items_.resize(count);
        for (size_t i = 0; i < count; ++i) items_[i].isAttr = attrs.item(i, items_[i].name, items_[i].value);
        scanAttributes(text_, name_.size(), [&](const Scanned& a) { found_.push_back(a); });

        const std::vector<size_t> partner = pairUp();
        std::vector<bool> paired(count, false);
        for (size_t k = 0; k < found_.size(); ++k) {
            if (partner[k] != kNone) paired[partner[k]] = true;
            pieces_.push_back(decide(found_[k], partner[k] != kNone ? &items_[partner[k]] : nullptr));
        }

        // Items without a counterpart in the text are appended, up to the first item that is no attribute.
        for (size_t i = 0; i < count && items_[i].isAttr; ++i) {
            const Item& item = items_[i];
            if (paired[i] || item.value.value.empty() || !isWritableAttrName(item.name)) continue;
            Piece p;
            p.written = item.name;
            if (item.value.type == kAttrBool) {
                if (item.value.value != kTrue) continue;
                expected_.push_back({item.name, std::u16string(kTrue), kAttrBool});
            } else if (item.value.type == kAttrText) {
                p.written += u'=';
                expected_.push_back({item.name, appendQuoted(p.written, item.value.value), kAttrText});
            } else {
                continue;
            }
            appended_.push_back(std::move(p));
        }
        // A value left empty by a dangling "=" would read what is appended after it: it gets its quotes.
        if (!appended_.empty() && !found_.empty()) {
            const Scanned& a = found_.back();
            Piece& p = pieces_.back();
            if (p.kind == Piece::Kept && a.form == Scanned::Unquoted && a.valueStart == a.valueEnd) {
                p.kind = Piece::Replaced;
                p.written = std::u16string(text_.substr(a.start, a.valueStart - a.start)) + u"\"\"";
                p.plain = std::u16string(text_.substr(a.start, a.nameEnd - a.start)) + u"=\"\"";
                p.takesWhatFollows = false;
            }
        }
        edited_ = !appended_.empty() ||
                  std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.kind != Piece::Kept; });
    }

    static constexpr size_t kNone = std::u16string_view::npos;
    // Aligning more pairs than this falls back to pairing in order.
    static constexpr size_t kMaxAligned = size_t(1) << 18;

    std::u16string_view nameOf(const Scanned& a) const { return text_.substr(a.start, a.nameEnd - a.start); }
    std::u16string_view oldValue(const Scanned& a) const
    {
        return a.form == Scanned::Bare ? kTrue : text_.substr(a.valueStart, a.valueEnd - a.valueStart);
    }

    // Whether the item says what the text already says, so that it is copied as it stands.
    bool keeps(const Scanned& a, const Item& item) const
    {
        if (item.value.type == kAttrBool)
            return a.form == Scanned::Bare && zv::text::equalsNoCase(item.value.value, kTrue);
        return a.form != Scanned::Bare && item.value.value == oldValue(a);
    }

    // The list item (index into items_) that stands for each attribute of the
    // text, or kNone. Names compare without case and the n-th of a name in the
    // text is the n-th of that name in the list, except that where the list has
    // fewer of a name, the ones dropped are found by lining both up in order:
    // most pairs, then most pairs that say the same and are spelt the same.
    std::vector<size_t> pairUp() const
    {
        std::map<std::u16string_view, size_t, NoCaseLess> ids;
        auto idOf = [&](std::u16string_view n) { return ids.try_emplace(n, ids.size()).first->second; };
        std::vector<size_t> textIds;
        for (const Scanned& a : found_) textIds.push_back(idOf(nameOf(a)));
        std::vector<size_t> listed, listIds;  // lookups pass over items that are no attributes
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i].isAttr) continue;
            listed.push_back(i);
            listIds.push_back(idOf(items_[i].name));
        }

        std::vector<size_t> partner(found_.size(), kNone);
        std::vector<bool> taken(listed.size(), false);
        auto same = [&](size_t k, size_t j) {
            const Item& item = items_[listed[j]];
            return nameOf(found_[k]) == item.name && keeps(found_[k], item);
        };
        auto pair = [&](size_t k, size_t j) {
            partner[k] = listed[j];
            taken[j] = true;
        };
        // What is unedited at both ends pairs at once; what lies between is lined up.
        size_t first = 0, textEnd = found_.size(), listEnd = listed.size();
        for (; first < textEnd && first < listEnd && same(first, first); ++first) pair(first, first);
        for (; textEnd > first && listEnd > first && same(textEnd - 1, listEnd - 1); --textEnd, --listEnd)
            pair(textEnd - 1, listEnd - 1);
        const size_t n = textEnd - first, m = listEnd - first;
        if (n > 0 && m > 0 && n * m <= kMaxAligned) {
            // score[k][j]: over the text from k and the list from j, the pairs, then those that say the
            // same, then those spelt the same (at most 512 pairs here: a pair outweighs any likeness).
            std::vector<uint32_t> score((n + 1) * (m + 1), 0);
            auto at = [&](size_t k, size_t j) -> uint32_t& { return score[k * (m + 1) + j]; };
            auto gain = [&](size_t k, size_t j) {
                const Scanned& a = found_[first + k];
                const Item& item = items_[listed[first + j]];
                return 4096u + (keeps(a, item) ? 2u : 0u) + (nameOf(a) == item.name ? 1u : 0u);
            };
            for (size_t k = n; k-- > 0;) {
                for (size_t j = m; j-- > 0;) {
                    uint32_t best = std::max(at(k + 1, j), at(k, j + 1));
                    if (textIds[first + k] == listIds[first + j]) best = std::max(best, at(k + 1, j + 1) + gain(k, j));
                    at(k, j) = best;
                }
            }
            for (size_t k = 0, j = 0; k < n && j < m;) {
                if (textIds[first + k] == listIds[first + j] && at(k, j) == at(k + 1, j + 1) + gain(k, j)) {
                    pair(first + k, first + j);
                    ++k, ++j;
                } else if (at(k, j) == at(k + 1, j)) {
                    ++k;
                } else {
                    ++j;
                }
            }
        }
        // What is left pairs up by name in order: a list in another order keeps its attributes where they stand.
        std::map<size_t, std::vector<size_t>> left;  // name id -> list positions, last first
        for (size_t j = m; j-- > 0;)
            if (!taken[j]) left[listIds[j]].push_back(j);
        for (size_t k = 0; k < n; ++k) {
            if (partner[k] != kNone) continue;
            auto it = left.find(textIds[k]);
            if (it == left.end() || it->second.empty()) continue;
            partner[k] = listed[it->second.back()];
            it->second.pop_back();
        }
        return partner;
    }

    // Appends the value between double quotes and answers it as parsing reads it back.
    static std::u16string appendQuoted(std::u16string& out, std::u16string_view value)
    {
        out += u'"';
        const size_t from = out.size();
        appendQuotedValue(out, value);
        std::u16string read = out.substr(from);
        out += u'"';
        return read;
    }

    Piece decide(const Scanned& a, const Item* item)
    {
        std::u16string_view name = nameOf(a);
        std::u16string_view old = oldValue(a);
        Piece p;
        p.takesWhatFollows = a.takesWhatFollows();
        if (!item) {
            p.kind = Piece::Dropped;
            return p;
        }
        if (keeps(a, *item)) {
            expected_.push_back({name, std::u16string(old), a.form == Scanned::Bare ? kAttrBool : kAttrText});
            return p;
        }
        const std::u16string& value = item->value.value;
        // How the new value is written: the part after "=" (none for a flag) and what parsing reads.
        std::u16string valuePart;
        std::u16string read;
        int32_t type = kAttrText;
        bool unquoted = false;
        if (item->value.type == kAttrBool) {
            // A flag is its bare name: any "=value" after it goes.
            if (!zv::text::equalsNoCase(value, kTrue)) {
                p.kind = Piece::Dropped;
                return p;
            }
            read = kTrue;
            type = kAttrBool;
        } else {
            if (value.empty() && a.form != Scanned::Quoted) {
                p.kind = Piece::Dropped;
                return p;
            }
            // An unquoted value stays unquoted when it can, except right before "/>", whose "/" it would take in.
            const bool lastBeforeSlash = selfClosing_ && a.valueEnd == bodyEnd_;
            unquoted = a.form == Scanned::Unquoted && !old.empty() && !needsQuotes(value) && !lastBeforeSlash;
            if (unquoted) {
                valuePart = value;
                read = value;
            } else {
                read = appendQuoted(valuePart, value);
            }
        }
        p.kind = Piece::Replaced;
        p.takesWhatFollows = unquoted;
        // In place the text up to the old value stays; written plainly, name=value.
        if (type == kAttrBool) {
            p.written = name;
        } else if (a.form == Scanned::Bare) {
            p.written = std::u16string(name) + u'=' + valuePart;
        } else {
            const size_t upTo = a.form == Scanned::Quoted ? a.valueStart - 1 : a.valueStart;
            p.written = std::u16string(text_.substr(a.start, upTo - a.start)) + valuePart;
        }
        p.plain = type == kAttrBool ? std::u16string(name) : std::u16string(name) + u'=' + valuePart;
        expected_.push_back({name, std::move(read), type});
        return p;
    }

    // The text with each edit made where the attribute stands; everything else is copied.
    std::u16string inPlace() const
    {
        std::u16string out(name_);
        size_t pos = std::min(name_.size() + 1, bodyEnd_);
        size_t lastEnd = out.size();  // after the last attribute written, or the name
        bool openValue = false;       // the last attribute written takes in what follows it
        for (size_t k = 0; k < found_.size(); ++k) {
            const Scanned& a = found_[k];
            const Piece& p = pieces_[k];
            if (p.kind == Piece::Dropped) {
                // The attribute goes with the white space before it and anything glued to it, but
                // not the "/" of "/>".
                size_t from = a.start;
                while (from > pos && isSpace(text_[from - 1])) --from;
                out.append(text_.substr(pos, from - pos));
                size_t to = a.end();
                const size_t limit = selfClosing_ ? bodyEnd_ - 1 : bodyEnd_;
                while (to < limit && !isSpace(text_[to])) ++to;
                pos = std::max(to, a.end());
                openValue = openValue && out.size() == lastEnd;
                continue;
            }
            out.append(text_.substr(pos, a.start - pos));
            if (p.kind == Piece::Kept)
                out.append(text_.substr(a.start, a.end() - a.start));
            else
                out += p.written;
            pos = a.end();
            lastEnd = out.size();
            openValue = p.takesWhatFollows;
        }
        out.append(text_.substr(pos, bodyEnd_ - pos));
        if (out.size() != lastEnd) openValue = false;
        if (!appended_.empty()) {
            // Before the white space and "/" that end the tag.
            size_t at = out.size();
            if (selfClosing_ && at > lastEnd && out[at - 1] == u'/') --at;
            while (at > lastEnd && isSpace(out[at - 1])) --at;
            std::u16string added;
            for (const Piece& p : appended_) {
                added += u' ';
                added += p.written;
            }
            out.insert(at, added);
            openValue = false;
        }
        return finish(std::move(out), openValue);
    }

    // The attributes rewritten one after the other, with only the white space
    // between them kept: for text whose stray quotes an edit in place would
    // shift. A lone quote between attributes keeps each kept attribute as far
    // inside or outside quotes as it stood, so that the tag ends where it ended.
    std::u16string rewritten() const
    {
        struct Part {
            std::u16string_view spaces;
            std::u16string_view text;
            bool inQuotes = false;  // where scanning stood at the attribute in the old text
            bool unclosed = false;
            bool takesWhatFollows = false;
        };
        std::vector<Part> parts;
        bool inQuotes = false;
        size_t scanned = std::min(name_.size() + 1, bodyEnd_);
        size_t gap = scanned;
        for (size_t k = 0; k < found_.size(); ++k) {
            const Scanned& a = found_[k];
            const Piece& p = pieces_[k];
            for (; scanned < a.start; ++scanned)
                if (text_[scanned] == u'"') inQuotes = !inQuotes;
            std::u16string_view spaces = text_.substr(gap, a.start - gap);
            gap = a.end();
            if (p.kind == Piece::Dropped) continue;
            if (p.kind == Piece::Kept)
                parts.push_back({spaces, text_.substr(a.start, a.end() - a.start), inQuotes,
                                 a.form == Scanned::Quoted && !a.closed, p.takesWhatFollows});
            else
                parts.push_back({spaces, p.plain, false, false, p.takesWhatFollows});
        }
        for (const Piece& p : appended_) parts.push_back({u" ", p.written, false, false, false});

        std::u16string out(name_);
        inQuotes = false;
        for (size_t i = 0; i < parts.size(); ++i) {
            const Part& part = parts[i];
            const size_t before = out.size();
            for (char16_t c : part.spaces)
                if (isSpace(c)) out += c;
            if (out.size() == before) out += u' ';
            if (inQuotes != part.inQuotes) out += u"\" ";
            inQuotes = part.inQuotes;
            out += part.text;
            // An unclosed quote takes in everything after it: closed when anything follows.
            const bool close = part.unclosed && i + 1 < parts.size();
            if (close) out += u'"';
            if ((std::count(part.text.begin(), part.text.end(), u'"') + (close ? 1 : 0)) % 2 != 0) inQuotes = !inQuotes;
        }
        const bool unclosedLast = !parts.empty() && parts.back().unclosed;
        bool openValue = unclosedLast || (!parts.empty() && parts.back().takesWhatFollows);
        if (inQuotes && !unclosedLast) {
            out += u" \"";
            openValue = false;
        }
        return finish(std::move(out), openValue);
    }

    // "<", the body and the ending; the tag closes itself exactly when it did.
    std::u16string finish(std::u16string body, bool openValue) const
    {
        const bool slash = !body.empty() && body.back() == u'/';
        if (selfClosing_ && !slash)
            body += openValue ? u" /" : u"/";
        else if (!selfClosing_ && slash)
            body += u' ';
        std::u16string result;
        result.reserve(body.size() + 2);
        result += u'<';
        result += body;
        result += u'>';
        return result;
    }

    // Whether scanning finds the tag's end at its last character, and its name whole.
    bool endsWhole(std::u16string_view text) const
    {
        const size_t from = name_.size() + 1;
        if (text.size() <= from || isLetter(text[from])) return false;
        return findTagClose(text, from) == text.size() - 1;
    }

    bool readsBack(std::u16string_view out, bool wholeTag) const
    {
        if (closesItself(out) != selfClosing_ || (wholeTag && !endsWhole(out))) return false;
        std::vector<AttrSpan> read;
        parseAttributes(out, name_.size(), read);
        return std::equal(read.begin(), read.end(), expected_.begin(), expected_.end(),
                          [](const AttrSpan& r, const Expected& e) {
                              return r.name == e.name && r.value == e.value && r.type == e.type;
                          });
    }

    std::u16string_view text_;
    std::u16string_view name_;
    size_t bodyEnd_;  // the ">"
    bool selfClosing_;
    std::vector<Item> items_;
    std::vector<Scanned> found_;
    std::vector<Piece> pieces_;  // one for each of found_
    std::vector<Piece> appended_;
    std::vector<Expected> expected_;
    bool edited_ = false;
};

}  // namespace

size_t findAttributeStart(std::u16string_view text, size_t from, size_t end)
{
    for (size_t p = std::max<size_t>(from, 1); p < end; ++p) {
        if (isLetter(text[p]) && isSpace(text[p - 1])) return p;
    }
    return std::u16string_view::npos;
}

void parseAttributes(std::u16string_view text, size_t nameLength, std::vector<AttrSpan>& out)
{
    out.clear();
    scanAttributes(text, nameLength, [&](const Scanned& a) {
        std::u16string_view name = text.substr(a.start, a.nameEnd - a.start);
        if (a.form == Scanned::Bare)
            out.push_back({name, kTrue, kAttrBool});
        else
            out.push_back({name, text.substr(a.valueStart, a.valueEnd - a.valueStart), kAttrText});
    });
}

void appendQuotedValue(std::u16string& out, std::u16string_view value)
{
    for (char16_t c : value) {
        if (c == u'"')
            out += u"&quot;";
        else
            out += c;
    }
}

bool isWritableAttrName(std::u16string_view name)
{
    if (name.empty()) return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || isSpace(c) || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'/' ||
            c == u'=')
            return false;
    }
    return true;
}

std::u16string regenerateTag(std::u16string_view text, std::u16string_view name, AttrList& attrs)
{
    if (text.empty() || name.empty()) return std::u16string(text);
    return TagRebuild(text, name, attrs).run();
}

}  // namespace zv::markup
