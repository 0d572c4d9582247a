#include "itemlist.h"

namespace zv::shellobjects {

int dropDownLeft(int boxLeft, int boxRight, int listWidth, int screenRight)
{
    return boxRight + listWidth > screenRight ? boxRight - listWidth : boxLeft;
}

size_t ItemList::insertPosition(LONG index) const
{
    if (index < 0 || static_cast<size_t>(index) > entries_.size()) return entries_.size();
    return static_cast<size_t>(index);
}

size_t ItemList::insert(LONG index, ListEntry entry)
{
    const size_t pos = insertPosition(index);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
    return pos;
}

void ItemList::remove(size_t pos)
{
    if (pos < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
}

void ItemList::clear()
{
    entries_.clear();
    resetExtent();
}

bool ItemList::measure(const Bstr& text, const Measure& width)
{
    if (!width) return false;
    const LONG w = width(text) + kMargin;
    if (w <= extent_) return false;
    extent_ = w;
    widest_ = text;
    return true;
}

void ItemList::remeasure(bool useDescription, const Measure& width)
{
    resetExtent();
    for (size_t i = 0; i < entries_.size(); ++i) measure(shown(i, useDescription), width);
}

void ItemList::resetExtent()
{
    widest_ = Bstr::empty();
    extent_ = 0;
}

}  // namespace zv::shellobjects
