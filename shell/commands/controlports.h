#pragma once
// The toolbar controls as the command router sees them: a combo box (style,
// font, size) and the address box. The toolbar widgets implement these.

#include <string>
#include <vector>

namespace zv::shell {

class IComboView {
public:
    virtual ~IComboView() = default;
    virtual int count() const = 0;
    virtual std::string itemText(int index) const = 0;
    // Replaces the items; the first becomes the selected one.
    virtual void setItems(const std::vector<std::string>& items) = 0;
    // Removes every item and the text.
    virtual void clear() = 0;
    virtual int currentIndex() const = 0;  // -1: nothing selected
    virtual void setCurrentIndex(int index) = 0;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;  // selects nothing
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // The user is at the box (it has the keys, or its list is open): what the view
    // says must not overwrite what is being typed or chosen.
    virtual bool isBeingEdited() const { return false; }
};

class IEditView {
public:
    virtual ~IEditView() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace zv::shell
