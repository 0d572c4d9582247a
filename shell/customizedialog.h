#pragma once
// The Customize dialog of the toolbars: the Toolbars page (which bars are
// shown, and a bar's buttons back to their defaults) and the Command page (the
// buttons of each group and of the menu, put on or taken off a bar). Changes
// show at once; there is no Apply button.

#include <functional>
#include <string>
#include <string_view>

#include <QDialog>

class QComboBox;
class QListWidget;
class QTabWidget;

namespace zv::shell {

class CommandActions;
class ZVMenuBar;
class ZVToolBarManager;

using TextLookup = std::function<QString(std::string_view key, std::string_view english)>;

class ZVToolBarsPage : public QWidget {
    Q_OBJECT

public:
    ZVToolBarsPage(ZVToolBarManager* bars, const TextLookup& text, QWidget* parent);
    QListWidget* list() const { return list_; }

private:
    void refresh();

    ZVToolBarManager* bars_;
    QListWidget* list_;
};

class ZVCommandsPage : public QWidget {
    Q_OBJECT

public:
    ZVCommandsPage(ZVToolBarManager* bars, CommandActions* actions, ZVMenuBar* menu, const TextLookup& text,
                   QWidget* parent);
    QListWidget* groups() const { return groups_; }
    QListWidget* buttons() const { return buttons_; }
    QComboBox* target() const { return target_; }
    QListWidget* targetButtons() const { return targetButtons_; }

    // The buttons of the chosen group, and editing the chosen bar.
    void showGroup(int row);
    void addSelected();
    void removeSelected();
    void moveSelected(int delta);
    void addSeparator();

private:
    void showTarget();
    int targetId() const;
    std::vector<int> targetList() const;
    void setTargetList(const std::vector<int>& buttons, int selected);
    QString buttonText(int button) const;

    ZVToolBarManager* bars_;
    CommandActions* actions_;
    ZVMenuBar* menu_;
    TextLookup text_;
    QListWidget* groups_;
    QListWidget* buttons_;
    QComboBox* target_;
    QListWidget* targetButtons_;
};

class ZVCustomizeDialog : public QDialog {
    Q_OBJECT

public:
    ZVCustomizeDialog(ZVToolBarManager* bars, CommandActions* actions, ZVMenuBar* menu, const TextLookup& text,
                      QWidget* parent);
    ZVToolBarsPage* toolBarsPage() const { return toolBars_; }
    ZVCommandsPage* commandsPage() const { return commands_; }

private:
    ZVToolBarsPage* toolBars_;
    ZVCommandsPage* commands_;
};

}  // namespace zv::shell
