/*
 * Stores the pane layout and the frame's window placement as binary registry values under
 * kLayoutKey in HKEY_CURRENT_USER. Reading walks each side's Cells key in kSideOrder and docks
 * every decodable record by its row index and first-of-row flag. It then reads floating records
 * only for panes not docked yet. One set of seen pane numbers places each pane once, with docked
 * records winning over floating ones. Writing deletes the whole tree first, including Frame, so a
 * frame placement written before writePaneLayout is lost.
 */
#include "layoutstore.h"

#include <charconv>
#include <set>
#include <string>

#include "platform/registry/registry.h"
#include "shellcodes.h"

namespace zv::shell {

namespace {

constexpr DWORD kNameChars = 25;  // pane numbers are short: longer names are not ours

// For side 2 this gives kLayoutKey + "\Cells\2".
std::string cellsKey(int side) { return std::string(kLayoutKey) + "\\Cells\\" + std::to_string(side); }
const std::string kFloatingKey = std::string(kLayoutKey) + "\\Floating";
const std::string kFrameKey = std::string(kLayoutKey) + "\\Frame";

std::optional<int> paneNumberOf(std::string_view name)
{
    int value = 0;
    // The nine-character cap keeps a digit string within int range, and the end check rejects
    // trailing characters, so "7x" gives nullopt.
    if (name.empty() || name.size() > 9) return std::nullopt;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec != std::errc() || end != name.data() + name.size() || !isPaneNumber(value)) return std::nullopt;
    return value;
}

// The values of one Cells key in the registry's order, as docked panes.
void readSide(HKEY cells, int side, PaneLayout& layout, std::set<int>& seen, const CodeSink& trace)
{
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        // One byte over a record, so a value just one byte too long still arrives whole and goes
        // to decodePaneRecord with its true size.
        BYTE data[kPaneRecordSize + 1];
        DWORD dataSize = sizeof data;
        LONG rc = RegEnumValue(cells, index, name, &nameSize, nullptr, &type, data, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) return;
        // Any other failure ends this side's enumeration without a trace code.
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return;
        // The name is copied before the data: when only the data did not fit, the name is there.
        const bool nameFits = nameSize < sizeof name && nameSize < kNameChars;
        std::optional<int> pane = nameFits ? paneNumberOf(std::string_view(name, nameSize)) : std::nullopt;
        // An unusable name is traced and its data is ignored.
        if (!pane) {
            trace(kCodeUnknownPane);
            continue;
        }
        // A record too long, of another type, or for a pane already placed is skipped.
        if (rc == ERROR_MORE_DATA || type != REG_BINARY || seen.count(*pane)) continue;
        std::optional<PaneRecord> record = decodePaneRecord(std::span<const uint8_t>(data, dataSize));
        if (!record) continue;
        // A pane is marked seen only once its record decodes, so a bad record does not block a
        // later good one for the same pane.
        seen.insert(*pane);
        dockPane(layout, side, record->rowIndex(), record->firstOfRow(), PanePlacement{*pane, record->paneRect, true});
    }
}

}  // namespace

PaneLayout readPaneLayout(const CodeSink& trace)
{
    PaneLayout layout;
    // Without the key the layout stays default-constructed and saved stays false.
    if (!zv::reg::keyExists(HKEY_CURRENT_USER, kLayoutKey)) return layout;
    layout.saved = true;
    std::set<int> seen;
    // Sides are read in kSideOrder, so a pane listed under two sides docks on the earlier one.
    for (int side : kSideOrder) {
        HKEY cells = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, cellsKey(side), 0, KEY_READ, &cells) != ERROR_SUCCESS) continue;
        readSide(cells, side, layout, seen, trace);
        RegCloseKey(cells);
    }
    // Floating values are looked up by pane number, so only numbers in kPaneNumbers are read, and
    // an empty floatRect does not count as floating.
    for (int pane : kPaneNumbers) {
        if (seen.count(pane)) continue;
        auto data = zv::reg::getBinary(HKEY_CURRENT_USER, kFloatingKey, std::to_string(pane));
        if (!data) continue;
        std::optional<PaneRecord> record = decodePaneRecord(*data);
        if (!record || record->floatRect.isEmpty()) continue;
        seen.insert(pane);
        // A word0 of exactly 1 means shown, and any other value means hidden.
        layout.floating.push_back(FloatingPane{pane, record->word0 == 1, record->paneRect, record->floatRect});
    }
    return layout;
}

void writePaneLayout(const PaneLayout& layout, const CodeSink& trace)
{
    // This also removes Frame, so the placement must be written again afterwards.
    zv::reg::deleteTree(HKEY_CURRENT_USER, kLayoutKey);
    for (int side : kSideOrder) {
        HKEY cells = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, cellsKey(side), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                           &cells, nullptr) != ERROR_SUCCESS) {
            trace(kCodeCellsKey);
            // A side whose key fails is left out while the other sides are still written.
            continue;
        }
        const auto& rows = layout.sides[side];
        // For rows [[3,5],[4]], pane 3 is row 0 and first, pane 5 is row 0 and not first, and pane
        // 4 is row 1 and first, which readSide turns back into the same rows.
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const PanePlacement& p = rows[r][i];
                PaneRecord record;
                record.paneRect = p.rect;
                record.setRowIndex(static_cast<int32_t>(r));
                record.setFirstOfRow(i == 0);
                const auto bytes = encodePaneRecord(record);
                RegSetValueEx(cells, std::to_string(p.pane), 0, REG_BINARY, bytes.data(),
                              static_cast<DWORD>(bytes.size()));
            }
        }
        RegCloseKey(cells);
    }

    HKEY floating = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kFloatingKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                       &floating, nullptr) != ERROR_SUCCESS) {
        trace(kCodeLayoutKey);
        return;
    }
    // The outer loop writes floating panes in kPaneNumbers order and skips any pane not in that
    // list. Two entries for one pane share a value name, so the later one wins.
    for (int pane : kPaneNumbers) {
        for (const FloatingPane& f : layout.floating) {
            if (f.pane != pane) continue;
            PaneRecord record;
            record.word0 = f.shown ? 1 : 0;
            record.floating = 1;
            record.paneRect = f.paneRect;
            record.floatRect = f.floatRect;
            // Floating records carry row 0 and first-of-row so they decode like docked ones.
            record.setRowIndex(0);
            record.setFirstOfRow(true);
            const auto bytes = encodePaneRecord(record);
            RegSetValueEx(floating, std::to_string(pane), 0, REG_BINARY, bytes.data(),
                          static_cast<DWORD>(bytes.size()));
        }
    }
    RegCloseKey(floating);
}

std::optional<WindowPlacement> readFramePlacement()
{
    auto data = zv::reg::getBinary(HKEY_CURRENT_USER, kFrameKey, "Frame");
    if (!data) return std::nullopt;
    return decodePlacement(*data);
}

void writeFramePlacement(const WindowPlacement& placement, const CodeSink& trace)
{
    HKEY frame = nullptr;
    // RegCreateKeyEx opens the key if it exists and otherwise creates it.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kFrameKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &frame,
                       nullptr) != ERROR_SUCCESS) {
        trace(kCodeLayoutKey);
        return;
    }
    const auto bytes = encodePlacement(placement);
    RegSetValueEx(frame, "Frame", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(frame);
}

}  // namespace zv::shell
