/*
 * Builds the properties window's widgets and forwards their events to CPropertiesView, which holds
 * the logic. The constructor creates the tab strip, info bars, three Tamsin panes, Events toolbar,
 * events tree and splitter. It then wraps the panes and tree in TamsinList and QtEventsTree
 * adapters and builds the view over them. The view calls back through IViewFrame to set captions,
 * switch tabs, run timers and lay out. The Tamsin owner notices map a list back to its
 * PropertyList and go to the view, and routeKey gives the lists and their editors keys before the
 * host's shortcuts.
 */
#include "propertiesframe.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "addactiondialog.h"
#include "properties/tamsin/extabctrl.h"
#include "properties/tamsin/hierviewctrl.h"
#include "properties/tamsin/lookuplist.h"
#include "properties/tamsin/splitterbar.h"
#include "properties/tamsin/tamsininfobar.h"
#include "comhelp.h"
#include "rowrules.h"

namespace zv::properties {

namespace {

// Negative sizes from the layout become zero, so a frame too small for its parts yields empty
// rectangles instead of negative extents.
QRect rectOf(const Rect& r) { return QRect(r.x, r.y, std::max(0, r.w), std::max(0, r.h)); }

// Every pane gets the same Property and Value columns; only expandBoxes differs, and top-level
// rows start bold and rows are not indented by level.
tamsin::HierViewCtrl* makePane(QWidget* parent, tamsin::TreeListOwner* owner, bool expandBoxes)
{
    auto* pane = new tamsin::HierViewCtrl(parent);
    pane->setOwner(owner);
    pane->AddColumn("Property", 50, -1);
    pane->AddColumn("Value", 50, -1);
    pane->list()->SetExpandBoxes(expandBoxes);
    pane->list()->SetBoldTopLevel(true);
    pane->list()->SetIndentByLevel(false);
    return pane;
}

// The pictures of the Events toolbar: add, delete, move up, move down.
QIcon eventsPicture(int command)
{
    // 16 by 15 matches the icon size the constructor gives the toolbar.
    QPixmap picture(16, 15);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Add is a green plus made of two crossing bars; delete is a red cross of two round-capped
    // lines.
    if (command == cmdAddAction) {
        p.fillRect(QRect(7, 2, 2, 11), QColor(0x2E, 0x9A, 0x3E));
        p.fillRect(QRect(2, 7, 12, 2), QColor(0x2E, 0x9A, 0x3E));
    } else if (command == cmdDelete) {
        p.setPen(QPen(QColor(0xC8, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 3), QPointF(12, 11));
        p.drawLine(QPointF(12, 3), QPointF(4, 11));
    } else {
        // Any command other than add and delete draws an arrow, and only cmdMoveUp points up, so
        // every other command gets the downward one.
        const bool up = command == cmdMoveUp;
        QPolygonF arrow;
        // Seven points run from the tip through the right shoulder, down the shaft and back up the
        // left shoulder; the down arrow mirrors each y as 15 minus y, so 2 becomes 13 and 8
        // becomes 7.
        arrow << QPointF(8, up ? 2 : 13) << QPointF(14, up ? 8 : 7) << QPointF(10, up ? 8 : 7)
              << QPointF(10, up ? 13 : 2) << QPointF(6, up ? 13 : 2) << QPointF(6, up ? 8 : 7)
              << QPointF(2, up ? 8 : 7);
        p.setPen(QColor(0x2F, 0x5F, 0xC0).darker());
        p.setBrush(QColor(0x2F, 0x5F, 0xC0));
        p.drawPolygon(arrow);
    }
    return QIcon(picture);
}

}  // namespace

CPropertiesFrame::CPropertiesFrame(QWidget* parent) : QWidget(parent)
{
    // Started first, so tickCount gives milliseconds since the frame was built.
    clock_.start();
    setObjectName(QStringLiteral("propertiesView"));
    tabs_ = new tamsin::ExTabCtrl(this);
    tabs_->setOwner(this);
    // Only the Format pane shows expand boxes; the Data and Action panes do not.
    formatPane_ = makePane(this, this, true);
    formatPane_->setObjectName(QStringLiteral("formatList"));
    dataPane_ = makePane(this, this, false);
    dataPane_->setObjectName(QStringLiteral("dataList"));
    formatInfo_ = new tamsin::TamsinInfoBar(this);
    formatInfo_->ShowIcon(false);
    objectInfo_ = new tamsin::TamsinInfoBar(this);
    objectInfo_->ShowIcon(true);
    splitter_ = new tamsin::SplitterBar(this);
    splitter_->SetVertical(false);
    splitter_->setOwner(this);
    treeWidget_ = new EventsTreeWidget(this);
    treeWidget_->setObjectName(QStringLiteral("eventsTree"));
    treeWidget_->setHeaderHidden(true);
    treeWidget_->setContextMenuPolicy(Qt::CustomContextMenu);
    treeWidget_->setDragEnabled(false);
    actionPane_ = makePane(this, this, false);
    // The action list's captions are plain: the Format and Data lists alone set them bold.
    actionPane_->list()->SetBoldTopLevel(false);
    actionPane_->setObjectName(QStringLiteral("actionList"));

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("eventsToolbar"));
    toolbar_->setIconSize(QSize(16, 15));
    addButton_ = new QToolButton(toolbar_);
    addButton_->setIcon(eventsPicture(cmdAddAction));
    // InstantPopup opens the menu on any click instead of running a default action.
    addButton_->setPopupMode(QToolButton::InstantPopup);
    auto* addMenu = new QMenu(addButton_);
    addButton_->setMenu(addMenu);
    // The menu is built when it opens, so that its texts follow the translation service.
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] {
        addMenu->clear();
        // The entries are asked of the events logic each time, and each entry's command is copied
        // into its action's handler.
        for (const MenuEntry& e : view_->events().addMenu()) {
            QAction* a = addMenu->addAction(QString::fromStdString(e.text));
            int cmd = e.command;
            connect(a, &QAction::triggered, this, [this, cmd] { view_->events().onEventsCommand(cmd); });
        }
    });
    // The add button enters the toolbar through a widget action, which goes into buttons_ so that
    // it is disabled and given a tip with the other buttons.
    QAction* addAction = toolbar_->addWidget(addButton_);
    buttons_[cmdAddAction] = addAction;
    for (int cmd : {cmdDelete, cmdMoveUp, cmdMoveDown}) {
        QAction* a = toolbar_->addAction(eventsPicture(cmd), QString());
        connect(a, &QAction::triggered, this, [this, cmd] { view_->events().onEventsCommand(cmd); });
        buttons_[cmd] = a;
    }
    // Every button starts disabled; the logic turns them on through enableButton.
    for (auto& [cmd, a] : buttons_) a->setEnabled(false);
    toolbar_->hide();

    // The adapters are made after the widgets they wrap, and view_ comes last because it takes
    // references to the frame and all four adapters.
    format_ = std::make_unique<TamsinList>(formatPane_);
    data_ = std::make_unique<TamsinList>(dataPane_);
    actions_ = std::make_unique<TamsinList>(actionPane_);
    tree_ = std::make_unique<QtEventsTree>(treeWidget_);
    view_ = std::make_unique<CPropertiesView>(*this, *format_, *data_, *actions_, *tree_);

    // treeSelectionChanged checks view_, so a selection change arriving after teardown has begun
    // does nothing.
    connect(treeWidget_, &QTreeWidget::currentItemChanged, this, [this] { treeSelectionChanged(); });
    connect(treeWidget_, &QTreeWidget::itemDoubleClicked, this, [this] { view_->events().onEventsDblClk(); });
    connect(treeWidget_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Only the item's icon and label take the click, not the rest of its row.
        QTreeWidgetItem* hit = treeWidget_->labelItemAt(at);
        if (!hit) return;
        // The clicked item is selected in the logic before its menu is asked for.
        TreeItem item = tree_->handleOf(hit);
        view_->events().selectEventItem(item);
        showMenu(view_->events().contextMenu(item), treeWidget_->viewport()->mapToGlobal(at));
    });
    // The Format tab shows until the engine or the saved options pick another.
    showTab(tabFormat);
}

