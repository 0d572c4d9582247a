#pragma once
// A property list of the properties view (the Data list, the action list, the
// Format list): rows by id, string attributes, a value cell in column 1 with
// choices, a help text. It works on a tree-list model; the pane that shows the
// model, when there is one, hears of changes through IListScreen.

#include <string>
#include <vector>

#include "properties/tamsin/treelistmodel.h"

namespace zv::properties {

// The cell kinds are the tree list's own.
using tamsin::CellKind;
using enum tamsin::CellKind;

// The pending value of a row under validation.
inline constexpr const char* kPendingKey = tamsin::kPendingValue;

// The pane that shows a list's model: it repaints, keeps the selection and the
// help text, and owns the in-place editor.
class IListScreen {
public:
    virtual ~IListScreen() = default;
    virtual void rowsChanged() = 0;  // repaint where the user would see a change
    virtual void clear() = 0;        // empties the model, the editor, the selection and the help text
    virtual int selectedItem() const = 0;
    virtual void selectItem(int row) = 0;  // without notices
    virtual void collapseItem(int row) = 0;
    virtual void setBoldTopLevel(bool bold) = 0;
    virtual void setHelpText(const std::string& text) = 0;
    virtual std::string helpText() const = 0;
    virtual void commitEdit() = 0;  // the in-place editor loses the focus
    virtual void redraw() = 0;      // repaints at once
};

class PropertyList {
public:
    // Without a screen the list keeps the selection and the help text itself.
    explicit PropertyList(tamsin::TreeListModel& model, IListScreen* screen = nullptr) : model_(model), screen_(screen)
    {}
    virtual ~PropertyList() = default;
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    // A top-level group row (read-only, empty value cell).
    int insertItem(const std::string& caption);
    // A row under parent (-1: top level) whose column-1 cell has the kind; choices not loaded.
    int insertChildItem(int parent, const std::string& caption, int kind);
    void deleteAllItems();

    std::string itemText(int row) const { return model_.GetItemText(row); }
    void setItemAttribute(int row, const std::string& key, const std::string& value)
    {
        model_.SetItemAttribute(row, key, value);
    }
    std::string itemAttribute(int row, const std::string& key) const { return model_.GetItemAttribute(row, key); }
    void setItemHelp(int row, const std::string& text) { model_.SetItemHelp(row, text); }
    std::string itemHelp(int row) const { return model_.GetItemHelp(row); }

    // Column-1 cell.
    void setItemCell(int row, int kind, const std::string& value);
    int cellKind(int row) const;  // -1 without a cell
    void addChoice(int row, const std::string& caption, const std::string& value)
    {
        model_.AddChoice(row, 1, caption, value);
    }
    void setChoicesLoaded(int row, bool loaded) { model_.SetChoicesLoaded(row, 1, loaded); }
    bool choicesLoaded(int row) const;
    std::vector<std::string> choiceValues(int row) const;
    std::vector<std::string> choiceCaptions(int row) const;
    void setItemValue(int row, const std::string& value);
    std::string itemValue(int row) const { return model_.GetItemValue(row); }
    // The shown text of the value cell.
    std::string cellText(int row) const;
    // setItemValue on every row with that caption.
    void setValueByCaption(const std::string& caption, const std::string& value);

    int findItemByName(const std::string& name) const { return model_.FindItemByName(name); }
    // Top-level rows and their children, in list order.
    std::vector<int> rows() const;
    std::vector<int> children(int row) const;
    int selectedItem() const { return screen_ ? screen_->selectedItem() : selected_; }
    void selectItem(int row);
    void collapseItem(int row);

    void setBoldTopLevel(bool bold);
    void setHelpText(const std::string& text);
    std::string helpText() const { return screen_ ? screen_->helpText() : helpText_; }
    void commitEdit();
    void redraw();

protected:
    void setScreen(IListScreen* screen) { screen_ = screen; }

private:
    const tamsin::TreeListCell* cellOf(int row) const;
    void changed();

    tamsin::TreeListModel& model_;
    IListScreen* screen_;
    int selected_ = -1;
    std::string helpText_;
};

}  // namespace zv::properties
