#include "toolbarmanager.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>

#include "commandactions.h"
#include "commandids.h"
#include "layoutplan.h"
#include "menuresource.h"

namespace zv::shell {

namespace {

Qt::ToolBarArea areaOf(int side)
{
    switch (side) {
    case kSideBottom: return Qt::BottomToolBarArea;
    case kSideLeft: return Qt::LeftToolBarArea;
    case kSideRight: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

int sideOf(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::BottomToolBarArea: return kSideBottom;
    case Qt::LeftToolBarArea: return kSideLeft;
    case Qt::RightToolBarArea: return kSideRight;
    default: return kSideTop;
    }
}

// The toolbar controls and their default widths.
struct ControlDef {
    int command;
    int control;
    int width;
    bool combo;
};
constexpr ControlDef kControls[] = {
    {ID_FORMAT_STYLE, 131, 100, true},
    {ID_FORMAT_FONT, 129, 150, true},
    {ID_FORMAT_SIZE, 130, 70, true},
    {ID_WEB_ADDRESS, 133, 450, false},
};

const ControlDef* controlDef(int command)
{
    for (const ControlDef& c : kControls)
        if (c.command == command) return &c;
    return nullptr;
}

}  // namespace

ZVCustomToolBar::ZVCustomToolBar(int id, const QString& title, QWidget* parent) : QToolBar(title, parent), id_(id)
{
    setObjectName(QStringLiteral("ToolBar%1").arg(id));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFloatable(true);
    setMovable(true);
}

ZVToolBarManager::ZVToolBarManager(QMainWindow* frame, CommandActions* actions, std::function<QMenu*(int)> menuOf)
    : QObject(frame), frame_(frame), actions_(actions), menuOf_(std::move(menuOf))
{}

void ZVToolBarManager::createToolBars()
{
    for (const ToolBarDef& d : toolBarDefs()) {
        auto* bar =
            new ZVCustomToolBar(d.id, QString::fromUtf8(d.name.data(), static_cast<int>(d.name.size())), frame_);
        bar->buttons_ = d.buttons;
        bars_.push_back(bar);
        connect(bar, &QToolBar::visibilityChanged, this, [this] { emit barsChanged(); });
        rebuild(bar);
    }
    applyStates(defaultToolBarStates());
}

void ZVToolBarManager::loadState() { applyStates(readToolBarStates()); }

void ZVToolBarManager::saveState() { writeToolBarStates(currentStates()); }

ZVCustomToolBar* ZVToolBarManager::bar(int id) const
{
    for (ZVCustomToolBar* b : bars_)
        if (b->id() == id) return b;
    return nullptr;
}

void ZVToolBarManager::showBar(int id, bool show)
{
    if (ZVCustomToolBar* b = bar(id)) b->setVisible(show);
}

bool ZVToolBarManager::isBarShown(int id) const
{
    ZVCustomToolBar* b = bar(id);
    return b && !b->isHidden();
}

QWidget* ZVToolBarManager::makeControl(int command, QWidget* parent)
{
    const ControlDef* def = controlDef(command);
    QWidget* w = nullptr;
    if (def->combo) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        w = combo;
    } else {
        w = new QLineEdit(parent);
    }
    w->setObjectName(QStringLiteral("Control%1").arg(def->control));
    w->setFixedWidth(def->width);
    w->setToolTip(actions_->action(command)->toolTip());
    // Filled and enabled by the command handling of the view.
    w->setEnabled(false);
    return w;
}

QWidget* ZVToolBarManager::widgetFor(int command, QWidget* parent)
{
    if (auto it = controls_.find(command); it != controls_.end() && it->second) return it->second;
    QWidget* w = factory_ ? factory_(command, actions_->action(command), parent) : nullptr;
    if (!w && controlDef(command)) w = makeControl(command, parent);
    if (w) controls_[command] = w;
    return w;
}

QWidget* ZVToolBarManager::controlWidget(int command) const
{
    auto it = controls_.find(command);
    return it == controls_.end() ? nullptr : it->second;
}

void ZVToolBarManager::rebuild(ZVCustomToolBar* bar)
{
    // Control widgets move with their button and live as long as the manager;
    // menu buttons are made again.
    const QList<QToolButton*> menuButtons = bar->findChildren<QToolButton*>(QStringLiteral("MenuButton"));
    bar->clear();
    qDeleteAll(menuButtons);
    for (auto& [command, w] : controls_)
        if (w && (!w->parentWidget() || w->parentWidget() == bar)) {
            w->hide();
            w->setParent(frame_);
        }
    for (int button : bar->buttons_) {
        if (button == kSeparator) {
            bar->addSeparator();
        } else if (button < 0) {
            QMenu* menu = menuOf_ ? menuOf_(-button - 1) : nullptr;
            if (!menu) continue;
            auto* tool = new QToolButton(bar);
            tool->setObjectName(QStringLiteral("MenuButton"));
            tool->setText(menu->title().remove(QLatin1Char('&')));
            tool->setMenu(menu);
            tool->setPopupMode(QToolButton::InstantPopup);
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bar->addWidget(tool);
        } else if (QWidget* w = widgetFor(button, bar)) {
            bar->addWidget(w);
            w->show();
        } else {
            bar->addAction(actions_->action(button));
        }
    }
}

void ZVToolBarManager::setButtons(int id, const std::vector<int>& buttons)
{
    ZVCustomToolBar* b = bar(id);
    if (!b) return;
    b->buttons_.clear();
    for (int button : buttons)
        if (isToolBarButton(button)) b->buttons_.push_back(button);
    rebuild(b);
    emit barsChanged();
}

void ZVToolBarManager::applyStates(const std::vector<ToolBarState>& states)
{
    std::vector<ToolBarState> ordered = states;
    std::stable_sort(ordered.begin(), ordered.end(), [](const ToolBarState& a, const ToolBarState& b) {
        return std::tie(a.side, a.line, a.order) < std::tie(b.side, b.line, b.order);
    });
    for (ZVCustomToolBar* b : bars_) frame_->removeToolBar(b);
    int side = -1, line = -1;
    for (const ToolBarState& s : ordered) {
        ZVCustomToolBar* b = bar(s.id);
        if (!b) continue;
        if (b->buttons_ != s.buttons) {
            b->buttons_.clear();
            for (int button : s.buttons)
                if (isToolBarButton(button)) b->buttons_.push_back(button);
            rebuild(b);
        }
        if (s.side == side && s.line != line) frame_->addToolBarBreak(areaOf(s.side));
        side = s.side;
        line = s.line;
        frame_->addToolBar(areaOf(s.side), b);
        b->setVisible(s.visible);
        applied_[s.id] = s;
    }
    emit barsChanged();
}

std::vector<ToolBarState> ZVToolBarManager::currentStates() const
{
    std::vector<ToolBarState> states;
    // Shown bars: their side, and their lines and places from where they stand.
    for (int side = 0; side < 4; ++side) {
        std::vector<ZVCustomToolBar*> shown;
        for (ZVCustomToolBar* b : bars_)
            if (!b->isHidden() && sideOf(frame_->toolBarArea(b)) == side) shown.push_back(b);
        const bool vertical = isVerticalSide(side);
        const bool fromFar = side == kSideRight || side == kSideBottom;
        auto across = [&](ZVCustomToolBar* b) { return vertical ? b->x() : b->y(); };
        auto along = [&](ZVCustomToolBar* b) { return vertical ? b->y() : b->x(); };
        std::stable_sort(shown.begin(), shown.end(), [&](ZVCustomToolBar* a, ZVCustomToolBar* b) {
            if (across(a) != across(b)) return fromFar ? across(a) > across(b) : across(a) < across(b);
            return along(a) < along(b);
        });
        int line = -1, order = 0, lastAcross = 0;
        for (ZVCustomToolBar* b : shown) {
            if (line < 0 || across(b) != lastAcross) {
                ++line;
                order = 0;
                lastAcross = across(b);
            }
            ToolBarState s;
            s.id = b->id();
            s.visible = true;
            s.side = side;
            s.line = line;
            s.order = order++;
            s.buttons = b->buttons();
            states.push_back(std::move(s));
        }
    }
    // Hidden bars keep the place they were given last.
    for (ZVCustomToolBar* b : bars_) {
        if (!b->isHidden()) continue;
        ToolBarState s;
        if (auto it = applied_.find(b->id()); it != applied_.end())
            s = it->second;
        else if (auto d = defaultToolBarState(b->id()))
            s = *d;
        s.id = b->id();
        s.visible = false;
        s.side = sideOf(frame_->toolBarArea(b));
        s.buttons = b->buttons();
        states.push_back(std::move(s));
    }
    std::sort(states.begin(), states.end(), [](const ToolBarState& a, const ToolBarState& b) { return a.id < b.id; });
    return states;
}

}  // namespace zv::shell
