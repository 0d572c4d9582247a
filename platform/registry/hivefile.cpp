/*
 * Converts between a RegKey tree and the hive text format, in both directions. Parser reads the
 * text one line at a time through nextLine, which keeps the read position and the line number that
 * every error message starts with. run checks the header, hands each section line to section to
 * pick the current key, and hands each value line to valueLine and hexValue, which decode its type
 * and bytes. Serialization runs the other way: appendKey writes each key's section and then
 * recurses into its children, and appendValue picks the quoted, dword or hex form for each value.
 */
#include "platform/registry/hivefile_p.h"

#include <cstdio>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/text/utf.h"

namespace zv::reg::detail {

namespace {

// Wrap threshold for hex lists: once a line holds at least this many characters, appendValue
// breaks it after the next comma.
constexpr size_t kHexLineWidth = 76;

// Answers the value of one hex digit in either case, or -1 for any other character; every caller
// treats -1 as a format error.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Drops only spaces and tabs from the front; used between a value name, its '=' and its data,
// where the right side still matters.
std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Single use: the read position and line count only advance, continuation lines taken by hexValue
// included, so one Parser reads one text once.
class Parser {
public:
    Parser(std::string_view text, std::string_view rootName) : text_(text), rootName_(rootName) {}

    std::unique_ptr<RegKey> run(std::string& error)
    {
        // A leading three-byte marker is skipped before the header check, so text that begins with
        // it still parses.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        // Text that is empty or only whitespace is an empty hive, accepted without the header
        // line.
        if (text::trim(text_).empty()) return std::make_unique<RegKey>(std::string(rootName_));
        auto root = std::make_unique<RegKey>(std::string(rootName_));
        std::string_view line;
        // The header must be the very first line, with only surrounding whitespace allowed; even a
        // blank line or a comment before it fails.
        if (!nextLine(line) || text::trim(line) != kHiveHeader) {
            return fail(error, "not a hive file (the first line must be \"" + std::string(kHiveHeader) + "\")");
        }
        // Stays null until the first section line, so a value line before any [key] is rejected.
        RegKey* current = nullptr;
        while (nextLine(line)) {
            std::string_view t = text::trim(line);
            // Blank lines and lines starting with ';' are skipped anywhere after the header.
            if (t.empty() || t.front() == ';') continue;
            if (t.front() == '[') {
                // section returns null only after filling error, and that ends the whole parse.
                current = section(*root, t, error);
                if (!current) return nullptr;
            } else if (t.front() == '"' || t.front() == '@') {
                if (!current) return fail(error, "value outside of a key");
                if (!valueLine(*current, t, error)) return nullptr;
            } else {
                return fail(error, "unexpected text (neither a [key] nor a value)");
            }
        }
        return root;
    }

private:
    // Yields the next line without its '\n' and without a trailing '\r', so both line endings read
    // the same, and the last line need not end in '\n'. Each call adds one to lineNo_, so the
    // first line is 1; once pos_ is past the end, no more lines come.
    bool nextLine(std::string_view& line)
    {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end + 1;
        ++lineNo_;
        return true;
    }

    // Writes "<line>: <reason>" for the line read last, such as "3: value outside of a key", and
    // answers null, which converts to both the unique_ptr and the raw pointer results of its
    // callers.
    std::nullptr_t fail(std::string& error, const std::string& reason)
    {
        error = std::to_string(lineNo_) + ": " + reason;
        return nullptr;
    }

    // Maps a section such as [HKEY_CURRENT_USER\Software\A] to its key. The first segment must
    // equal the hive's root name, ignoring case, and each further segment is descended through
    // childOrAdd. A bare [HKEY_CURRENT_USER] selects the root itself.
    RegKey* section(RegKey& root, std::string_view t, std::string& error)
    {
        // t is never empty and starts with '[', because run calls this only for such lines, so
        // back() is defined.
        if (t.back() != ']') return fail(error, "key name without closing bracket");
        std::string_view inner = t.substr(1, t.size() - 2);
        if (!inner.empty() && inner.front() == '-') return fail(error, "key deletions do not belong in a hive");
        size_t slash = inner.find('\\');
        std::string_view first = inner.substr(0, slash);
        if (!text::equalsNoCase(first, rootName_)) {
            return fail(error, "key outside " + std::string(rootName_) + ": " + std::string(first));
        }
        RegKey* k = &root;
        if (slash == std::string_view::npos) return k;
        std::string_view rest = inner.substr(slash + 1);
        size_t start = 0;
        for (;;) {
            size_t end = rest.find('\\', start);
            if (end == std::string_view::npos) end = rest.size();
            // A doubled backslash, as in [ROOT\\A], or a trailing one, as in [ROOT\], gives an
            // empty segment and is rejected.
            if (end == start) return fail(error, "empty key name in path");
            k = &k->childOrAdd(rest.substr(start, end - start));
            if (end == rest.size()) return k;
            start = end + 1;
        }
    }

