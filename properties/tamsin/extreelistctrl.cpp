/*
 * Draws and drives a property grid over a TreeListModel. Mouse, wheel and key events all come down
 * to clickAt, doubleClickAt, keyDown and scrollBy, which change selection_, top_ and cell values
 * and send notices to the owners. display_ holds the ids in screen order and is rebuilt by
 * layoutPass, which the input paths run first so that positions match what was painted. sizeLogic
 * then derives the column widths, the scroll range and the places of the editor and drop-down from
 * it. An owner's notice may refill the model, so the input paths look rows up again after each
 * notice and return to a row by its RowIdentity rather than by a held pointer.
 */
#include "properties/tamsin/extreelistctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <utility>

#include "properties/tamsin/lookuplist.h"
#include "properties/tamsin/treelisteditor_p.h"
#include "paintutil.h"

namespace zv::properties::tamsin {

namespace {

using rules::kRowHeight;

}  // namespace

ExTreeListCtrl::ExTreeListCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    font_ = QApplication::font();
    boldFont_ = font_;
    boldFont_.setWeight(QFont::Bold);
    setFont(font_);

    // The line editor and the drop-down list are made once and only shown or hidden; editorOpen()
    // is simply whether the editor is visible.
    editor_ = new Editor(this);
    editor_->setObjectName(QStringLiteral("editor"));
    editor_->setFrame(false);
    editor_->setFont(font_);
    // The editor holds whatever a cell holds: a line edit cuts its text at 32767 characters by
    // default, and a longer value opened and left would be written back cut, an edit nobody made.
    editor_->setMaxLength(std::numeric_limits<int>::max());
    editor_->hide();

    dropDown_ = new LookupList(this);
    dropDown_->setObjectName(QStringLiteral("Tamsin::DropDownList"));
    // Makes this control, as LookupListOwner, the receiver of the list's lookupChosen and
    // lookupClosed.
    dropDown_->setOwner(this);
    dropDown_->hide();

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setRange(0, 0);
    // Dragging the thumb scrolls through scrollBy; every place that sets the bar's value itself
    // blocks its signals, or the value would come back here as a second scroll.
    connect(scrollBar_, &QScrollBar::valueChanged, this,
            [this](int value) { scrollBy(rules::ScrollCode::ThumbTrack, value); });
    // Runs before any layout pass, so with painted_ still false the row count comes from the
    // model.
    sizeLogic();
}

ExTreeListCtrl::~ExTreeListCtrl()
{
    // Nothing may reach an owner that is going away with us.
    owner_ = nullptr;
    selectionOwner_ = nullptr;
    editorRow_ = -1;
}

void ExTreeListCtrl::SetExpandBoxes(bool on) { expandBoxes_ = on; }
void ExTreeListCtrl::SetBoldTopLevel(bool on) { boldTopLevel_ = on; }
void ExTreeListCtrl::SetIndentByLevel(bool on) { indentByLevel_ = on; }

int ExTreeListCtrl::addColumn(int percent)
{
    percents_.push_back(percent);
    // Widths are shares of the client width, so each added column sends them all through sizeLogic
    // again.
    sizeLogic();
    return static_cast<int>(percents_.size()) - 1;
}

int ExTreeListCtrl::InsertItem(const std::string& caption, int image)
{
    int id = model_.InsertItem(caption, image);
    // update() only schedules a paint; display_ is not rebuilt until the next layoutPass.
    update();
    return id;
}

int ExTreeListCtrl::InsertChildItem(int parent, const std::string& caption, int kind, int image)
{
    int id = model_.InsertChildItem(parent, caption, kind, image);
    update();
    return id;
}

void ExTreeListCtrl::SetItemCell(int id, int column, int kind, const std::string& value)
{
    model_.SetItemCell(id, column, kind, value);
    update();
}

void ExTreeListCtrl::AddChoice(int id, int column, const std::string& caption, const std::string& value)
{
    // Choices, loaded flags and attributes schedule no repaint.
    model_.AddChoice(id, column, caption, value);
}

void ExTreeListCtrl::SetChoicesLoaded(int id, int column, bool loaded) { model_.SetChoicesLoaded(id, column, loaded); }

void ExTreeListCtrl::SetItemValue(int id, const std::string& value)
{
    model_.SetItemValue(id, value);
    update();
}

