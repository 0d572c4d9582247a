/*
 * Computes a CRC-16 over a byte buffer, one table lookup per byte. makeTable builds the 256-entry
 * reflected table at compile time, and Crc16 folds each byte into the caller's seed.
 */
#include "crc16.h"

#include <array>

namespace zv::frontpage {

namespace {

constexpr std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0x8408) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}

constexpr auto kTable = makeTable();

}  // namespace

uint16_t Crc16(uint16_t seed, const unsigned char* bytes, long length)
{
    // A null buffer or a length of zero or less returns the seed unchanged.
    if (!bytes || length < 1) return seed;
    uint16_t crc = seed;
    for (long i = 0; i < length; ++i) crc = static_cast<uint16_t>(kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

}  // namespace zv::frontpage
