#pragma once
// CRC-16 with the reflected polynomial 0x8408 (CRC-16/MCRF4XX without final
// inversion): names the web wizard's hand-over file after the web's URL.

#include <cstddef>
#include <cstdint>

namespace zv::frontpage {

uint16_t Crc16(uint16_t seed, const unsigned char* bytes, long length);

}  // namespace zv::frontpage