    // A quoted string at t[0]; t is advanced past the closing quote.
    static bool quoted(std::string_view& t, std::string& out)
    {
        out.clear();
        for (size_t i = 1; i < t.size(); ++i) {
            char c = t[i];
            if (c == '"') {
                t.remove_prefix(i + 1);
                return true;
            }
            if (c == '\\' && i + 1 < t.size() && (t[i + 1] == '\\' || t[i + 1] == '"')) c = t[++i];
            out.push_back(c);
        }
        // Reaching the end without a closing quote fails and leaves t unchanged.
        return false;
    }

    // Parses a comma-separated list such as "01, 02,ff" into the bytes 1, 2, 255, appending them
    // to out. Each item has one or two hex digits, so every value fits a byte. An empty list gives
    // zero bytes, while an empty item, as from a trailing comma, fails.
    bool hexBytes(std::string_view list, std::vector<BYTE>& out)
    {
        list = text::trim(list);
        if (list.empty()) return true;
        size_t start = 0;
        for (;;) {
            size_t end = list.find(',', start);
            if (end == std::string_view::npos) end = list.size();
            std::string_view item = text::trim(list.substr(start, end - start));
            if (item.empty() || item.size() > 2) return false;
            int v = 0;
            for (char c : item) {
                int d = hexDigit(c);
                if (d < 0) return false;
                v = v * 16 + d;
            }
            out.push_back(static_cast<BYTE>(v));
            if (end == list.size()) return true;
            start = end + 1;
        }
    }

    // Decodes one value line. '@' gives an empty name; a quoted empty name also gives an empty
    // name, and both are written back as '@'. The data may be a quoted string, dword:, hex: or
    // hex(type):, and anything else fails with a reason.
    bool valueLine(RegKey& key, std::string_view t, std::string& error)
    {
        std::string name;
        if (t.front() == '@') {
            t.remove_prefix(1);
        } else if (!quoted(t, name)) {
            fail(error, "value name without closing quote");
            return false;
        }
        t = trimLeft(t);
        if (t.empty() || t.front() != '=') {
            fail(error, "expected \"=\" after the value name");
            return false;
        }
        t = trimLeft(t.substr(1));
        if (!t.empty() && t.front() == '"') {
            std::string s;
            if (!quoted(t, s)) {
                fail(error, "string value without closing quote");
                return false;
            }
            if (!text::trim(t).empty()) {
                fail(error, "text after the closing quote of a string value");
                return false;
            }
            // Stored with a terminating NUL, so "ab" becomes the three bytes 'a', 'b', 0.
            std::vector<BYTE> data(s.begin(), s.end());
            data.push_back(0);
            key.setValue(name, REG_SZ, std::move(data));
            return true;
        }
        if (t.substr(0, 6) == "dword:") {
            std::string_view digits = text::trim(t.substr(6));
            // At most eight digits, so the value always fits a DWORD without overflow.
            if (digits.empty() || digits.size() > 8) {
                fail(error, "a dword needs 1 to 8 hex digits");
                return false;
            }
            DWORD v = 0;
            for (char c : digits) {
                int d = hexDigit(c);
                if (d < 0) {
                    fail(error, "a dword needs 1 to 8 hex digits");
                    return false;
                }
                v = v * 16 + static_cast<DWORD>(d);
            }
            // Stored least significant byte first: dword:0000000a gives v = 10 and the bytes 0a 00
            // 00 00.
            key.setValue(name, REG_DWORD, {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)});
            return true;
        }
        // Only these three letters are matched here; hexValue requires either ':' or a
        // parenthesized type to follow.
        if (t.substr(0, 3) == "hex") {
            return hexValue(key, name, t.substr(3), error);
        }
        if (!t.empty() && t.front() == '-') {
            fail(error, "value deletions do not belong in a hive");
            return false;
        }
        fail(error, "unknown value type");
        return false;
    }

