#pragma once
// The browser host's rules that need no browser: which right-clicks get the
// browser's own menu.

namespace zv::htmldialogs {

// What a right-click hit, as the menu kinds of the browser are numbered.
enum ContextMenuKind : int {
    kMenuDefault = 0,  // the page background
    kMenuImage = 1,
    kMenuControl = 2,  // a form control
    kMenuTable = 3,
    kMenuTextSelect = 4,
    kMenuAnchor = 5,
    kMenuUnknown = 6,
};

// What the browser tells about the place of a right-click.
struct ContextMenuHit {
    bool editable = false;  // a text field, a text area, editable content
    bool image = false;
    bool link = false;
    bool selection = false;    // selected text outside a text field
    bool inputButton = false;  // a button of a form
};

ContextMenuKind contextMenuKindOf(const ContextMenuHit& hit);

// Only text fields and the other form controls that are not buttons keep the
// browser's menu (for cutting and pasting); elsewhere no menu appears.
bool browserShowsMenu(int kind, bool inputButton);

}  // namespace zv::htmldialogs
