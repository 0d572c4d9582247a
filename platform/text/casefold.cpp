// Simple (one code point to one code point) case mappings for the scripts our
// users write names in: Latin (Basic, Latin-1, Extended-A, the common parts of
// Extended-B and Extended Additional), Greek, Cyrillic and Armenian, plus the
// fullwidth Latin letters.

#include "platform/text/text.h"

namespace zv::text {

namespace {

// Both bounds are inclusive, so in(c, 0x41, 0x5A) accepts 0x41 and 0x5A themselves.
constexpr bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }
// Many blocks alternate capital and small letters in adjacent pairs, so parity alone decides which
// member of a pair c is.
constexpr bool even(char32_t c) { return (c & 1) == 0; }

}  // namespace

// Tests blocks in ascending order and returns from the first one that matches, so later tests
// never see lower code points. Anything outside the handled ranges, including code points that are
// already small, comes back unchanged.
char32_t lowerCodePoint(char32_t c)
{
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Latin-1 capitals sit 32 below their small forms, as in ASCII; 0xD7 is excluded because it
    // falls inside that run but has no small form.
    if (c < 0x100) return (in(c, 0xC0, 0xDE) && c != 0xD7) ? c + 32 : c;
    if (c < 0x180) {
        // Capital on even, small on odd: 0x100 becomes 0x101, while 0x101 is returned as is.
        if (c <= 0x12F) return even(c) ? c + 1 : c;
        if (c == 0x130) return 'i';
        if (in(c, 0x132, 0x137)) return even(c) ? c + 1 : c;
        // Here the pairing is shifted by one, so capitals are odd: 0x139 becomes 0x13A, and 0x13A
        // stays.
        if (in(c, 0x139, 0x148)) return even(c) ? c : c + 1;
        if (in(c, 0x14A, 0x177)) return even(c) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        if (in(c, 0x179, 0x17E)) return even(c) ? c : c + 1;
        return c;
    }
    if (c < 0x250) {
        switch (c) {
        // Each of these groups has three forms, and both the capital and the mixed form lower to
        // the third.
        case 0x1C4:
        case 0x1C5: return 0x1C6;
        case 0x1C7:
        case 0x1C8: return 0x1C9;
        case 0x1CA:
        case 0x1CB: return 0x1CC;
        case 0x1F1:
        case 0x1F2: return 0x1F3;
        case 0x1F4: return 0x1F5;
        default: break;
        }
        // Odd-capital run, like the 0x139 range above.
        if (in(c, 0x1CD, 0x1DC)) return even(c) ? c : c + 1;
        if (in(c, 0x1DE, 0x1EF) || in(c, 0x1F8, 0x21F) || in(c, 0x222, 0x233)) return even(c) ? c + 1 : c;
        return c;
    }
    if (in(c, 0x370, 0x3FF)) {
        switch (c) {
        case 0x370:
        case 0x372:
        case 0x376:
        case 0x3F7:
        case 0x3FA: return c + 1;
        case 0x37F: return 0x3F3;
        case 0x386: return 0x3AC;
        case 0x38C: return 0x3CC;
        case 0x38E:
        // 0x38E + 63 = 0x3CD and 0x38F + 63 = 0x3CE.
        case 0x38F: return c + 63;
        case 0x3CF: return 0x3D7;
        case 0x3F4: return 0x3B8;
        case 0x3F9: return 0x3F2;
        default: break;
        }
        // 0x388 + 37 = 0x3AD, through 0x38A + 37 = 0x3AF.
        if (in(c, 0x388, 0x38A)) return c + 37;
        if (in(c, 0x391, 0x3A1) || in(c, 0x3A3, 0x3AB)) return c + 32;
        if (in(c, 0x3D8, 0x3EF)) return even(c) ? c + 1 : c;
        // 0x3FD - 130 = 0x37B, the inverse of the +130 step in upperCodePoint.
        if (in(c, 0x3FD, 0x3FF)) return c - 130;
        return c;
    }
    if (in(c, 0x400, 0x52F)) {
        // 0x400 + 80 = 0x450; past 0x40F the +32 run starts, so 0x410 becomes 0x430.
        if (c <= 0x40F) return c + 80;
        if (c <= 0x42F) return c + 32;
        if (in(c, 0x460, 0x481) || in(c, 0x48A, 0x4BF) || in(c, 0x4D0, 0x52F)) return even(c) ? c + 1 : c;
        if (c == 0x4C0) return 0x4CF;
        if (in(c, 0x4C1, 0x4CE)) return even(c) ? c : c + 1;
        return c;
    }
    // 0x531 + 48 = 0x561.
    if (in(c, 0x531, 0x556)) return c + 48;
    if (in(c, 0x1E00, 0x1E95) || in(c, 0x1EA0, 0x1EFF)) return even(c) ? c + 1 : c;
    // These capitals lower into other blocks, so they need explicit targets instead of an offset.
    switch (c) {
    case 0x1E9E: return 0xDF;
    case 0x2126: return 0x3C9;
    case 0x212A: return 'k';
    case 0x212B: return 0xE5;
    default: break;
    }
    // 0x2160 + 16 = 0x2170; 0x24B6 + 26 = 0x24D0.
    if (in(c, 0x2160, 0x216F)) return c + 16;
    if (in(c, 0x24B6, 0x24CF)) return c + 26;
    if (in(c, 0xFF21, 0xFF3A)) return c + 32;
    return c;
}

