#pragma once
// The properties window on screen: the tab strip, the info bars, the three
// Tamsin panes, the Events toolbar, the events tree and the splitter, laid out
// by the frame's fixed rules. It hands every notice to the view's logic
// (CPropertiesView) and implements what the logic asks of a frame.

#include <QElapsedTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "properties/tamsin/notices.h"
#include "propertiesview.h"
#include "qteventstree.h"
#include "tamsinlist.h"

class QToolBar;
class QToolButton;
class QAction;
class QTimer;
class QTreeWidget;
class QKeyEvent;

namespace Tamsin {
class ExTabCtrl;
class TamsinInfoBar;
class HierViewCtrl;
class SplitterBar;
}  // namespace Tamsin

namespace zv::props {

class CPropertiesFrame : public QWidget,
                         public IViewFrame,
                         private Tamsin::TreeListOwner,
                         private Tamsin::TabStripOwner,
                         private Tamsin::SplitterOwner {
    Q_OBJECT
public:
    explicit CPropertiesFrame(QWidget* parent = nullptr);
    ~CPropertiesFrame() override;

    CPropertiesView& view() { return *view_; }
    Tamsin::HierViewCtrl* formatPane() const { return formatPane_; }
    Tamsin::HierViewCtrl* dataPane() const { return dataPane_; }
    Tamsin::HierViewCtrl* actionPane() const { return actionPane_; }
    QTreeWidget* eventsTree() const { return treeWidget_; }
    Tamsin::ExTabCtrl* tabStrip() const { return tabs_; }
    PropertyList& formatList() { return *format_; }
    PropertyList& dataList() { return *data_; }
    PropertyList& actionList() { return *actions_; }
    // The control's key routing; true when the key was used.
    bool routeKey(const QKeyEvent& event);

    // IViewFrame
    uint32_t tickCount() override;
    void startTimer(int id, int ms) override;
    void killTimer(int id) override;
    void setTabCaptions(const std::vector<std::string>& captions) override;
    void selectTab(int index) override;
    void showTab(int index) override;
    void setObjectInfo(const std::string& text, long icon) override;
    void setFormatInfo(const std::string& text) override;
    void enableButton(int command, bool enabled) override;
    std::optional<ActionChoice> chooseAction(const std::string& side) override;
    void relayout() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // TreeListOwner
    bool validate(Tamsin::ExTreeListCtrl* list, int id, int column) override;
    void valueChanged(Tamsin::ExTreeListCtrl* list, int id) override;
    void buttonClick(Tamsin::ExTreeListCtrl* list, int id, Tamsin::ExTreeListCtrl* window) override;
    void loadChoices(Tamsin::ExTreeListCtrl* list, int id) override;
    // TabStripOwner
    void tabChanged(Tamsin::ExTabCtrl* strip, int index) override;
    // SplitterOwner
    void splitterMoved(Tamsin::SplitterBar* bar, QPoint globalPos) override;

    PropertyList* listOf(Tamsin::ExTreeListCtrl* list);
    void showMenu(const std::vector<MenuEntry>& entries, QPoint globalPos);
    void treeSelectionChanged();

    Tamsin::ExTabCtrl* tabs_ = nullptr;
    Tamsin::TamsinInfoBar* formatInfo_ = nullptr;
    Tamsin::TamsinInfoBar* objectInfo_ = nullptr;
    Tamsin::HierViewCtrl* formatPane_ = nullptr;
    Tamsin::HierViewCtrl* dataPane_ = nullptr;
    Tamsin::HierViewCtrl* actionPane_ = nullptr;
    Tamsin::SplitterBar* splitter_ = nullptr;
    QTreeWidget* treeWidget_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QToolButton* addButton_ = nullptr;
    std::map<int, QAction*> buttons_;
    std::map<int, QTimer*> timers_;
    QElapsedTimer clock_;
    bool selectingTab_ = false;
    bool routing_ = false;

    std::unique_ptr<TamsinList> format_, data_, actions_;
    std::unique_ptr<QtEventsTree> tree_;
    std::unique_ptr<CPropertiesView> view_;
};

}  // namespace zv::props
