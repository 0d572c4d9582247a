/*
 * Turns the engine's last context-menu request into a hit, lets the host rules pick the menu kind,
 * and pops the browser's standard menu only when those rules allow it.
 */
#include "dialogview.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

#include "hostrules.h"

namespace zv::htmldialogs {

void CDialogView::contextMenuEvent(QContextMenuEvent* event)
{
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    ContextMenuHit hit;
    if (request) {
        hit.editable = request->isContentEditable();
        hit.image = request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
        hit.link = !request->linkUrl().isEmpty();
        hit.selection = !request->selectedText().isEmpty();
    }
    // Accepted before the check, so a refused right-click shows no menu at all.
    event->accept();
    if (!browserShowsMenu(contextMenuKindOf(hit), hit.inputButton)) return;
    QMenu* menu = createStandardContextMenu();
    // popup does not block, so the menu frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    menu->popup(event->globalPos());
}

}  // namespace zv::htmldialogs
