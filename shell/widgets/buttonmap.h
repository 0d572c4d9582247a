#pragma once
// The toolbar buttons that are more than a button: combo boxes, the address
// box, split buttons with a menu and split colour buttons.

#include <optional>
#include <span>

#include "platform/ui/dialogs.h"

namespace zv::shell {

enum class ButtonKind { Combo, Edit, MenuSplit, ColorSplit };

struct ButtonMapEntry {
    int command;
    ButtonKind kind;
    int control;         // the control number the frame's notifications carry; 0 for none
    int width;           // default width in pixels; 0: the button's own
    COLORREF automatic;  // colour buttons: the colour of their Automatic cell
};

std::span<const ButtonMapEntry> buttonMap();
const ButtonMapEntry* findButton(int command);

// What a key pressed in a toolbar combo or edit box does.
enum class BoxKey {
    Default,    // the usual processing (may reach the frame's accelerators)
    InControl,  // the box itself handles it, before any accelerator of the frame
    SelectAll,  // selects the whole text
    Enter,      // notifies the frame (513) with the box's control number
};
// key and modifiers as Qt numbers them (Qt::Key, Qt::KeyboardModifiers).
BoxKey boxKey(int key, int modifiers);

}  // namespace zv::shell
