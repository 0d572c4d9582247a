#pragma once
// How the widgets report to their owner. Every notice is a direct, synchronous
// call: the receiver runs before the widget goes on, and may change the list
// (even empty it) before it returns. Widgets look rows up again by id afterwards.
//
// The numbers are the message numbers the notices carry elsewhere in the
// system; they are kept for logs and for owners that dispatch on one code.

#include <QPoint>

namespace zv::properties::tamsin {

class ExTreeListCtrl;
class ExTabCtrl;
class SplitterBar;
class LookupList;

enum Notice : int {
    TLN_VALUECHANGED = 0x400 + 100,  // 1124
    LLN_CHOSEN = 0x400 + 101,        // 1125
    LLN_CLOSED = 0x400 + 102,        // 1126
    SPN_MOVED = 0x400 + 200,         // 1224
    XTN_TABCHANGED = 0x400 + 204,    // 1228
    XTN_TABCHANGING = 0x400 + 504,   // 1528
    TLN_SELCHANGED = 0x400 + 700,    // 1724
    TLN_BUTTONCLICK = 0x400 + 701,   // 1725
    TLN_SELCHANGING = 0x400 + 702,   // 1726
    TLN_LOADCHOICES = 0x400 + 704,   // 1728
    TLN_CLEARVALUE = 0x400 + 705,    // 1729
    TLN_VALIDATE = 0x400 + 706,      // 1730
};

// The owner of a tree list (the window that owns its HierViewCtrl). Selection
// notices reach it through the pane (only selChanged is forwarded); editing
// notices come from the list directly. Every default does nothing and accepts.
class TreeListOwner {
public:
    virtual ~TreeListOwner() = default;

    // A click is about to select a row (old id, -1 when none). Only a list without a pane forwards it.
    virtual void selChanging(ExTreeListCtrl* list, int oldId) { (void)list, (void)oldId; }
    // The selection moved to id (after the pane updated its help text).
    virtual void selChanged(ExTreeListCtrl* list, int id) { (void)list, (void)id; }
    // A value typed, chosen, picked or ticked waits for approval. The pending value
    // is the row attribute "____" of row id; the owner may rewrite it to normalise
    // the value. Answer true to accept, false to reject.
    virtual bool validate(ExTreeListCtrl* list, int id, int column)
    {
        (void)list, (void)id, (void)column;
        return true;
    }
    // The user changed the value of row id; -1 when a click below the last row cleared the selection.
    virtual void valueChanged(ExTreeListCtrl* list, int id) { (void)list, (void)id; }
    // The ellipsis button of row id was pressed. window is the list for ckTextDialogNotify
    // (which then reports valueChanged itself) and null for every other kind.
    virtual void buttonClick(ExTreeListCtrl* list, int id, ExTreeListCtrl* window)
    {
        (void)list, (void)id, (void)window;
    }
    // A list cell without loaded choices is about to be shown or cycled: fill it
    // (AddChoice, then SetChoicesLoaded (true)) before returning.
    virtual void loadChoices(ExTreeListCtrl* list, int id) { (void)list, (void)id; }
    // The cross button of a ckReadOnlyDialog cell was pressed.
    virtual void clearValue(ExTreeListCtrl* list, int id) { (void)list, (void)id; }
};

// The parent of a tab strip. Answer false from tabChanging to keep the old tab.
class TabStripOwner {
public:
    virtual ~TabStripOwner() = default;
    virtual bool tabChanging(ExTabCtrl* strip, int index)
    {
        (void)strip, (void)index;
        return true;
    }
    virtual void tabChanged(ExTabCtrl* strip, int index) { (void)strip, (void)index; }
};

// The parent of a splitter bar: the bar was dropped at globalPos (screen coordinates).
class SplitterOwner {
public:
    virtual ~SplitterOwner() = default;
    virtual void splitterMoved(SplitterBar* bar, QPoint globalPos) = 0;
};

// The owner of a lookup list (the tree list that opened it).
class LookupListOwner {
public:
    virtual ~LookupListOwner() = default;
    virtual void lookupChosen(LookupList* list, int index) = 0;
    virtual void lookupClosed(LookupList* list) = 0;
};

}  // namespace zv::properties::tamsin
