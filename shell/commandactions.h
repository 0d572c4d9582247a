#pragma once
// One QAction per command number, shared by the menu, the toolbars and the
// accelerators: its text from the menu, its tooltip from the command string,
// its image, and its keys from the accelerator table.

#include <map>
#include <optional>

#include <QKeySequence>
#include <QObject>

class QAction;
class QWidget;

namespace zv::shell {

class CommandActions : public QObject {
    Q_OBJECT

public:
    // The accelerators work anywhere inside window (its floating panes too).
    explicit CommandActions(QWidget* window);

    // The command's action, made on first use.
    QAction* action(int command);
    const std::map<int, QAction*>& actions() const { return actions_; }
    // The command that the accelerator table gives a key; nullopt when none.
    static std::optional<int> acceleratorCommand(const QKeySequence& keys);

signals:
    void triggered(int command);

private:
    QWidget* window_;
    std::map<int, QAction*> actions_;
};

// Whether a command carries a check mark (a pane, a toolbar, a view state).
bool isCheckCommand(int command);

}  // namespace zv::shell