void ExTreeListCtrl::SetItemAttribute(int id, const std::string& key, const std::string& value)
{
    model_.SetItemAttribute(id, key, value);
}

void ExTreeListCtrl::SetValueByCaption(const std::string& caption, const std::string& value)
{
    model_.SetValueByCaption(caption, value);
    update();
}

void ExTreeListCtrl::DeleteAllItems()
{
    // Editor and drop-down close first so neither stays on a row that is about to vanish;
    // selection_ and top_ reset because no display position survives the clear.
    editor_->hide();
    editor_->clear();
    editorRow_ = -1;
    dropDown_->hide();
    dropDownRow_ = -1;
    dropDownOpen_ = false;
    model_.DeleteAllItems();
    display_.clear();
    selection_ = -1;
    top_ = 0;
    sizeLogic();
    update();
}

void ExTreeListCtrl::CollapseItem(int id)
{
    TreeListItem* row = id == -1 ? nullptr : model_.item(id);
    if (!row) return;
    // Only the flag and top_ change: display_ keeps the child rows until the next layoutPass, and
    // nothing is repainted here.
    row->expanded = false;
    top_ = 0;
}

void ExTreeListCtrl::selectItem(int id)
{
    // -1 clears the selection; any other id must exist in the model, or the call does nothing.
    if (id != -1 && !model_.item(id)) return;
    moveSelection(id);
    update();
}

QLineEdit* ExTreeListCtrl::editor() const { return editor_; }

int ExTreeListCtrl::clientWidth() const { return width() - scrollBar_->sizeHint().width(); }

bool ExTreeListCtrl::editorOpen() const { return !editor_->isHidden(); }

std::vector<int> ExTreeListCtrl::displayRows()
{
    // The same pass a paint runs, so the order returned is the one on screen.
    layoutPass();
    return display_;
}

int ExTreeListCtrl::displayPosition(int id)
{
    if (id == -1) return -1;
    // A linear search of display_ as it stands; callers that need current positions run layoutPass
    // first.
    auto it = std::find(display_.begin(), display_.end(), id);
    return it == display_.end() ? -1 : static_cast<int>(it - display_.begin());
}

// ---- layout ---------------------------------------------------------------

void ExTreeListCtrl::layoutPass()
{
    // Painting starts again at the row that was on top, wherever it went.
    int oldTopId = top_ >= 0 && top_ < static_cast<int>(display_.size()) ? display_[top_] : -1;
    display_ = rules::displayList(model_);
    if (oldTopId != -1) {
        int pos = displayPosition(oldTopId);
        // If the old top row is no longer displayed, top_ stays a plain index and sizeLogic clamps
        // it.
        if (pos >= 0) top_ = pos;
    }
    // From here on sizeLogic counts rows from display_ instead of the model's reachable rows.
    painted_ = true;
    sizeLogic();
}

void ExTreeListCtrl::updateColumnWidths()
{
    int widest = 0;
    if (model_.count() > 0) {
        QFontMetrics fm(font_);
        for (const auto& [id, row] : model_.rows())
            if (id != -1) widest = std::max(widest, fm.horizontalAdvance(qs(row->GetCaption())));
    }
    widths_ = rules::columnWidths(clientWidth(), percents_, model_.count() > 0, widest);
}

void ExTreeListCtrl::sizeLogic()
{
    clientHeight_ = height();
    updateColumnWidths();
    rowCount_ = painted_ ? static_cast<int>(display_.size()) : rules::reachableRows(model_);
    // Keeps top_ within what rowCount_ rows allow at this height, as after a resize or a shorter
    // list.
    top_ = rules::clampTop(top_, rowCount_, clientHeight_);

    int sbw = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - sbw, 0, sbw, height());
    // page counts the rows that show, a partly shown last one included: a height of 5.5 rows gives
    // 6, and 20 rows then give a range of 0 to 15, where the last row is fully in view.
    int page = clientHeight_ / kRowHeight + 1;
    {
        // Blocked so that setValue does not come back through valueChanged as a ThumbTrack scroll.
        QSignalBlocker block(scrollBar_);
        scrollBar_->setRange(0, std::max(0, rowCount_ - page + 1));
        scrollBar_->setPageStep(page);
        scrollBar_->setValue(top_);
    }
    // The bar is disabled while all rows fit, counting the partial one.
    scrollBar_->setEnabled(rowCount_ >= page);
    placeEditor();
    placeDropDown();
}

