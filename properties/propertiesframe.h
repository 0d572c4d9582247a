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

namespace zv::properties::tamsin {
class ExTabCtrl;
class TamsinInfoBar;
class HierViewCtrl;
class SplitterBar;
}  // namespace zv::properties::tamsin

namespace zv::properties {

class CPropertiesFrame : public QWidget,
                         public IViewFrame,
                         private tamsin::TreeListOwner,
                         private tamsin::TabStripOwner,
                         private tamsin::SplitterOwner {
    Q_OBJECT
public:
    explicit CPropertiesFrame(QWidget* parent = nullptr);
    ~CPropertiesFrame() override;

    CPropertiesView& view() { return *view_; }
    tamsin::HierViewCtrl* formatPane() const { return formatPane_; }
    tamsin::HierViewCtrl* dataPane() const { return dataPane_; }
    tamsin::HierViewCtrl* actionPane() const { return actionPane_; }
    QTreeWidget* eventsTree() const { return treeWidget_; }
    tamsin::ExTabCtrl* tabStrip() const { return tabs_; }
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

    // As wide as the tab strip needs to show every tab.
    QSize sizeHint() const override;
    // Never narrower than the tab strip's texts in the language shown (a restored width may be another's).
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // TreeListOwner
    bool validate(tamsin::ExTreeListCtrl* list, int id, int column) override;
    void valueChanged(tamsin::ExTreeListCtrl* list, int id) override;
    void buttonClick(tamsin::ExTreeListCtrl* list, int id, tamsin::ExTreeListCtrl* window) override;
    void loadChoices(tamsin::ExTreeListCtrl* list, int id) override;
    // TabStripOwner
    void tabChanged(tamsin::ExTabCtrl* strip, int index) override;
    // SplitterOwner
    void splitterMoved(tamsin::SplitterBar* bar, QPoint globalPos) override;

    PropertyList* listOf(tamsin::ExTreeListCtrl* list);
    void showMenu(const std::vector<MenuEntry>& entries, QPoint globalPos);
    void treeSelectionChanged();

    tamsin::ExTabCtrl* tabs_ = nullptr;
    tamsin::TamsinInfoBar* formatInfo_ = nullptr;
    tamsin::TamsinInfoBar* objectInfo_ = nullptr;
    tamsin::HierViewCtrl* formatPane_ = nullptr;
    tamsin::HierViewCtrl* dataPane_ = nullptr;
    tamsin::HierViewCtrl* actionPane_ = nullptr;
    tamsin::SplitterBar* splitter_ = nullptr;
    EventsTreeWidget* treeWidget_ = nullptr;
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

}  // namespace zv::properties
