#pragma once
// tamsin::ExTreeListCtrl: the property grid. A caption column and value
// columns, 16-pixel rows, two displayed levels, group rows with expand boxes,
// keyboard and mouse selection and in-place editing of value cells (text
// editor with completion, drop-down choice list, buttons, pickers, check boxes).
//
// Selection notices go to the selection owner (the HierViewCtrl), editing
// notices to the owner (the window that owns the pane); see notices.h.

#include <QFont>
#include <QWidget>
#include <string>
#include <vector>

#include "properties/tamsin/notices.h"
#include "properties/tamsin/rules.h"
#include "properties/tamsin/treelistmodel.h"

class QLineEdit;
class QScrollBar;

namespace zv::properties::tamsin {

class LookupList;

class ExTreeListCtrl : public QWidget, private LookupListOwner {
    Q_OBJECT
public:
    explicit ExTreeListCtrl(QWidget* parent = nullptr);
    ~ExTreeListCtrl() override;

    void setOwner(TreeListOwner* owner) { owner_ = owner; }
    void setSelectionOwner(TreeListOwner* owner) { selectionOwner_ = owner; }
    TreeListOwner* owner() const { return owner_; }

    void SetExpandBoxes(bool on);
    void SetBoldTopLevel(bool on);
    bool boldTopLevel() const { return boldTopLevel_; }
    void SetIndentByLevel(bool on);
    int addColumn(int percent);  // answers the column index

    // Row operations (see TreeListModel); the list repaints where the user would see a change.
    int InsertItem(const std::string& caption, int image);
    int InsertChildItem(int parent, const std::string& caption, int kind, int image);
    std::string GetItemText(int id) const { return model_.GetItemText(id); }
    void SetItemCell(int id, int column, int kind, const std::string& value);
    void AddChoice(int id, int column, const std::string& caption, const std::string& value);
    void SetChoicesLoaded(int id, int column, bool loaded);
    void SetItemValue(int id, const std::string& value);
    std::string GetItemValue(int id) { return model_.GetItemValue(id); }
    void SetItemAttribute(int id, const std::string& key, const std::string& value);
    std::string GetItemAttribute(int id, const std::string& key) const { return model_.GetItemAttribute(id, key); }
    void SetItemHelp(int id, const std::string& text) { model_.SetItemHelp(id, text); }
    std::string GetItemHelp(int id) const { return model_.GetItemHelp(id); }
    void SetValueByCaption(const std::string& caption, const std::string& value);
    int FindItemByName(const std::string& name) const { return model_.FindItemByName(name); }
    void DeleteAllItems();  // also hides the editor and the drop-down list
    int GetSelectedItem() const { return selection_; }
    void CollapseItem(int id);  // collapsed, scrolled back to the first row
    // Moves the selection to id (-1: none) without notices, as an owner restoring a selection does.
    void selectItem(int id);
    TreeListModel& model() { return model_; }
    const TreeListModel& model() const { return model_; }

    // Input: the widget's events call these, and the control forwards Tab (Shift+Tab
    // as Up), Enter, Up, Down and Esc here while the editor has the focus (the
    // editor also does so itself). Coordinates are the list's client's.
    void clickAt(int x, int y);
    void doubleClickAt(int x, int y);
    void keyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void scrollBy(rules::ScrollCode code, int track = 0);
    // Commits an open editor; false when the owner rejected the value.
    bool commitEditor();

    // State, for owners and tests.
    int top() const { return top_; }
    int currentColumn() const { return currentColumn_; }
    const std::vector<int>& columnWidths() const { return widths_; }
    std::vector<int> displayRows();  // display order after the layout pass a paint would run
    int displayPosition(int id);     // -1 when not displayed
    QLineEdit* editor() const;
    bool editorOpen() const;
    int editorRow() const { return editorRow_; }
    LookupList* dropDown() const { return dropDown_; }
    bool dropDownOpen() const { return dropDownOpen_; }
    QScrollBar* scrollBar() const { return scrollBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Editor;
    void lookupChosen(LookupList* list, int index) override;
    void lookupClosed(LookupList* list) override;

    int clientWidth() const;  // without the scroll bar
    void layoutPass();        // display list, widths, scroll range, editor place
    void sizeLogic();
    void updateColumnWidths();
    void clickValueCell(int id, int column, int x);
    // Clicks the row again (opening its editor, for a text cell) wherever it is now: the one routine
    // that puts the user back on a row after the owner's notices, which may have filled the list anew.
    void reselect(const RowIdentity& row);
    void openEditor(int id, bool suggestions, bool password, int reserve);
    void placeEditor();
    void closeEditor();
    void openDropDown(int id);
    void placeDropDown();
    void runPicker(int id, rules::CellAction action);
    bool validateValue(int id, int column, const std::string& text);
    void notifySelection(int oldId, int newId);
    void moveSelection(int id);
    void drawRow(QPainter& p, const TreeListItem& row, int y);
    void drawCell(QPainter& p, const TreeListItem& row, int column, int y);

    TreeListModel model_;
    TreeListOwner* owner_ = nullptr;
    TreeListOwner* selectionOwner_ = nullptr;
    std::vector<int> display_;
    int selection_ = -1;
    int currentColumn_ = 0;
    int top_ = 0;
    int rowCount_ = 0;
    bool painted_ = false;
    int clientHeight_ = 0;
    std::vector<int> widths_;
    std::vector<int> percents_;
    bool expandBoxes_ = false;
    bool boldTopLevel_ = false;
    bool indentByLevel_ = true;
    QFont font_;
    QFont boldFont_;

    Editor* editor_ = nullptr;
    int editorRow_ = -1;
    int editorReserve_ = 0;
    LookupList* dropDown_ = nullptr;
    int dropDownRow_ = -1;
    bool dropDownOpen_ = false;
    bool applyingChoice_ = false;
    bool swallowClick_ = false;
    bool focusGuard_ = false;  // the list takes the focus from its own editor
    QScrollBar* scrollBar_ = nullptr;
};

}  // namespace zv::properties::tamsin
