#pragma once
// Bstr: a nullable UTF-16 string value, as COM's BSTR. A null and an empty
// Bstr are both "empty" where COM treats them so (isEmpty), but stay
// distinguishable (isNull) for the members that tell them apart.

#include <compare>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/types.h"

class Bstr {
public:
    Bstr() = default;  // the null BSTR
    Bstr(std::u16string s) : s_(std::move(s)), null_(false) {}
    Bstr(std::u16string_view s) : s_(s), null_(false) {}
    Bstr(const char16_t* s) : null_(s == nullptr)
    {
        if (s) s_ = s;
    }
    // UTF-8 text; invalid sequences become U+FFFD.
    Bstr(const char* utf8) : null_(utf8 == nullptr)
    {
        if (utf8) s_ = fromUtf8(utf8).s_;
    }
    Bstr(const std::string& utf8) : Bstr(fromUtf8(utf8)) {}

    static Bstr fromUtf8(std::string_view utf8);
    static Bstr empty() { return Bstr(std::u16string()); }

    bool isNull() const { return null_; }
    bool isEmpty() const { return s_.empty(); }  // null or ""
    size_t length() const { return s_.size(); }
    const char16_t* data() const { return s_.c_str(); }  // never null: "" for the null BSTR
    const std::u16string& str() const { return s_; }
    std::u16string_view view() const { return s_; }
    std::string toUtf8() const;

    void clear()
    {
        s_.clear();
        null_ = true;
    }
    Bstr& append(std::u16string_view s)
    {
        s_.append(s);
        null_ = false;
        return *this;
    }

    // Compares content: null equals "" as COM's string comparisons treat them.
    friend bool operator==(const Bstr& a, const Bstr& b) { return a.s_ == b.s_; }
    friend auto operator<=>(const Bstr& a, const Bstr& b) { return a.s_ <=> b.s_; }
    friend bool operator==(const Bstr& a, std::u16string_view b) { return a.s_ == b; }
    friend bool operator==(const Bstr& a, const char16_t* b) { return a.s_ == std::u16string_view(b ? b : u""); }

private:
    std::u16string s_;
    bool null_ = true;
};

// SysStringLen for code that reads as the original does.
inline UINT SysStringLen(const Bstr& b) { return static_cast<UINT>(b.length()); }
