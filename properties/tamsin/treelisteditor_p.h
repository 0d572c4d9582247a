#pragma once
// The tree list's in-place editor (private to the list's sources).

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "properties/tamsin/extreelistctrl.h"

namespace zv::properties::tamsin {

// The in-place editor: commits when it loses the focus and hands the keys that
// move through the list to the list.
class ExTreeListCtrl::Editor : public QLineEdit {
public:
    explicit Editor(ExTreeListCtrl* list) : QLineEdit(list), list_(list) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Escape: list_->keyDown(k->key(), k->modifiers()); return true;
            case Qt::Key_Backtab: list_->keyDown(Qt::Key_Up, k->modifiers() & ~Qt::ShiftModifier); return true;
            default: break;
            }
        }
        return QLineEdit::event(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        // A context menu of the editor is part of editing.
        if (e->reason() == Qt::PopupFocusReason || list_->commitEditor()) return;
        // A refused value ends the click that took the focus away; the press arrives
        // right after this, within the same event, so the mark lives until the loop turns.
        list_->swallowClick_ = true;
        QTimer::singleShot(0, list_, [list = list_] { list->swallowClick_ = false; });
    }

private:
    ExTreeListCtrl* list_;
};

}  // namespace zv::properties::tamsin
