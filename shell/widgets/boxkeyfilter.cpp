#include "boxkeyfilter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "buttonmap.h"
#include "shell/commandids.h"

namespace zv::shell {

CBoxKeyFilter::CBoxKeyFilter(QLineEdit* edit, int control) : QObject(edit), edit_(edit), control_(control)
{
    edit->installEventFilter(this);
}

bool CBoxKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The keys come to the line edit, or to the combo box around it when the box has the focus.
    if (watched != edit_ && watched != edit_->parent()) return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    BoxKey what = boxKey(key->key(), int(key->modifiers()));
    if (what == BoxKey::Default) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claiming the key keeps it from the frame's shortcuts; it then arrives as a key press.
        event->accept();
        return true;
    }
    switch (what) {
    case BoxKey::SelectAll: edit_->selectAll(); return true;
    case BoxKey::Enter: emit notify(control_, control::kNotifyEnter); return true;
    default: return false;
    }
}

}  // namespace zv::shell
