#pragma once
// Generated-code blocks as the source editor recognises them:
//   <token><name> @<id>-<CRC>
//   <body lines>
//   <token>End <name>
// The CRC is the CRC-32 of zip and PNG over the body's bytes without tabs,
// line feeds, carriage returns and blanks, written as eight upper-case hex digits.

#include <cstdint>
#include <string>
#include <string_view>

namespace zv::engine {

uint32_t crc32(std::string_view bytes, uint32_t crc = 0);
// The CRC of a block body (UTF-8), white space removed first.
uint32_t blockCrc(std::string_view body);
std::string crcText(uint32_t crc);  // "%08X"

// A whole block ending with a line break; body lines are written as given.
// A body that holds nothing but white space gets a comment line, so that its
// CRC is never 0 (a CRC of 0 never marks a block).
std::string generatedBlock(std::string_view token, std::string_view name, std::string_view id, std::string_view body);

}  // namespace zv::engine
