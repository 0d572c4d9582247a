/*
 * Computes CRC-32 over a block body with tabs, line ends and blanks skipped. It does this once
 * over the body's UTF-8 bytes and, when the body has non-ASCII bytes, once over its Windows-1252
 * form; a stored CRC matches either.
 */
#include "blockcrc.h"

#include <optional>
#include <string>

#include "utf.h"

namespace zv::text {

namespace {

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Each entry is byte i passed through eight shift rounds of the reflected polynomial.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kTable = makeTable();

bool isBlockSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

uint32_t crcWithoutSpace(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    bool any = false;
    for (char c : bytes) {
        if (isBlockSpace(c)) continue;
        any = true;
        crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    }
    // An empty body, or one of whitespace alone, gives 0, which never matches.
    return any ? ~crc : 0;
}

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t crc)
{
    // Inverting on entry and exit lets a returned value be passed back as crc to continue over
    // further bytes.
    crc = ~crc;
    for (unsigned char b : bytes) crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::array<uint32_t, 2> blockCrcs(std::string_view utf8Body)
{
    std::array<uint32_t, 2> out{crcWithoutSpace(utf8Body), 0};
    bool ascii = true;
    for (char c : utf8Body) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII bytes are alike in both code pages, so the second CRC stays 0.
    if (ascii) return out;
    // When some character has no Windows-1252 byte, the conversion gives nothing and the second
    // CRC stays 0.
    if (std::optional<std::string> bytes = utf16ToWindows1252(utf8ToUtf16(utf8Body))) out[1] = crcWithoutSpace(*bytes);
    return out;
}

uint32_t blockCrc(std::string_view utf8Body) { return blockCrcs(utf8Body)[0]; }

bool blockCrcMatches(std::string_view utf8Body, uint32_t crc)
{
    const std::array<uint32_t, 2> forms = blockCrcs(utf8Body);
    return crc != 0 && (crc == forms[0] || crc == forms[1]);
}

}  // namespace zv::text