CPropertiesFrame::~CPropertiesFrame()
{
    // The logic saves its options and leaves the engine while the widgets still exist;
    // whatever the children report while they are torn down afterwards reaches nobody.
    view_->shutdown();
    // From here no signal of the events tree reaches the frame.
    QObject::disconnect(treeWidget_, nullptr, this, nullptr);
    // The panes, tab strip and splitter lose their owner, so their notices no longer call into
    // this frame while the children are destroyed.
    for (tamsin::HierViewCtrl* pane : {formatPane_, dataPane_, actionPane_}) pane->setOwner(nullptr);
    tabs_->setOwner(nullptr);
    splitter_->setOwner(nullptr);
    // view_ goes here, before the adapters and child widgets; the notice handlers check view_ for
    // null.
    view_.reset();
}

void CPropertiesFrame::treeSelectionChanged()
{
    // view_ is null once the destructor has reset it.
    if (!view_) return;
    // The logic hears that the selection is changing before it is given the newly selected item.
    view_->events().onEventsSelChanging();
    view_->events().onEventSelected(tree_->selected());
}

void CPropertiesFrame::showMenu(const std::vector<MenuEntry>& entries, QPoint globalPos)
{
    // An empty list shows no menu at all.
    if (entries.empty()) return;
    QMenu menu(this);
    // std::function lets the lambda call itself for each submenu, at any depth.
    std::function<void(QMenu&, const std::vector<MenuEntry>&)> build = [&](QMenu& m,
                                                                           const std::vector<MenuEntry>& list) {
        for (const MenuEntry& e : list) {
            if (!e.submenu.empty()) {
                QMenu* sub = m.addMenu(QString::fromStdString(e.text));
                build(*sub, e.submenu);
            } else if (e.command == 0 && e.text.empty()) {
                m.addSeparator();
            } else {
                QAction* a = m.addAction(QString::fromStdString(e.text));
                // An entry with text but command 0 shows disabled.
                a->setEnabled(e.enabled && e.command != 0);
                if (e.isDefault) m.setDefaultAction(a);
                int cmd = e.command;
                connect(a, &QAction::triggered, this, [this, cmd] {
                    // Commands above 1010 up to cmdMoveToLast go to onMoveToEvent with the command
                    // itself; every other command goes to onEventsCommand.
                    if (cmd > 1010 && cmd <= cmdMoveToLast)
                        view_->events().onMoveToEvent(cmd);
                    else
                        view_->events().onEventsCommand(cmd);
                });
            }
        }
    };
    build(menu, entries);
    // exec blocks until the menu closes, so the menu on the stack outlives its actions' use.
    menu.exec(globalPos);
}

