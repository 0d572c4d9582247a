#include "commandactions.h"

#include <QAction>
#include <QWidget>

#include "commandids.h"
#include "menuresource.h"
#include "texts/textkeys.h"
#include "toolbaricons.h"
#include "qtext.h"

namespace zv::shell {

namespace {

const MenuEntry* findEntry(const std::vector<MenuEntry>& items, int command)
{
    for (const MenuEntry& e : items) {
        if (e.command == command) return &e;
        if (const MenuEntry* inner = findEntry(e.items, command)) return inner;
    }
    return nullptr;
}

}  // namespace

bool isCheckCommand(int command)
{
    switch (command) {
    case ID_VIEW_PROJECTEXPLORER:
    case ID_VIEW_PROPERTIES:
    case ID_VIEW_TOOLBOX:
    case ID_VIEW_MESSAGES:
    case ID_VIEW_TB_STANDARD:
    case ID_VIEW_TB_TABLE:
    case ID_VIEW_TB_FORMATTING:
    case ID_VIEW_TB_POSITIONING:
    case ID_VIEW_TB_WEBBAR:
    case ID_FORMAT_BOLD:
    case ID_FORMAT_ITALIC:
    case ID_FORMAT_UNDERLINE:
    case ID_FORMAT_NUMBERS:
    case ID_FORMAT_BULLETS:
    case ID_FORMAT_LEFT:
    case ID_FORMAT_CENTER:
    case ID_FORMAT_RIGHT:
    case ID_POSITION_ABSOLUTE:
    case ID_POSITION_LOCK:
    case ID_POSITION_SNAPTOGRID:
    case ID_VIEW_SHOWBORDERS:
    case ID_VIEW_REVEALTAGS: return true;
    default: return false;
    }
}

CommandActions::CommandActions(QWidget* window) : QObject(window), window_(window) {}

std::optional<int> CommandActions::acceleratorCommand(const QKeySequence& keys)
{
    for (const Accelerator& a : acceleratorTable())
        if (QKeySequence(qs(a.keys), QKeySequence::PortableText) == keys) return a.command;
    return std::nullopt;
}

QAction* CommandActions::action(int command)
{
    if (auto it = actions_.find(command); it != actions_.end()) return it->second;
    auto* a = new QAction(window_);
    a->setObjectName(QStringLiteral("Command%1").arg(command));
    a->setData(command);
    const std::string_view string = commandString(command);
    const MenuEntry* entry = findEntry(mainMenu(), command);
    const QString tip = qs(keys::commandTip(string));
    a->setText(entry ? qs(entry->text) : (tip.isEmpty() ? qs(keys::commandPrompt(string)) : tip));
    a->setToolTip(tip.isEmpty() ? QString(a->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) : tip);
    if (toolTipOf_ && !string.empty()) {
        const QString translated = toolTipOf_(command);
        if (!translated.isEmpty()) a->setToolTip(translated);
    }
    a->setIcon(commandIcon(command));
    a->setIconVisibleInMenu(false);
    a->setCheckable(isCheckCommand(command));
    QList<QKeySequence> keys;
    for (const Accelerator& acc : acceleratorTable())
        if (acc.command == command) keys << QKeySequence(qs(acc.keys), QKeySequence::PortableText);
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, command] { emit triggered(command); });
    connect(a, &QAction::hovered, this, [this, command] { emit hovered(command); });
    actions_.emplace(command, a);
    return a;
}

}  // namespace zv::shell