// Mirrors lowerCodePoint block by block with the offsets negated. It adds entries for small
// letters whose capitals lie in another block or that have no counterpart in the lowering table.
char32_t upperCodePoint(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c < 0x100) {
        if (in(c, 0xE0, 0xFE) && c != 0xF7) return c - 32;
        // The capital of 0xFF lies outside Latin-1, so the -32 rule above stops at 0xFE.
        if (c == 0xFF) return 0x178;
        if (c == 0xB5) return 0x39C;
        return c;
    }
    if (c < 0x180) {
        if (c <= 0x12F) return even(c) ? c : c - 1;
        if (c == 0x131) return 'I';
        if (in(c, 0x132, 0x137)) return even(c) ? c : c - 1;
        if (in(c, 0x139, 0x148)) return even(c) ? c - 1 : c;
        if (in(c, 0x14A, 0x177)) return even(c) ? c : c - 1;
        if (in(c, 0x179, 0x17E)) return even(c) ? c - 1 : c;
        if (c == 0x17F) return 'S';
        return c;
    }
    if (c < 0x250) {
        switch (c) {
        case 0x1C5:
        case 0x1C6: return 0x1C4;
        case 0x1C8:
        case 0x1C9: return 0x1C7;
        case 0x1CB:
        case 0x1CC: return 0x1CA;
        case 0x1F2:
        case 0x1F3: return 0x1F1;
        case 0x1F5: return 0x1F4;
        default: break;
        }
        if (in(c, 0x1CD, 0x1DC)) return even(c) ? c - 1 : c;
        if (in(c, 0x1DE, 0x1EF) || in(c, 0x1F8, 0x21F) || in(c, 0x222, 0x233)) return even(c) ? c : c - 1;
        return c;
    }
    // This is tested before the Greek range because 0x345 is below 0x370.
    if (c == 0x345) return 0x399;
    if (in(c, 0x370, 0x3FF)) {
        switch (c) {
        case 0x371:
        case 0x373:
        case 0x377:
        case 0x3F8:
        case 0x3FB: return c - 1;
        case 0x3F3: return 0x37F;
        case 0x3AC: return 0x386;
        case 0x3CC: return 0x38C;
        case 0x3CD:
        case 0x3CE: return c - 63;
        case 0x3C2: return 0x3A3;
        case 0x3D7: return 0x3CF;
        case 0x3F2: return 0x3F9;
        case 0x3D0: return 0x392;
        case 0x3D1: return 0x398;
        case 0x3D5: return 0x3A6;
        case 0x3D6: return 0x3A0;
        case 0x3F0: return 0x39A;
        case 0x3F1: return 0x3A1;
        case 0x3F5: return 0x395;
        default: break;
        }
        if (in(c, 0x3AD, 0x3AF)) return c - 37;
        if (in(c, 0x3B1, 0x3C1) || in(c, 0x3C3, 0x3CB)) return c - 32;
        if (in(c, 0x3D8, 0x3EF)) return even(c) ? c : c - 1;
        // 0x37B + 130 = 0x3FD, the reverse of the lowering step.
        if (in(c, 0x37B, 0x37D)) return c + 130;
        return c;
    }
    if (in(c, 0x400, 0x52F)) {
        if (in(c, 0x430, 0x44F)) return c - 32;
        if (in(c, 0x450, 0x45F)) return c - 80;
        if (in(c, 0x460, 0x481) || in(c, 0x48A, 0x4BF) || in(c, 0x4D0, 0x52F)) return even(c) ? c : c - 1;
        if (c == 0x4CF) return 0x4C0;
        if (in(c, 0x4C1, 0x4CE)) return even(c) ? c - 1 : c;
        return c;
    }
    if (in(c, 0x561, 0x586)) return c - 48;
    if (in(c, 0x1E00, 0x1E95) || in(c, 0x1EA0, 0x1EFF)) return even(c) ? c : c - 1;
    if (in(c, 0x2170, 0x217F)) return c - 16;
    if (in(c, 0x24D0, 0x24E9)) return c - 26;
    if (in(c, 0xFF41, 0xFF5A)) return c - 32;
    return c;
}

// The switch lists characters whose fold is not their lowercase; all other characters defer to
// lowerCodePoint. Variant forms fold to the ordinary small letter so that two spellings compare
// equal. For example, lowerCodePoint leaves 0x3C2 as it is, but folding gives 0x3C3.
char32_t foldCodePoint(char32_t c)
{
    // This duplicates lowerCodePoint's ASCII step so that ASCII input never reaches the switch.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    switch (c) {
    // Letters whose folding differs from their lower-case form.
    case 0xB5: return 0x3BC;   // micro sign
    case 0x130: return 0x130;  // dotted capital I has no simple folding
    case 0x17F: return 's';    // long s
    case 0x345: return 0x3B9;  // combining ypogegrammeni
    case 0x3C2: return 0x3C3;  // final sigma
    case 0x3D0: return 0x3B2;
    case 0x3D1: return 0x3B8;
    case 0x3D5: return 0x3C6;
    case 0x3D6: return 0x3C0;
    case 0x3F0: return 0x3BA;
    case 0x3F1: return 0x3C1;
    case 0x3F5: return 0x3B5;
    // 0x1E9B is outside lowerCodePoint's 0x1E00–0x1E95 run, so without this case it would stay
    // unchanged.
    case 0x1E9B: return 0x1E61;
    case 0x1FBE: return 0x3B9;
    default: return lowerCodePoint(c);
    }
}

}  // namespace zv::text
