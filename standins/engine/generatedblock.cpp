#include "generatedblock.h"

#include <array>
#include <cstdio>

namespace zv::engine {

namespace {

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kTable = makeTable();

bool isBlockSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t crc)
{
    crc = ~crc;
    for (unsigned char b : bytes) crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t blockCrc(std::string_view body)
{
    std::string kept;
    kept.reserve(body.size());
    for (char c : body)
        if (!isBlockSpace(c)) kept += c;
    if (kept.empty()) return 0;
    return crc32(kept);
}

std::string crcText(uint32_t crc)
{
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", crc);
    return buf;
}

std::string generatedBlock(std::string_view token, std::string_view name, std::string_view id, std::string_view body)
{
    std::string text(body);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (blockCrc(text) == 0) text = std::string(token) + " (empty)";
    std::string out;
    out.append(token).append(name).append(" @").append(id).append("-").append(crcText(blockCrc(text))).append("\n");
    out.append(text).append("\n");
    out.append(token).append("End ").append(name).append("\n");
    return out;
}

}  // namespace zv::engine
