/*
 * Classifies a right-click by priority (control, image, link, selection, background) and allows
 * the browser menu only for non-button controls.
 */
#include "hostrules.h"

namespace zv::htmldialogs {

ContextMenuKind contextMenuKindOf(const ContextMenuHit& hit)
{
    if (hit.editable || hit.inputButton) return kMenuControl;
    if (hit.image) return kMenuImage;
    if (hit.link) return kMenuAnchor;
    if (hit.selection) return kMenuTextSelect;
    return kMenuDefault;
}

bool browserShowsMenu(int kind, bool inputButton) { return kind == kMenuControl && !inputButton; }

}  // namespace zv::htmldialogs
