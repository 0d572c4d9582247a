#pragma once
// The binary records of the layout key IDE_State: the 96-byte pane record of
// Cells\<side> and Floating, and the 44-byte window placement of Frame. Both
// are little-endian 32-bit words; a record is read only when it has exactly its
// size.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zv::shell {

struct LayoutRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

inline constexpr size_t kPaneRecordSize = 96;
inline constexpr size_t kInsertionSize = 56;      // offsets 40 to 95
inline constexpr size_t kFirstOfRowOffset = 52;   // 1: the pane starts its row
inline constexpr size_t kRowPositionOffset = 60;  // the row's index plus kRowBase
inline constexpr int32_t kRowBase = 6;

struct PaneRecord {
    int32_t word0 = 1;     // docked: 1; floating: 1 when the pane is shown
    int32_t floating = 0;  // 0 docked, 1 floating
    LayoutRect paneRect;   // the pane's rectangle in the docking layout
    LayoutRect floatRect;  // the floating window's rectangle on the screen (zero when docked)
    std::array<uint8_t, kInsertionSize> insertion{};

    bool firstOfRow() const;
    void setFirstOfRow(bool first);
    int32_t rowIndex() const;  // offset 60 less kRowBase
    void setRowIndex(int32_t row);
};

std::vector<uint8_t> encodePaneRecord(const PaneRecord& record);
std::optional<PaneRecord> decodePaneRecord(std::span<const uint8_t> data);

inline constexpr size_t kPlacementSize = 44;
inline constexpr uint32_t SW_SHOWNORMAL = 1;
inline constexpr uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr uint32_t SW_SHOWMAXIMIZED = 3;

// The window placement: length, flags, show state, minimised and maximised
// positions, the normal rectangle.
struct WindowPlacement {
    uint32_t length = kPlacementSize;
    uint32_t flags = 0;
    uint32_t showCmd = SW_SHOWNORMAL;
    int32_t minX = -1, minY = -1;
    int32_t maxX = -1, maxY = -1;
    LayoutRect normal;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

std::vector<uint8_t> encodePlacement(const WindowPlacement& placement);
// Exactly 44 bytes whose length word says 44, and a normal rectangle that is not empty.
std::optional<WindowPlacement> decodePlacement(std::span<const uint8_t> data);

}  // namespace zv::shell
