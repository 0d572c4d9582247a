/*
 * Holds the fixed table of toolbar commands that need a special widget, looked up by command id.
 * It also decides which keys a toolbar box keeps for itself instead of leaving them to the frame.
 */
#include "buttonmap.h"

#include <Qt>
#include <algorithm>
#include <array>

#include "shell/commandids.h"

namespace zv::shell {

namespace {

// Each command appears once, so the first match findButton returns is the only one. Width, control
// and automatic colour are 0 where the kind does not use them.
constexpr std::array kMap{
    ButtonMapEntry{ID_FORMAT_STYLE, ButtonKind::Combo, control::Style, 100, 0},
    ButtonMapEntry{ID_FORMAT_FONT, ButtonKind::Combo, control::Font, 150, 0},
    ButtonMapEntry{ID_FORMAT_SIZE, ButtonKind::Combo, control::Size, 70, 0},
    ButtonMapEntry{ID_WEB_ADDRESS, ButtonKind::Edit, control::Address, 450, 0},
    ButtonMapEntry{ID_FILE_NEW, ButtonKind::MenuSplit, 0, 0, 0},
    ButtonMapEntry{ID_FILE_OPEN, ButtonKind::MenuSplit, 0, 0, 0},
    ButtonMapEntry{ID_FORMAT_FORECOLOR, ButtonKind::ColorSplit, 0, 0, RGB(0, 0, 0)},
    ButtonMapEntry{ID_FORMAT_BACKCOLOR, ButtonKind::ColorSplit, 0, 0, RGB(0xFF, 0xFF, 0xFF)},
};

}  // namespace

std::span<const ButtonMapEntry> buttonMap() { return kMap; }

const ButtonMapEntry* findButton(int command)
{
    auto it =
        std::find_if(kMap.begin(), kMap.end(), [command](const ButtonMapEntry& e) { return e.command == command; });
    return it == kMap.end() ? nullptr : &*it;
}

BoxKey boxKey(int key, int modifiers)
{
    // Other modifier bits, such as the keypad flag, are dropped, so Enter on the numeric keypad
    // still counts as unmodified.
    const int mods = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // Enter with any modifier, for example Ctrl+Enter, is left to the frame.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return mods == 0 ? BoxKey::Enter : BoxKey::Default;
    // Only Ctrl on its own matches; Ctrl+Shift+Z falls through to Default.
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_Z:
        case Qt::Key_X:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Backspace: return BoxKey::InControl;
        case Qt::Key_A: return BoxKey::SelectAll;
        default: return BoxKey::Default;
        }
    }
    // Shift+Insert and Shift+Delete stay in the box as well.
    if (mods == Qt::ShiftModifier && (key == Qt::Key_Insert || key == Qt::Key_Delete)) return BoxKey::InControl;
    // Plain editing keys belong to the box too (Delete is also a frame command).
    if (mods == 0 && (key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Home || key == Qt::Key_End))
        return BoxKey::InControl;
    return BoxKey::Default;
}

}  // namespace zv::shell
