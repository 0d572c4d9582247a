// Editing of the tree list's value cells: the editor, the drop-down list, the
// buttons and pickers, and the validation protocol with the owner.

#include <QCompleter>
#include <algorithm>

#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "properties/tamsin/lookuplist.h"
#include "properties/tamsin/treelisteditor_p.h"
#include "paintutil.h"

namespace zv::properties::tamsin {

namespace {

using rules::kRowHeight;

}  // namespace

// Handles a click at x in a value cell. rules::cellAction picks the action from the cell kind and
// where x lies between the column's left and right edges, and the switch carries it out. The owner
// calls in the switch can change the list, so the row is looked up again before a valueChanged
// notice, and clicked lets reselect find the row afterwards.
void ExTreeListCtrl::clickValueCell(int id, int column, int x)
{
    TreeListItem* row = model_.item(id);
    TreeListCell* cell = row ? row->cell(column) : nullptr;
    if (!cell) return;
    const int kind = cell->kind;
    const RowIdentity clicked = model_.identity(id);
    const int L = rules::columnLeft(widths_, column);
    const int R = L + widths_[column];
    const rules::CellAction action = rules::cellAction(kind, x, L, R);

    // Asks the owner for choices only while the column's choices are not loaded yet. It returns
    // false when the row or its cell is gone afterwards, which drops the click.
    auto loadChoices = [&]() -> bool {
        if (!model_.item(id)->ChoicesLoaded(column) && owner_) owner_->loadChoices(this, id);
        return model_.item(id) && model_.item(id)->cell(column);
    };
    // Kinds 3 to 6 load their choices before any action. The dialog list kinds 17 and 18 load them
    // only when the drop-down part is clicked.
    if (kind >= ckList && kind <= ckEditListAlt && !loadChoices()) return;

    using rules::CellAction;
    switch (action) {
    case CellAction::None: return;
    case CellAction::Editor:
        // Text and password cells get no suggestions and a reserve of 0. Every other kind suggests
        // its choices and passes rules::buttonReserve for its kind.
        openEditor(id, kind != ckText && kind != ckPassword, kind == ckPassword,
                   kind == ckText || kind == ckPassword ? 0 : rules::buttonReserve(kind));
        return;
    case CellAction::DropDown:
        if ((kind == ckListDialog || kind == ckEditListDialog) && !loadChoices()) return;
        openDropDown(id);
        return;
    case CellAction::Button:
        update();
        if (owner_) owner_->buttonClick(this, id, nullptr);
        return;
    // Same as Button, but the clicked row is selected again after the owner's handler.
    case CellAction::ButtonReselect:
        update();
        if (owner_) owner_->buttonClick(this, id, nullptr);
        reselect(clicked);
        return;
    // Passes the list as the third argument. A valueChanged notice follows if the row still
    // exists.
    case CellAction::ButtonNotify:
        update();
        if (owner_) owner_->buttonClick(this, id, this);
        if (owner_ && model_.item(id)) owner_->valueChanged(this, id);
        reselect(clicked);
        return;
    case CellAction::ClearValue:
        if (owner_) owner_->clearValue(this, id);
        return;
    case CellAction::FolderPicker:
    case CellAction::FilePicker:
    case CellAction::FontPicker: runPicker(id, action); return;
    // The tick flips directly, without validation, and the owner hears of the change.
    case CellAction::Toggle:
        cell->ticked = !cell->ticked;
        update();
        if (owner_) owner_->valueChanged(this, id);
        return;
    }
}

// Runs the folder, file or font dialog that the action names; a cancelled dialog changes nothing.
// Paths get their backslashes turned into slashes, so C:\a\b becomes C:/a/b, while font faces stay
// as they are. The result goes through validateValue for the current column, and the row is
// reselected whatever the outcome.
void ExTreeListCtrl::runPicker(int id, rules::CellAction action)
{
    const RowIdentity picking = model_.identity(id);
    std::optional<std::string> picked;
    if (action == rules::CellAction::FolderPicker) {
        picked = zv::ui::browseForFolder(nullptr, "", "");
    } else if (action == rules::CellAction::FilePicker) {
        picked = zv::ui::getOpenFileName(nullptr, zv::ui::FileDialogOptions{});
    } else if (auto font = zv::ui::chooseFont(static_cast<QWidget*>(this), zv::ui::FontChoice{})) {
        picked = font->face;
    }
    if (!picked) return;
    if (action != rules::CellAction::FontPicker) std::replace(picked->begin(), picked->end(), '\\', '/');
    if (validateValue(id, currentColumn_, *picked)) {
        update();
        if (owner_ && model_.item(id)) owner_->valueChanged(this, id);
    }
    reselect(picking);
}

// Opens the line editor on the current column of row id with the cell's text selected. With
// suggestions, an inline, case-insensitive completer parented to the editor offers the captions
// for from-list rows and the values for other rows. The row and the reserve are stored before
// placeEditor runs.
void ExTreeListCtrl::openEditor(int id, bool suggestions, bool password, int reserve)
{
    // Drops any completer left from earlier editing.
    editor_->setCompleter(nullptr);
    editor_->clear();
    const TreeListItem* row = model_.item(id);
    const TreeListCell* cell = row ? row->cell(currentColumn_) : nullptr;
    if (!cell) return;
    if (suggestions) {
        QStringList list;
        for (const std::string& s : row->fromListOnly() ? cell->captions : cell->values) list << qs(s);
        auto* completer = new QCompleter(list, editor_);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        editor_->setCompleter(completer);
    }
    editor_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    editor_->setStyleSheet(password ? QStringLiteral("lineedit-password-character: 42;") : QString());
    editor_->setText(qs(cell->text));
    editorRow_ = id;
    editorReserve_ = reserve;
    editor_->show();
    placeEditor();
    editor_->selectAll();
    editor_->setFocus();
}

// Resets echo mode, style sheet and completer so the next openEditor starts from a plain editor.
// Visibility and editorRow_ are left to the caller.
void ExTreeListCtrl::closeEditor()
{
    editor_->setEchoMode(QLineEdit::Normal);
    editor_->setStyleSheet(QString());
    editor_->setCompleter(nullptr);  // the editor deletes the completer it owns
    editor_->clear();
}

// Ends editing and writes the text back. It returns false only when validateValue refuses the
// text; in that case the editor is closed, editorRow_ cleared and the row reselected. An unchanged
// text skips validation and the valueChanged notice. While focusGuard_ is set, a nested call
// during the focus move returns true at once.
bool ExTreeListCtrl::commitEditor()
{
    if (!editorOpen() || focusGuard_) return true;
    const std::string text = editor_->text().toStdString();
    const int id = editorRow_;
    const RowIdentity edited = model_.identity(id);
    // The list holds the keys while the value is checked: hiding the focused editor would
    // hand them to the next window in the frame (the page's design sheet), which a refusal's
    // message box then gives them back to when it closes.
    if (editor_->hasFocus()) {
        focusGuard_ = true;
        setFocus(Qt::OtherFocusReason);
        focusGuard_ = false;
    }
    editor_->hide();
    TreeListItem* row = model_.item(id);
    TreeListCell* cell = row && id != -1 ? row->cell(currentColumn_) : nullptr;
    if (cell && text != cell->text) {
        if (!validateValue(id, currentColumn_, text)) {
            closeEditor();
            editorRow_ = -1;
            reselect(edited);
            return false;
        }
        update();
        if (owner_ && model_.item(id)) owner_->valueChanged(this, id);
    }
    closeEditor();
    // If an owner call reopened the editor after it was hidden, editorRow_ is kept for it.
    if (editor_->isHidden()) editorRow_ = -1;
    return true;
}

// Writes the candidate into the row's kPendingValue attribute and asks the owner's validate; with
// no owner every value passes. For from-list rows the pending value becomes the value paired with
// a caption that matches case-insensitively, so caption Yes with value 1 puts 1. On acceptance the
// cell text takes the matching caption's own spelling (yes becomes Yes), or for other rows the
// pending attribute as the owner left it.
bool ExTreeListCtrl::validateValue(int id, int column, const std::string& text)
{
    TreeListItem* row = model_.item(id);
    if (!row || id == -1) return false;
    const bool fromList = row->fromListOnly();
    row->SetItemAttribute(kPendingValue, text);
    if (fromList) {
        if (const TreeListCell* cell = row->cell(column)) {
            for (size_t i = 0; i < cell->captions.size(); ++i) {
                if (zv::text::equalsNoCase(cell->captions[i], text)) {
                    row->SetItemAttribute(kPendingValue, cell->values[i]);
                    break;
                }
            }
        }
    }
    const bool accepted = owner_ ? owner_->validate(this, id, column) : true;
    row = model_.item(id);  // the owner may have emptied the list meanwhile
    if (!accepted || !row) return false;
    TreeListCell* cell = row->cell(column);
    if (!cell) return false;
    if (fromList) {
        // After the check, the pending attribute goes back to the text as typed. A from-list text
        // that matches no caption leaves the cell's text unchanged.
        row->SetItemAttribute(kPendingValue, text);
        for (const std::string& caption : cell->captions) {
            if (zv::text::equalsNoCase(caption, text)) {
                cell->text = caption;
                break;
            }
        }
    } else {
        cell->text = row->GetItemAttribute(kPendingValue);
    }
    return true;
}

// ---- drop-down list -------------------------------------------------------

void ExTreeListCtrl::openDropDown(int id)
{
    const TreeListItem* row = model_.item(id);
    const TreeListCell* cell = row ? row->cell(currentColumn_) : nullptr;
    if (!cell) return;
    dropDown_->Clear();
    dropDownRow_ = -1;
    for (const std::string& caption : cell->captions) dropDown_->addEntry(caption);
    // The entry to highlight comes from the cell's current text, checked against captions and
    // values.
    int initial = rules::initialChoice(cell->captions, cell->values, cell->text);
    int L = rules::columnLeft(widths_, currentColumn_);
    // Position and size come from the client height, the row's display position, top_, the number
    // of choices and the column's two edges.
    rules::DropDownPlace place =
        rules::dropDownPlace(clientHeight_, displayPosition(id), top_, static_cast<int>(cell->captions.size()), L,
                             L + widths_[currentColumn_]);
    dropDown_->setGeometry(place.x, place.y, place.width, place.height);
    dropDown_->setInitial(initial);
    dropDown_->show();
    dropDown_->raise();
    dropDown_->fitWidth();
    dropDown_->updateScrollBar();
    dropDown_->update();
    dropDownRow_ = id;
    dropDown_->setFocus();
    dropDownOpen_ = true;
}

// Applies the drop-down's current entry to row dropDownRow_: from-list rows propose the caption,
// other rows the value. An index outside the choices proposes an empty string, which is validated
// like any other value. On acceptance chosen takes the index, or becomes -1 with the text emptied.
// applyingChoice_ stays set until the owner has been told.
void ExTreeListCtrl::lookupChosen(LookupList*, int)
{
    applyingChoice_ = true;
    const int id = dropDownRow_;
    const RowIdentity chosen = model_.identity(id);
    const int column = currentColumn_;
    const int i = dropDown_->currentIndex();
    TreeListItem* row = model_.item(id);
    TreeListCell* cell = row && id != -1 ? row->cell(column) : nullptr;
    bool changed = false;
    if (cell) {
        // Emptying the value from an empty list goes through validation like any other
        // value, and a refused choice is no change to write back.
        const bool fromList = row->fromListOnly();
        std::string candidate;
        if (i >= 0 && i < static_cast<int>(cell->captions.size()))
            candidate = fromList ? cell->captions[i] : cell->values[i];
        if (validateValue(id, column, candidate)) {
            if (TreeListCell* c = model_.item(id)->cell(column)) {
                bool valid = i >= 0 && i < static_cast<int>(c->captions.size());
                c->chosen = valid ? i : -1;
                if (!valid) c->text.clear();
            }
            changed = true;
        }
    }
    if (changed && owner_ && model_.item(id)) owner_->valueChanged(this, id);
    applyingChoice_ = false;
    reselect(chosen);
}

void ExTreeListCtrl::lookupClosed(LookupList*)
{
    dropDownRow_ = -1;
    dropDown_->hide();
    dropDownOpen_ = false;
}

}  // namespace zv::properties::tamsin