bool CPropertiesFrame::routeKey(const QKeyEvent& event)
{
    // routing_ is true while deliver resends a key, so the copy is not routed a second time; only
    // key presses are routed.
    if (routing_ || event.type() != QEvent::KeyPress) return false;
    QWidget* focus = QApplication::focusWidget();
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool alt = mods & Qt::AltModifier;
    // Delete in the events tree goes to the logic's key handler instead of the host.
    if (focus == treeWidget_ && key == Qt::Key_Delete) {
        view_->events().onViewKeyDown(46);
        return true;
    }
    // Delivers the key to w at once, before any shortcut of the host can take it.
    auto deliver = [&](QWidget* w) {
        FlagGuard again(routing_, true);
        // A new press with the same key, modifiers and text is sent, since the received event is
        // const.
        QKeyEvent copy(QEvent::KeyPress, key, mods, event.text());
        QCoreApplication::sendEvent(w, &copy);
        return true;
    };
    // Tab, Return, Up and Down move through the list; Shift+Tab goes up; Ctrl+Tab is the host's.
    auto navigate = [&](tamsin::ExTreeListCtrl* list) {
        // Both forms of Shift+Tab become a plain Up, and the modifiers are dropped.
        if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods & Qt::ShiftModifier))) {
            list->keyDown(Qt::Key_Up);
            return true;
        }
        if (key == Qt::Key_Tab && (mods & Qt::ControlModifier)) return false;
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up ||
            key == Qt::Key_Down) {
            list->keyDown(key, mods);
            return true;
        }
        return false;
    };
    // The panes are checked in order, and the first whose drop-down, list, pane or in-place editor
    // holds the focus decides; a key no pane takes returns false to the host.
    for (tamsin::HierViewCtrl* pane : {formatPane_, dataPane_, actionPane_}) {
        tamsin::ExTreeListCtrl* list = pane->list();
        QWidget* lookup = list->dropDown();
        if (focus && lookup && (focus == lookup || lookup->isAncestorOf(focus))) {
            // In an open drop-down, Alt+Up and Escape go to the owning list.
            if ((key == Qt::Key_Up && alt) || key == Qt::Key_Escape) {
                list->keyDown(key, mods);
                return true;
            }
            // Return, Enter and the arrows go straight to the drop-down; other keys get normal
            // handling.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down)
                return deliver(focus);
            return false;
        }
        if (focus == list) {
            // Left and Right are swallowed while the list itself has focus.
            if (key == Qt::Key_Left || key == Qt::Key_Right) return true;
            if (key == Qt::Key_Down && alt) {
                list->keyDown(key, mods);
                return true;
            }
            return navigate(list);
        }
        if (focus == pane) return navigate(list);
        if (focus && list->isAncestorOf(focus)) {  // the in-place editor
            if (key == Qt::Key_Escape || (key == Qt::Key_Down && alt)) {
                list->keyDown(key, mods);
                return true;
            }
            if (navigate(list)) return true;
            // Copy, paste, cut, undo and Insert with Ctrl or Shift go straight to the editor; any
            // other key returns false.
            const bool clipboard = event.matches(QKeySequence::Copy) || event.matches(QKeySequence::Paste) ||
                                   event.matches(QKeySequence::Cut) || event.matches(QKeySequence::Undo) ||
                                   (key == Qt::Key_Insert && (mods & (Qt::ControlModifier | Qt::ShiftModifier)));
            return clipboard && deliver(focus);
        }
    }
    return false;
}

