#include "newpagerules.h"

#include <algorithm>

namespace zv::dialogs {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool showsNewPageDialog(BOOL bShow) { return (static_cast<uint32_t>(bShow) & 0xFFFFu) == 0xFFFFu; }

bool isIdentifier(const std::string& name)
{
    if (name.empty() || !isAsciiLetter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

int pageNameLimit(const std::string& folder)
{
    const long limit = 258L - static_cast<long>(folder.size());
    return static_cast<int>(std::max(limit, 1L));
}

}  // namespace zv::dialogs
