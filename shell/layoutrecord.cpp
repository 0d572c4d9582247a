#include "layoutrecord.h"

namespace zv::shell {

namespace {

void putWord(uint8_t* at, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t getWord(const uint8_t* at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(at[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

void putRect(uint8_t* at, const LayoutRect& r)
{
    putWord(at, r.left);
    putWord(at + 4, r.top);
    putWord(at + 8, r.right);
    putWord(at + 12, r.bottom);
}

LayoutRect getRect(const uint8_t* at) { return {getWord(at), getWord(at + 4), getWord(at + 8), getWord(at + 12)}; }

constexpr size_t kInsertionStart = 40;

}  // namespace

bool PaneRecord::firstOfRow() const { return getWord(insertion.data() + kFirstOfRowOffset - kInsertionStart) == 1; }

void PaneRecord::setFirstOfRow(bool first)
{
    putWord(insertion.data() + kFirstOfRowOffset - kInsertionStart, first ? 1 : 0);
}

int32_t PaneRecord::rowIndex() const
{
    return getWord(insertion.data() + kRowPositionOffset - kInsertionStart) - kRowBase;
}

void PaneRecord::setRowIndex(int32_t row)
{
    putWord(insertion.data() + kRowPositionOffset - kInsertionStart, row + kRowBase);
}

std::vector<uint8_t> encodePaneRecord(const PaneRecord& record)
{
    std::vector<uint8_t> out(kPaneRecordSize, 0);
    putWord(out.data(), record.word0);
    putWord(out.data() + 4, record.floating);
    putRect(out.data() + 8, record.paneRect);
    putRect(out.data() + 24, record.floatRect);
    std::copy(record.insertion.begin(), record.insertion.end(), out.begin() + kInsertionStart);
    return out;
}

std::optional<PaneRecord> decodePaneRecord(std::span<const uint8_t> data)
{
    if (data.size() != kPaneRecordSize) return std::nullopt;
    PaneRecord r;
    r.word0 = getWord(data.data());
    r.floating = getWord(data.data() + 4);
    r.paneRect = getRect(data.data() + 8);
    r.floatRect = getRect(data.data() + 24);
    std::copy(data.begin() + kInsertionStart, data.end(), r.insertion.begin());
    return r;
}

std::vector<uint8_t> encodePlacement(const WindowPlacement& p)
{
    std::vector<uint8_t> out(kPlacementSize, 0);
    putWord(out.data(), static_cast<int32_t>(kPlacementSize));
    putWord(out.data() + 4, static_cast<int32_t>(p.flags));
    putWord(out.data() + 8, static_cast<int32_t>(p.showCmd));
    putWord(out.data() + 12, p.minX);
    putWord(out.data() + 16, p.minY);
    putWord(out.data() + 20, p.maxX);
    putWord(out.data() + 24, p.maxY);
    putRect(out.data() + 28, p.normal);
    return out;
}

std::optional<WindowPlacement> decodePlacement(std::span<const uint8_t> data)
{
    if (data.size() != kPlacementSize) return std::nullopt;
    WindowPlacement p;
    p.length = static_cast<uint32_t>(getWord(data.data()));
    if (p.length != kPlacementSize) return std::nullopt;
    p.flags = static_cast<uint32_t>(getWord(data.data() + 4));
    p.showCmd = static_cast<uint32_t>(getWord(data.data() + 8));
    p.minX = getWord(data.data() + 12);
    p.minY = getWord(data.data() + 16);
    p.maxX = getWord(data.data() + 20);
    p.maxY = getWord(data.data() + 24);
    p.normal = getRect(data.data() + 28);
    if (p.normal.isEmpty()) return std::nullopt;
    return p;
}

}  // namespace zv::shell
