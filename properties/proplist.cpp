/*
 * Passes PropertyList calls through to the tree-list model and keeps the attached screen in step.
 * Calls that change rows or cells end in changed(), which asks the screen to repaint. Selection,
 * collapse, help text, edit commit and redraw go to the screen when one is set. Without a screen,
 * the list keeps the selection and help text in selected_ and helpText_ itself, or the call does
 * nothing. The value cell is always column 1.
 */
#include "proplist.h"

namespace zv::properties {

const tamsin::TreeListCell* PropertyList::cellOf(int row) const
{
    const tamsin::TreeListItem* item = model_.item(row);
    // Row -1 never yields a cell, even when the model returns an item for it.
    return item && row != -1 ? item->cell(1) : nullptr;
}

void PropertyList::changed()
{
    if (screen_) screen_->rowsChanged();
}

int PropertyList::insertItem(const std::string& caption)
{
    int id = model_.InsertItem(caption, -1);
    changed();
    return id;
}

int PropertyList::insertChildItem(int parent, const std::string& caption, int kind)
{
    int id = model_.InsertChildItem(parent, caption, kind, -1);
    changed();
    return id;
}

void PropertyList::deleteAllItems()
{
    // The screen's clear already empties the model, the selection and the help text, so the list
    // returns instead of clearing the model a second time.
    if (screen_) {
        screen_->clear();
        return;
    }
    // Without a screen, the local selection and help text are reset along with the model.
    model_.DeleteAllItems();
    selected_ = -1;
    helpText_.clear();
}

void PropertyList::setItemCell(int row, int kind, const std::string& value)
{
    model_.SetItemCell(row, 1, kind, value);
    changed();
}

int PropertyList::cellKind(int row) const
{
    const tamsin::TreeListCell* c = cellOf(row);
    return c ? c->kind : -1;
}

bool PropertyList::choicesLoaded(int row) const
{
    const tamsin::TreeListCell* c = cellOf(row);
    // A row with no cell counts as loaded, so callers never try to load choices for it.
    return c ? c->choicesLoaded : true;
}

std::vector<std::string> PropertyList::choiceValues(int row) const
{
    const tamsin::TreeListCell* c = cellOf(row);
    return c ? c->values : std::vector<std::string>();
}

std::vector<std::string> PropertyList::choiceCaptions(int row) const
{
    const tamsin::TreeListCell* c = cellOf(row);
    return c ? c->captions : std::vector<std::string>();
}

void PropertyList::setItemValue(int row, const std::string& value)
{
    model_.SetItemValue(row, value);
    changed();
}

std::string PropertyList::cellText(int row) const
{
    const tamsin::TreeListCell* c = cellOf(row);
    return c ? c->text : std::string();
}

void PropertyList::setValueByCaption(const std::string& caption, const std::string& value)
{
    model_.SetValueByCaption(caption, value);
    changed();
}

std::vector<int> PropertyList::rows() const
{
    std::vector<int> out;
    // Only two levels are walked: children(-1) gives the top-level rows, then each one's direct
    // children; grandchildren are left out.
    for (int id : children(-1)) {
        out.push_back(id);
        for (int child : children(id)) out.push_back(child);
    }
    return out;
}

std::vector<int> PropertyList::children(int row) const
{
    const tamsin::TreeListItem* item = model_.item(row);
    return item ? item->children : std::vector<int>();
}

void PropertyList::selectItem(int row)
{
    if (screen_)
        screen_->selectItem(row);
    else if (row == -1 || model_.item(row))
        selected_ = row;
}

void PropertyList::collapseItem(int row)
{
    if (screen_)
        screen_->collapseItem(row);
    else if (tamsin::TreeListItem* item = row != -1 ? model_.item(row) : nullptr)
        item->expanded = false;
}

void PropertyList::setBoldTopLevel(bool bold)
{
    if (screen_) screen_->setBoldTopLevel(bold);
}

void PropertyList::setHelpText(const std::string& text)
{
    if (screen_)
        screen_->setHelpText(text);
    else
        helpText_ = text;
}

void PropertyList::commitEdit()
{
    if (screen_) screen_->commitEdit();
}

void PropertyList::redraw()
{
    if (screen_) screen_->redraw();
}

}  // namespace zv::properties
