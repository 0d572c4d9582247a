#include "findreplacestate.h"

#include <QDialog>

namespace zv::editor {

FindReplaceState& FindReplaceState::forThisThread()
{
    thread_local FindReplaceState state;
    return state;
}

void FindReplaceState::remember(const QString& find, const QString* replace)
{
    findText = find;
    if (!find.isEmpty()) {
        findHistory.removeAll(find);
        findHistory.prepend(find);
    }
    if (replace) {
        replaceText = *replace;
        replaceHistory.removeAll(*replace);
        replaceHistory.prepend(*replace);
    }
}

}  // namespace zv::editor