// --- IViewFrame -----------------------------------------------------------------

uint32_t CPropertiesFrame::tickCount() { return uint32_t(clock_.elapsed()); }

void CPropertiesFrame::startTimer(int id, int ms)
{
    // There is one single-shot QTimer per id, made on first use and kept; starting it again
    // restarts it with the new interval.
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer(this);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, [this, id] { view_->onTimer(id); });
    }
    t->start(ms);
}

void CPropertiesFrame::killTimer(int id)
{
    auto it = timers_.find(id);
    // An unknown id does nothing.
    if (it != timers_.end() && it->second) it->second->stop();
}

void CPropertiesFrame::setTabCaptions(const std::vector<std::string>& captions)
{
    for (const std::string& c : captions) tabs_->AddTab(c);
    updateGeometry();  // the pane around sizes itself from the texts
    // Captions come once the translation service is there: so do the toolbar's tips.
    for (auto& [cmd, action] : buttons_) action->setToolTip(QString::fromStdString(view_->events().eventsTip(cmd)));
    // The add button widget gets the same tip as its action.
    addButton_->setToolTip(QString::fromStdString(view_->events().eventsTip(cmdAddAction)));
}

void CPropertiesFrame::selectTab(int index)
{
    // selectingTab_ keeps tabChanged from reporting a selection that the logic made back to the
    // logic.
    selectingTab_ = true;
    tabs_->SelectTab(index);
    selectingTab_ = false;
}

void CPropertiesFrame::showTab(int index)
{
    // For tabEvents, the object info bar, splitter, action pane, toolbar and tree show, while the
    // Format and Data parts hide. An index matching no tab hides everything and moves no focus.
    const bool format = index == tabFormat, dataTab = index == tabData, events = index == tabEvents;
    formatPane_->setVisible(format);
    formatInfo_->setVisible(format);
    dataPane_->setVisible(dataTab);
    objectInfo_->setVisible(dataTab || events);
    splitter_->setVisible(events);
    actionPane_->setVisible(events);
    toolbar_->setVisible(events);
    treeWidget_->setVisible(events);
    if (format) formatPane_->list()->setFocus();
    if (dataTab) dataPane_->list()->setFocus();
    if (events) treeWidget_->setFocus();
}

void CPropertiesFrame::setObjectInfo(const std::string& text, long icon)
{
    objectInfo_->SetText(text);
    QIcon pic;
    // With icon 0, no view or no application, the bar's icon is cleared.
    if (icon && view_ && view_->hasApplication()) {
        // The engine's icon handles name picture files; the bar does not own them.
        std::string file = view_->iconFile(icon);
        // An empty file name also leaves the icon empty.
        if (!file.empty()) pic = QIcon(QString::fromStdString(file));
    }
    objectInfo_->SetIcon(pic);
}

void CPropertiesFrame::setFormatInfo(const std::string& text) { formatInfo_->SetText(text); }

void CPropertiesFrame::enableButton(int command, bool enabled)
{
    auto it = buttons_.find(command);
    if (it != buttons_.end()) it->second->setEnabled(enabled);
    // The add button widget is enabled with its action, which buttons_ already holds.
    if (command == cmdAddAction) addButton_->setEnabled(enabled);
}

