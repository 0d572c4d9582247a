#pragma once
// tamsin::HierViewCtrl: the pane under each tab of the properties window. A
// column header (kept at zero size unless shown), the tree list named "ExHList"
// and, below a horizontal splitter, a help pane that shows the selected row's
// help text in a web view. It passes the row operations through to its list.

#include <QWidget>
#include <string>

#include "properties/tamsin/extreelistctrl.h"
#include "properties/tamsin/notices.h"

namespace zv::properties::tamsin {

class ExHeaderCtrl;
class SplitterBar;
class HelpView;

class HierViewCtrl : public QWidget, private TreeListOwner, private SplitterOwner {
    Q_OBJECT
public:
    enum class Help {
        Browser,  // the help pane with its web view
        Blank,    // the help pane without a browser (as when the browser cannot be made)
        None,     // no help pane
    };
    explicit HierViewCtrl(QWidget* parent = nullptr, Help help = Help::Browser);
    ~HierViewCtrl() override;

    // Receives the list's editing notices and the forwarded selChanged.
    void setOwner(TreeListOwner* owner);

    int AddColumn(const std::string& caption, int percent, int image);
    int InsertItem(const std::string& caption, int image) { return list_->InsertItem(caption, image); }
    int InsertChildItem(int parent, const std::string& caption, int kind, int image)
    {
        return list_->InsertChildItem(parent, caption, kind, image);
    }
    void SetItemCell(int id, int column, int kind, const std::string& value)
    {
        list_->SetItemCell(id, column, kind, value);
    }
    void SetValueByCaption(const std::string& caption, const std::string& value)
    {
        list_->SetValueByCaption(caption, value);
    }
    std::string GetItemValue(int id) { return list_->GetItemValue(id); }
    void SetItemValue(int id, const std::string& value) { list_->SetItemValue(id, value); }
    std::string GetItemText(int id) const { return list_->GetItemText(id); }
    void SetItemAttribute(int id, const std::string& key, const std::string& value)
    {
        list_->SetItemAttribute(id, key, value);
    }
    std::string GetItemAttribute(int id, const std::string& key) const { return list_->GetItemAttribute(id, key); }
    void SetItemHelp(int id, const std::string& text) { list_->SetItemHelp(id, text); }
    void AddChoice(int id, int column, const std::string& caption, const std::string& value)
    {
        list_->AddChoice(id, column, caption, value);
    }
    void SetChoicesLoaded(int id, int column, bool loaded) { list_->SetChoicesLoaded(id, column, loaded); }
    int FindItemByName(const std::string& name) const { return list_->FindItemByName(name); }
    void DeleteAllItems();  // also empties the help text
    void Redraw();          // repaints the list at once
    void SetHelpText(const std::string& text);

    void setShowHeader(bool show);
    ExTreeListCtrl* list() const { return list_; }
    ExHeaderCtrl* header() const { return header_; }
    SplitterBar* splitter() const { return splitter_; }
    QWidget* helpHost() const { return host_; }
    HelpView* helpView() const { return help_; }
    int helpHeight() const { return helpHeight_; }
    const std::string& helpText() const { return helpText_; }  // the text last put into the help page

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void selChanged(ExTreeListCtrl* list, int id) override;
    void splitterMoved(SplitterBar* bar, QPoint globalPos) override;
    void sizeLogic();

    ExHeaderCtrl* header_ = nullptr;
    ExTreeListCtrl* list_ = nullptr;
    SplitterBar* splitter_ = nullptr;
    QWidget* host_ = nullptr;
    HelpView* help_ = nullptr;
    TreeListOwner* owner_ = nullptr;
    bool showHeader_ = false;
    bool helpPane_ = true;
    int helpHeight_ = 32;
    std::string helpText_;
};

}  // namespace zv::properties::tamsin
