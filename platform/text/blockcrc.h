#pragma once
// The CRC of a generated-code block's body, which the block's begin line
// carries so that the editor can tell a body still as generated from one the
// user edited; one rule for the editor, the code files view and regeneration.

#include <array>
#include <cstdint>
#include <string_view>

namespace zv::text {

// CRC-32 of zip and PNG.
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

// The CRCs a body (UTF-8 text) may carry: over its characters without tabs,
// line ends and blanks, as the bytes of the file's code page. A code file is in
// UTF-8, or in the Windows-1252 code page of older files, whose blocks carry the
// CRC of one byte per character; both forms mark the body (the second is 0 when
// it is the same or the text has no such bytes). A CRC of 0 marks nothing.
std::array<uint32_t, 2> blockCrcs(std::string_view utf8Body);
// The first of them: the CRC the generator writes.
uint32_t blockCrc(std::string_view utf8Body);
// Whether crc marks the body as generated.
bool blockCrcMatches(std::string_view utf8Body, uint32_t crc);

}  // namespace zv::text