void ExTreeListCtrl::placeEditor()
{
    if (!editorOpen()) return;
    // The editor sits in the current column on the selected row's line, 1 pixel in and 2 down, 14
    // high; its width leaves editorReserve_ plus 2 pixels of the column free and never drops below
    // 0.
    int L = rules::columnLeft(widths_, currentColumn_);
    int w = currentColumn_ < static_cast<int>(widths_.size()) ? widths_[currentColumn_] : 0;
    int pos = displayPosition(selection_);
    editor_->setGeometry(L + 1, kRowHeight * (pos - top_) + 2, std::max(0, w - editorReserve_ - 2), 14);
}

void ExTreeListCtrl::placeDropDown()
{
    if (!dropDownOpen_ || dropDown_->isHidden()) return;
    QRect g = dropDown_->geometry();
    // Only the horizontal place changes: the list's right edge stays one pixel left of the scroll
    // bar.
    g.moveRight(clientWidth() - 1);
    dropDown_->setGeometry(g);
}

void ExTreeListCtrl::scrollBy(rules::ScrollCode code, int track)
{
    // track matters for ThumbTrack, which the bar's signal sends with its value; an unchanged top
    // means no repaint.
    int next = rules::scroll(top_, rowCount_, clientHeight_, code, track);
    if (next == top_) return;
    top_ = next;
    {
        QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(top_);
    }
    placeEditor();
    // repaint rather than update, so the rows move at once together with the editor placed just
    // above.
    repaint();
}

// ---- input ----------------------------------------------------------------

