#pragma once
// The help pane's web view: a fixed page with one DIV "HelpText" whose inner
// HTML is the selected row's help. Nothing navigates away from it, and scripts
// of the help texts never run: only the pane's own code touches the page.

#include <QWebEngineView>
#include <string>

namespace zv::properties::tamsin {

class HelpView : public QWebEngineView {
    Q_OBJECT
public:
    explicit HelpView(QWidget* parent = nullptr);

    void setHelpText(const std::string& text);
    bool loaded() const { return loaded_; }
    int refusedNavigations() const { return refused_; }

    static QString pageHtml();
    // Requests of help texts for anything but the page itself, refused so far (all panes).
    static int blockedRequests();

private:
    class Page;
    void apply();

    QString text_;
    bool loaded_ = false;
    int refused_ = 0;
};

}  // namespace zv::properties::tamsin
