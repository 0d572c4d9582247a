#pragma once
// The windows of the host program: one main window per web window (and the
// host's own), menus and toolbars drawn from the command bars, and one page
// view per page window with its normal view, its editable source and a preview.

#include <map>

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "hostapp.h"

class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;

namespace zv::fphost {

class HostWindows;

// A page window on the screen; the model is the page window, the view follows it.
class PageView : public QWidget {
    Q_OBJECT

public:
    PageView(HostWindows* owner, CHostPageWindow* page);
    CHostPageWindow* page() const { return page_.get(); }
    // Shows what the page window holds: its view mode, its text.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewChosen(int index);
    void sourceEdited();

    HostWindows* owner_;
    ComPtr<CHostPageWindow> page_;
    QTabWidget* views_;
    QTextBrowser* normal_;
    QPlainTextEdit* source_;
    QTextBrowser* preview_;
    bool refreshing_ = false;
};

// A main window of the host: a web window's, or the host's own (no web window).
class HostMainWindow : public QMainWindow {
    Q_OBJECT

public:
    HostMainWindow(HostWindows* owner, LONG handle, CHostWebWindow* webWindow);
    CHostWebWindow* webWindow() const { return webWindow_; }
    // Draws the menu bar and the visible toolbars from the command bars.
    void drawCommandBars();
    void addPage(PageView* view);
    void showPage(PageView* view);
    QTabWidget* pages() const { return pages_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    HostWindows* owner_;
    LONG handle_;
    CHostWebWindow* webWindow_;
    QTabWidget* pages_ = nullptr;
    QPointer<QWidget> drawing_;
};

class HostWindows : public QObject, public HostUi {
    Q_OBJECT

public:
    explicit HostWindows(CHostApp* app);
    ~HostWindows() override;
    CHostApp* app() const { return app_; }

    QWidget* createMainWindow(LONG handle, CHostWebWindow* webWindow) override;
    void pageOpened(CHostPageWindow* page) override;
    void pageClosing(CHostPageWindow* page) override;
    void pageChanged(CHostPageWindow* page) override;
    bool runCommand(LONG id) override;

    // A user's choice of a button or menu item.
    void choose(CCommandBarControlImpl* control);
    // Opens a folder as a web; false when the host refused it.
    bool openWeb(const QString& folder);
    HostMainWindow* windowOf(CHostWebWindow* webWindow) const;

private:
    void redrawWhenChanged();
    HostMainWindow* activeMainWindow() const;

    CHostApp* app_;
    std::map<CHostPageWindow*, QPointer<PageView>> views_;
    std::vector<QPointer<HostMainWindow>> windows_;
    QTimer redraw_;
    unsigned long drawn_ = ~0ul;
};

}  // namespace zv::fphost
