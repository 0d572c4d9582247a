#pragma once
// The items of a list box or combo box, kept by the control so that a page can
// add them before the window exists, with the widest shown text measured so
// far (the horizontal extent the list needs).

#include <functional>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/types.h"

namespace zv::shellobjects {

struct ListEntry {
    Bstr text;
    Bstr description;
};

// Where a combo box's drop-down list of the given width starts: at the box's
// left edge, unless it would then pass the screen's right edge, in which case
// it ends at the box's right edge.
int dropDownLeft(int boxLeft, int boxRight, int listWidth, int screenRight);

class ItemList {
public:
    // Width in pixels of a shown text.
    using Measure = std::function<int(const Bstr&)>;

    // The position an item added at index goes to: -1 and any position past the
    // end append, so that neither the list nor the window is written out of bounds.
    size_t insertPosition(LONG index) const;
    size_t insert(LONG index, ListEntry entry);  // answers the position used
    void remove(size_t pos);
    void clear();

    bool valid(LONG index) const { return index >= 0 && static_cast<size_t>(index) < entries_.size(); }
    size_t size() const { return entries_.size(); }
    ListEntry& at(size_t pos) { return entries_[pos]; }
    const ListEntry& at(size_t pos) const { return entries_[pos]; }
    const std::vector<ListEntry>& entries() const { return entries_; }

    const Bstr& shown(size_t pos, bool useDescription) const
    {
        return useDescription ? entries_[pos].description : entries_[pos].text;
    }

    // Widens the extent when text is wider than every text measured before; true when it did.
    bool measure(const Bstr& text, const Measure& width);
    // Measures every shown text again (after the widest one went).
    void remeasure(bool useDescription, const Measure& width);
    void resetExtent();
    LONG extent() const { return extent_; }
    const Bstr& widest() const { return widest_; }

    static constexpr LONG kMargin = 20;

private:
    std::vector<ListEntry> entries_;
    Bstr widest_ = Bstr::empty();
    LONG extent_ = 0;
};

}  // namespace zv::shellobjects
