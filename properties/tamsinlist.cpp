/*
 * Adapts a HierViewCtrl pane to PropertyList: the base works on the pane's own list model, and the
 * nested Screen forwards each screen call to the pane or to its tree list.
 */
#include "tamsinlist.h"

#include "properties/tamsin/hierviewctrl.h"

namespace zv::properties {

TamsinList::TamsinList(tamsin::HierViewCtrl* pane) : PropertyList(pane->list()->model()), screen_(pane)
{
    // The screen is attached in the body because screen_ is built only after the PropertyList
    // base.
    setScreen(&screen_);
}

// update only schedules a repaint of the list.
void TamsinList::Screen::rowsChanged() { pane->list()->update(); }
void TamsinList::Screen::clear() { pane->DeleteAllItems(); }
int TamsinList::Screen::selectedItem() const { return pane->list()->GetSelectedItem(); }
void TamsinList::Screen::selectItem(int row) { pane->list()->selectItem(row); }
void TamsinList::Screen::collapseItem(int row) { pane->list()->CollapseItem(row); }
void TamsinList::Screen::setBoldTopLevel(bool bold) { pane->list()->SetBoldTopLevel(bold); }
void TamsinList::Screen::setHelpText(const std::string& text) { pane->SetHelpText(text); }
std::string TamsinList::Screen::helpText() const { return pane->helpText(); }
void TamsinList::Screen::commitEdit() { pane->list()->commitEditor(); }
void TamsinList::Screen::redraw() { pane->Redraw(); }

}  // namespace zv::properties
