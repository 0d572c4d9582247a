#pragma once
// Generated-code blocks: the CRC that marks an untouched body, the scan that
// finds the blocks around the visible lines, and the line NavigateBlock goes to.
//   two-line form: <token><name> @<id>-<CRC> / body lines / <token>End <name>
//   one-line form: <code><token><name> @<id>-<CRC>, the code being the body

#include <cstdint>
#include <map>

#include <QByteArray>
#include <QString>

#include "textlines.h"

namespace zv::editor {

// CRC-32 of zip and PNG.
uint32_t crc32(const QByteArray& bytes);
// The CRC the generator writes for a body: over its UTF-8 bytes without tabs,
// line ends and blanks (zv::text::blockCrcs also reads the Windows-1252 form).
uint32_t blockCrc(const QString& body);

// How far beyond the visible lines the scan looks for the begin line of a block
// that is partly shown, and how far below a begin line for its end line: a file
// of millions of lines is never read whole per paint.
inline constexpr int kBlockScanReach = 5000;

class BlockScanner {
public:
    BlockScanner(const TextLines& text, const QString& token) : text_(text), token_(token) {}

    // Where the scan of the visible lines starts (up) or ends (down).
    int boundUp(int visibleLine) const;
    int boundDown(int visibleLine) const;
    // Lines to advance from line: 1, or the block's length when one begins there (entered in blocks).
    int check(int line, std::map<int, int>* blocks) const;
    // Begin line -> end line of every block met between the bounds of the visible lines.
    std::map<int, int> scan(int firstVisible, int lastVisible) const;

private:
    const TextLines& text_;
    QString token_;
};

// The line of the block named name of component id (empty name: the first
// "@<id>" standing as a word); -1 when there is none.
int navigateTarget(const TextLines& text, const QString& token, const QString& name, const QString& id);

// The first line that shows target when it must be scrolled into view: seven lines above it.
inline int topLineFor(int target) { return target > 7 ? target - 7 : 0; }

}  // namespace zv::editor
