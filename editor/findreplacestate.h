#pragma once
// The find and replace state of a user-interface thread: it outlives the
// dialogs and every editor of the thread, so that texts, histories and
// options carry from one dialog to the next.

#include <QPointer>
#include <QStringList>

class QDialog;

namespace zv::editor {

struct FindReplaceState {
    QPointer<QDialog> dialog;  // the open dialog, if any
    bool fromReplace = false;  // which dialog made the last request
    QString findText;
    QString replaceText;
    QStringList findHistory, replaceHistory;  // most recent first
    bool matchCase = false;
    bool down = true;
    bool wholeWord = false;
    bool regex = false;

    static FindReplaceState& forThisThread();
    void remember(const QString& find, const QString* replace = nullptr);
};

}  // namespace zv::editor