std::optional<ActionChoice> CPropertiesFrame::chooseAction(const std::string& side)
{
    // The dialog starts from the view's components folder and translates its texts through
    // view_->tr; a cancelled dialog gives nullopt.
    CAddActionDialog dialog(
        view_->componentsFolder(), side, [this](const char* k) { return view_->tr(k); }, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

void CPropertiesFrame::relayout()
{
    // Without view_ the splitter position is taken as 100. The Format and Data panes share one
    // rectangle, as do the two info bars, since showTab shows only one of each.
    FrameLayout l = layoutFrame(width(), height(), view_ ? view_->splitterPos() : 100);
    tabs_->setGeometry(rectOf(l.tabs));
    formatInfo_->setGeometry(rectOf(l.infoBars));
    objectInfo_->setGeometry(rectOf(l.infoBars));
    formatPane_->setGeometry(rectOf(l.lists));
    dataPane_->setGeometry(rectOf(l.lists));
    toolbar_->setGeometry(rectOf(l.toolbar));
    treeWidget_->setGeometry(rectOf(l.tree));
    splitter_->setGeometry(rectOf(l.splitter));
    actionPane_->setGeometry(rectOf(l.actions));
}

void CPropertiesFrame::resizeEvent(QResizeEvent*) { relayout(); }

// The width comes from the tab strip and the height from QWidget's own hint.
QSize CPropertiesFrame::sizeHint() const { return {tabs_->sizeHint().width(), QWidget::sizeHint().height()}; }

QSize CPropertiesFrame::minimumSizeHint() const
{
    return {tabs_->sizeHint().width(), QWidget::minimumSizeHint().height()};
}

// --- notices ------------------------------------------------------------------------

PropertyList* CPropertiesFrame::listOf(tamsin::ExTreeListCtrl* list)
{
    // A list belonging to none of the three panes gives null, and the notices below then accept or
    // do nothing.
    if (list == formatPane_->list()) return format_.get();
    if (list == dataPane_->list()) return data_.get();
    if (list == actionPane_->list()) return actions_.get();
    return nullptr;
}

bool CPropertiesFrame::validate(tamsin::ExTreeListCtrl* list, int id, int)
{
    // Without view_ or a known list, every value is accepted.
    if (!view_) return true;
    PropertyList* l = listOf(list);
    return !l || view_->validate(*l, id);
}

void CPropertiesFrame::valueChanged(tamsin::ExTreeListCtrl* list, int id)
{
    if (PropertyList* l = view_ ? listOf(list) : nullptr) view_->valueChanged(*l, id);
}

void CPropertiesFrame::buttonClick(tamsin::ExTreeListCtrl* list, int id, tamsin::ExTreeListCtrl*)
{
    if (PropertyList* l = view_ ? listOf(list) : nullptr) view_->buttonClick(*l, id);
}

void CPropertiesFrame::loadChoices(tamsin::ExTreeListCtrl* list, int id)
{
    // Notices from the Format list are dropped; every other list reaches the view with just the
    // row id.
    if (!view_ || listOf(list) == format_.get()) return;
    view_->loadChoicesNotice(id);
}

void CPropertiesFrame::tabChanged(tamsin::ExTabCtrl*, int index)
{
    // Selections made through selectTab are not reported back.
    if (!selectingTab_ && view_) view_->onTabChanged(index);
}

void CPropertiesFrame::splitterMoved(tamsin::SplitterBar*, QPoint globalPos)
{
    // clampSplitterDrop gets the drop's y, bounded by the tree's top and the action list's bottom.
    QPoint at = mapFromGlobal(globalPos);
    QRect tree = treeWidget_->geometry();
    QRect actions = actionPane_->geometry();
    // The list's bottom edge, past its last row of pixels.
    int y = clampSplitterDrop(at.y(), tree.top(), actions.y() + actions.height());
    // Worked example: with the tree at top 60 and height 200 and the splitter top at 260, a drop
    // at y 230 gives d = 30 and a new position of 170, while a drop at 300 gives d = -40 and a
    // position of 240.
    int d = splitter_->geometry().top() - y;
    // A result below zero is stored as 0.
    view_->setSplitterPos(std::max(0, tree.height() - d));
    // Relayout applies the new position at once.
    relayout();
}

}  // namespace zv::properties