void ExTreeListCtrl::mousePressEvent(QMouseEvent* event)
{
    // std::exchange reads and clears swallowClick_ in one step, so exactly one press is dropped
    // each time it is set.
    if (std::exchange(swallowClick_, false)) return;
    if (event->button() == Qt::LeftButton) clickAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void ExTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        doubleClickAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void ExTreeListCtrl::wheelEvent(QWheelEvent* event)
{
    // Rebuilt first so rowCount_ matches the screen; each wheel event moves one line whatever its
    // size, and a zero delta counts as down.
    layoutPass();
    scrollBy(event->angleDelta().y() > 0 ? rules::ScrollCode::LineUp : rules::ScrollCode::LineDown);
}

bool ExTreeListCtrl::event(QEvent* e)
{
    // Tab moves through the rows, not to the next widget.
    if (e->type() == QEvent::KeyPress) {
        // QWidget::event would spend Tab and Shift+Tab on focus changes before keyPressEvent saw
        // them; returning true stops that.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void ExTreeListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Shift+Tab arrives as Backtab; it becomes Up with Shift taken off, so it walks up as Up does.
    if (event->key() == Qt::Key_Backtab)
        keyDown(Qt::Key_Up, event->modifiers() & ~Qt::ShiftModifier);
    else
        keyDown(event->key(), event->modifiers());
}

void ExTreeListCtrl::notifySelection(int oldId, int newId)
{
    // Selection notices prefer the selection owner and fall back to the owner. selChanging always
    // goes out, selChanged only when the new id is a row of the model.
    TreeListOwner* target = selectionOwner_ ? selectionOwner_ : owner_;
    if (!target) return;
    target->selChanging(this, oldId);
    if (model_.item(newId)) target->selChanged(this, newId);
}

void ExTreeListCtrl::clickAt(int x, int y)
{
    // y maps to a row only while display_ matches what was painted.
    layoutPass();
    if (dropDownOpen_ && !applyingChoice_) {
        // A click while the drop-down list is open only closes it, on the selected row.
        dropDownOpen_ = false;
        // reselect clicks the row again now that dropDownOpen_ is false, so that second click
        // takes the normal path.
        reselect(model_.identity(selection_));
        return;
    }
    // When the owner rejects the editor's value, the click goes no further.
    if (editorOpen() && !commitEditor()) return;
    if (x < 0 || y < 0 || x >= clientWidth() || y >= height()) return;
    editor_->hide();
    editorRow_ = -1;
    dropDown_->hide();

    // Rows are kRowHeight high from the top edge, so y gives the display index counted from top_.
    int index = top_ + y / kRowHeight;
    int old = selection_;
    if (TreeListItem* oldRow = model_.item(old); oldRow && old != -1) oldRow->selected = false;
    // A click below the last row clears the selection and tells the owner through valueChanged
    // with -1, not through selection notices.
    if (index >= static_cast<int>(display_.size())) {
        selection_ = -1;
        if (owner_) owner_->valueChanged(this, -1);
        update();
        return;
    }
    int id = display_[index];
    TreeListOwner* target = selectionOwner_ ? selectionOwner_ : owner_;
    // selChanging goes out even when the same row is clicked again.
    if (target) target->selChanging(this, old);
    TreeListItem* row = model_.item(id);
    if (!row) return;
    selection_ = id;
    row->selected = true;
    if (target) target->selChanged(this, id);

    // Looked up again: the selChanged notice may have refilled the model and freed the row.
    row = model_.item(id);
    if (!row) return;
    int total = 0;
    for (int w : widths_) total += w;
    // Group rows, and x at 0 or past the summed column widths, take only the focus; other clicks
    // go to the value cell under x.
    if (row->HasChildren() || x <= 0 || x >= total) {
        setFocus();
    } else {
        int column = rules::columnAt(widths_, x);
        if (column == -1) {
            update();
            return;
        }
        currentColumn_ = column;
        clickValueCell(id, column, x);
    }
    // The strip from x 2 to 16 toggles expanded on any row, after the cell handling above, and
    // lays the list out again at once.
    if (x >= 2 && x <= 16) {
        if (TreeListItem* r = model_.item(id)) {
            r->expanded = !r->expanded;
            layoutPass();
            repaint();
        }
    }
    update();
}

void ExTreeListCtrl::reselect(const RowIdentity& row)
{
    layoutPass();  // the display order may still be the one before a refill
    int pos = displayPosition(model_.find(row));
    if (pos < 0) return;
    // The click lands 1 pixel left of the current column's left edge, 2 pixels into the row's
    // line, and runs through clickAt like the user's own.
    clickAt(rules::columnLeft(widths_, currentColumn_) - 1, kRowHeight * (pos - top_) + 2);
}
void ExTreeListCtrl::doubleClickAt(int x, int y)
{
    layoutPass();
    // Out-of-bounds double clicks change nothing; past this check the editor is hidden without a
    // commit.
    if (x < 0 || y < 0 || x >= clientWidth() || y >= height()) return;
    editor_->hide();
    editorRow_ = -1;
    dropDown_->hide();
    dropDownOpen_ = false;

    int index = top_ + y / kRowHeight;
    int old = selection_;
    if (TreeListItem* oldRow = model_.item(old); oldRow && old != -1) oldRow->selected = false;
    if (index >= static_cast<int>(display_.size())) {
        selection_ = -1;
        update();
        return;
    }
    int id = display_[index];
    TreeListOwner* target = selectionOwner_ ? selectionOwner_ : owner_;
    if (target) target->selChanging(this, old);
    TreeListItem* row = model_.item(id);
    if (!row) return;
    selection_ = id;
    row->selected = true;
    if (target) target->selChanged(this, id);

    row = model_.item(id);
    if (!row) return;
    // A double click on a group row only toggles it.
    if (row->HasChildren()) {
        row->expanded = !row->expanded;
        layoutPass();
        update();
        return;
    }
    // Only double clicks in the caption column act, and always on value cell 1.
    if (widths_.empty() || x >= widths_[0]) return;
    TreeListCell* cell = row->cell(1);
    if (!cell) return;
    if (isListKind(cell->kind)) {
        // Choices load on demand through the owner, which may rebuild the model, so the row and
        // cell are fetched again.
        if (!cell->choicesLoaded && owner_) {
            owner_->loadChoices(this, id);
            row = model_.item(id);
            cell = row ? row->cell(1) : nullptr;
            if (!cell) return;
        }
        if (!cell->captions.empty()) {
            int n = static_cast<int>(cell->values.size());
            // Steps to the next value and wraps: with 3 values, 0 goes to 1, 2 goes to 0, and -1
            // goes to 0.
            cell->chosen = cell->chosen < 0 || cell->chosen + 1 >= n ? 0 : cell->chosen + 1;
            cell->text = cell->values[cell->chosen];
            update();
            // Taken before valueChanged, whose handler may refill the list, so reselect can still
            // find the row.
            const RowIdentity changed = model_.identity(id);
            if (owner_) owner_->valueChanged(this, id);
            reselect(changed);
        }
    } else if (isCheckKind(cell->kind)) {
        cell->ticked = !cell->ticked;
        update();
        if (owner_) owner_->valueChanged(this, id);
    }
}

void ExTreeListCtrl::moveSelection(int id)
{
    // Sends no notices. The old row's flag is cleared even when id names no row.
    if (id == selection_) return;
    if (TreeListItem* old = model_.item(selection_); old && selection_ != -1) old->selected = false;
    selection_ = id;
    if (TreeListItem* row = model_.item(id)) row->selected = true;
}

void ExTreeListCtrl::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr: return;  // a modifier alone is no key of the list
    default: break;
    }
    layoutPass();
    const bool alt = modifiers & Qt::AltModifier;
    // Escape in the editor puts back the cell's stored text and leaves the editor open; with the
    // drop-down open it takes the branch below.
    if (key == Qt::Key_Escape && editorOpen() && !dropDownOpen_) {
        const TreeListItem* row = model_.item(editorRow_);
        const TreeListCell* cell = row ? row->cell(currentColumn_) : nullptr;
        editor_->setText(cell ? qs(cell->text) : QString());
        return;
    }
    // Taken before the commit, so the row can be found by identity if the owner's notices refill
    // the list.
    const RowIdentity selected = model_.identity(selection_);
    if (editorOpen() && !commitEditor()) return;
    // The commit's notices may have filled the list anew: the keys go on from the row the user was on.
    if (const int again = model_.find(selected); again != -1 && again != selection_) {
        layoutPass();
        moveSelection(again);
    }

    // Whole rows only here, one fewer than sizeLogic's page when a row is partly shown.
    const int page = clientHeight_ / kRowHeight;
    const int before = selection_;
    bool moved = false;
    if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && !alt) {
        if (selection_ != -1) {
            // On the last whole row the list scrolls one line first, so the new row shows.
            if (displayPosition(selection_) == top_ + page - 1) scrollBy(rules::ScrollCode::LineDown);
            moveSelection(rules::rowBelow(model_, selection_));
        }
        moved = true;
    } else if (key == Qt::Key_Up && !alt) {
        if (selection_ != -1) {
            // On the top row the list scrolls one line up first.
            if (displayPosition(selection_) == top_) scrollBy(rules::ScrollCode::LineUp);
            moveSelection(rules::rowAbove(model_, selection_));
        }
        moved = true;
    } else if ((key == Qt::Key_Up && alt) || (key == Qt::Key_Escape && dropDownOpen_)) {
        int pos = displayPosition(selection_);
        // Alt+Up, and Escape with the drop-down open, click 2 pixels into the current column on
        // the selected row; with the list open that click only closes it.
        if (pos >= 0) clickAt(rules::columnLeft(widths_, currentColumn_) + 2, kRowHeight * (pos - top_) + 2);
        return;
    } else if (key == Qt::Key_Down && alt) {
        const TreeListItem* row = model_.item(selection_);
        const TreeListCell* cell = row && selection_ != -1 ? row->cell(currentColumn_) : nullptr;
        if (!cell || !isListKind(cell->kind)) return;
        int R = rules::columnLeft(widths_, currentColumn_) + widths_[currentColumn_];
        // The click lands 2 pixels in from the column's right edge, or 22 for kinds from
        // ckListDialog on.
        int x = cell->kind >= ckListDialog ? R - 22 : R - 2;
        clickAt(x, kRowHeight * (displayPosition(selection_) - top_) + 2);
        return;
    }
    if (moved) {
        layoutPass();
        repaint();
    }
    const TreeListItem* row = model_.item(selection_);
    const TreeListCell* cell = row && selection_ != -1 ? row->cell(1) : nullptr;
    // When the new row's value cell opens an editor on a key, a click just inside the first value
    // column opens it, and that click sends the selection notices.
    if (cell && rules::opensEditorOnKey(cell->kind) && !widths_.empty()) {
        clickAt(widths_[0] + 1, kRowHeight * (displayPosition(selection_) - top_) + 2);
    } else if (selection_ != before && selection_ != -1) {
        // No click follows to announce the move: the help pane must still follow the selection.
        notifySelection(before, selection_);
    }
}

}  // namespace zv::properties::tamsin
