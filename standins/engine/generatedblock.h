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
#include <vector>

namespace zv::engine {

uint32_t crc32(std::string_view bytes, uint32_t crc = 0);
// The CRC of a block body (UTF-8), white space removed first.
uint32_t blockCrc(std::string_view body);
std::string crcText(uint32_t crc);  // "%08X"

// A whole block ending with a line break; body lines are written as given.
// A body that holds nothing but white space gets a comment line, so that its
// CRC is never 0 (a CRC of 0 never marks a block).
std::string generatedBlock(std::string_view token, std::string_view name, std::string_view id, std::string_view body);

// What a code file's regeneration keeps of the file (UTF-8 text): the layout of
// the generator's text, so that new blocks land where it puts them.
struct CodeLayout {
    std::vector<std::string> tokens;  // the comment tokens of the blocks ("//", "'")
    std::string serverOpen;           // "<?php": starts a section of server blocks
    std::string serverClose;          // "?>"
    std::string clientOpen;           // "<script type=\"text/javascript\">"
    std::string clientClose;          // "</script>"
};

// Where the last "</body" of markup starts (ignoring case); its size when none.
size_t lastBodyClose(std::string_view markup);

// The code file regenerated over the user's file: every block the file holds
// untouched (its CRC still matches its body) takes the generator's new text,
// or goes when the generator no longer writes it; a block whose body the user
// edited is the user's and stays as it is (its new text is not added beside it);
// blocks the file lacks are added after the block the generator writes before
// them, or in a new section of their side. Everything outside blocks is the
// user's and stays, except that the page's markup, where the file still holds
// it as last generated (oldMarkup), becomes newMarkup.
std::string regenerateCode(std::string_view file, std::string_view generated, const CodeLayout& layout,
                           std::string_view oldMarkup, std::string_view newMarkup);

}  // namespace zv::engine