    // Without a parenthesized type the data is REG_BINARY; hex(2):41,00 gives type 2 and the bytes
    // 41 00. Like a dword, the type takes one to eight hex digits.
    bool hexValue(RegKey& key, const std::string& name, std::string_view t, std::string& error)
    {
        DWORD type = REG_BINARY;
        if (!t.empty() && t.front() == '(') {
            size_t close = t.find(')');
            std::string_view digits = t.substr(1, close == std::string_view::npos ? 0 : close - 1);
            if (close == std::string_view::npos || digits.empty() || digits.size() > 8) {
                fail(error, "bad type in hex(...)");
                return false;
            }
            type = 0;
            for (char c : digits) {
                int d = hexDigit(c);
                if (d < 0) {
                    fail(error, "bad type in hex(...)");
                    return false;
                }
                type = type * 16 + static_cast<DWORD>(d);
            }
            t.remove_prefix(close + 1);
        }
        if (t.empty() || t.front() != ':') {
            fail(error, "expected \":\" after hex");
            return false;
        }
        // Long lists continue on the next lines after a trailing backslash.
        std::string list(text::trim(t.substr(1)));
        // The backslash is removed and the next line's trimmed text is appended directly, so
        // "01,02,\" followed by "03" becomes "01,02,03". Each continuation line goes through
        // nextLine, so a later error names the last line read.
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            std::string_view next;
            if (!nextLine(next)) {
                fail(error, "hex list continues past the end of the file");
                return false;
            }
            list += text::trim(next);
        }
        std::vector<BYTE> data;
        if (!hexBytes(list, data)) {
            fail(error, "bad hex byte list");
            return false;
        }
        key.setValue(name, type, std::move(data));
        return true;
    }

    std::string_view text_;
    std::string_view rootName_;
    size_t pos_ = 0;
    int lineNo_ = 0;
};

// Writes s between double quotes, with a backslash before each backslash and each quote; these are
// exactly the two escapes that quoted reads back.
void appendEscaped(std::string& out, std::string_view s)
{
    out.push_back('"');
    for (char c : s) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// A REG_SZ that reads back exactly from a quoted line.
bool isPlainString(const std::vector<BYTE>& data)
{
    // The data must end in NUL; that NUL is not part of the quoted text.
    if (data.empty() || data.back() != 0) return false;
    std::string_view s(reinterpret_cast<const char*>(data.data()), data.size() - 1);
    for (char c : s) {
        // Control characters other than tab, inner NULs and line breaks among them, force the hex
        // form.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
    }
    return text::isValidUtf8(s);
}

// Writes one value line. A REG_SZ that passes isPlainString is quoted without its NUL, and a
// REG_DWORD of exactly four bytes becomes dword:%08x. Everything else, odd-sized dwords included,
// becomes hex: for REG_BINARY or hex(<type in hex>): otherwise, with two lower-case digits per
// byte.
void appendValue(std::string& out, const RegValue& v)
{
    // Where this value's line begins in out, for measuring the wrap width.
    size_t lineStart = out.size();
    if (v.name.empty())
        out.push_back('@');
    else
        appendEscaped(out, v.name);
    out.push_back('=');
    if (v.type == REG_SZ && isPlainString(v.data)) {
        appendEscaped(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        // Rebuilds the number least significant byte first, the reverse of valueLine: the bytes 0a
        // 00 00 00 print as 0000000a.
        DWORD d = DWORD(v.data[0]) | DWORD(v.data[1]) << 8 | DWORD(v.data[2]) << 16 | DWORD(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else {
        char buf[24];
        if (v.type == REG_BINARY)
            std::snprintf(buf, sizeof buf, "hex:");
        else
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < v.data.size(); ++i) {
            out.push_back(digits[v.data[i] >> 4]);
            out.push_back(digits[v.data[i] & 15]);
            // No comma follows the last byte, so the parser never meets an empty trailing item.
            if (i + 1 == v.data.size()) break;
            out.push_back(',');
            // Breaks only after a comma, so each continuation line starts with a whole byte and
            // the joined list stays valid.
            if (out.size() - lineStart >= kHexLineWidth) {
                out += "\\\n  ";
                // The new line is measured from before its two indent spaces, so they count toward
                // the width.
                lineStart = out.size() - 2;
            }
        }
    }
    out.push_back('\n');
}

// Writes the key's section, then each child's, depth first. path holds the key's full name; it is
// extended for each child and cut back afterwards, so one string serves the whole walk. The root
// gets a section only when it has values, while every other key gets one even when empty, which is
// how empty keys survive a round trip.
void appendKey(std::string& out, std::string& path, const RegKey& key, bool isRoot)
{
    if (!isRoot || !key.values().empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const RegValue& v : key.values()) appendValue(out, v);
        // A blank line follows each section.
        out += '\n';
    }
    for (const auto& child : key.children()) {
        size_t len = path.size();
        path += '\\';
        path += child->name();
        appendKey(out, path, *child, false);
        path.resize(len);
    }
}

}  // namespace

// rootName names the new root key and is the first segment every section must carry.
std::unique_ptr<RegKey> parseHive(std::string_view text, std::string_view rootName, std::string& error)
{
    return Parser(text, rootName).run(error);
}

// Header, a blank line, then the sections, in the layout parseHive reads back when given the same
// root name.
std::string serializeHive(const RegKey& root)
{
    std::string out(kHiveHeader);
    out += "\n\n";
    std::string path = root.name();
    appendKey(out, path, root, true);
    return out;
}

}  // namespace zv::reg::detail
