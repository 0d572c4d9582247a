#pragma once
// The windows of the host program: one main window per web window (and the
// host's own), menus and toolbars drawn from the command bars, and one page
// view per page window with its normal view, its editable source and a preview.

#include <map>

#include <QMainWindow>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include "hostapp.h"

class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;

namespace zv::fphost {

class HostWindows;

// The normal view of a page: the document rendered, with a caret and a selection in
// the rendered text that the document follows as places in its HTML; typing, Backspace,
// Delete and Return edit the HTML at that place.
class NormalView : public QTextEdit {
    Q_OBJECT

public:
    explicit NormalView(CHostPageDocument* document);
    // Shows the document's text when it changed, the caret and selection where the document has them.
    void showDocument();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The document's selection follows the view's.
    void follow();
    // The place in the HTML of a position in the rendered text, and back.
    LONG htmlOffset(int position) const;
    int positionOf(LONG offset) const;
    // The user's edit: the HTML from..to replaced by markup, the caret after it.
    void edit(LONG from, LONG to, const std::u16string& markup);

    ComPtr<CHostPageDocument> document_;
    std::u16string shown_;
    // For each position of the rendered text, the HTML range of its character (from -1: none).
    std::vector<std::pair<LONG, LONG>> places_;
    // The caret's position when it was put where the document has it: it stands for the
    // document's own place there (which may lie in text the view does not show, such as a blank).
    int placedAt_ = -1;
    bool showing_ = false;
};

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
    NormalView* normal_;
    QPlainTextEdit* source_;
    QTextBrowser* preview_;
    bool refreshing_ = false;
};

// A main window of the host: a web window's, or the host's own (no web window).
class HostMainWindow : public QMainWindow {
    Q_OBJECT

public:
    HostMainWindow(HostWindows* owner, LONG handle, CHostWebWindow* webWindow);
    CHostWebWindow* webWindow() const { return webWindow_.get(); }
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
    // Held: the web may close (and let its window go) while this window waits to be deleted.
    ComPtr<CHostWebWindow> webWindow_;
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
    bool settleChanges(CHostPageWindow* page) override;

    // A user's choice of a button or menu item.
    void choose(CCommandBarControlImpl* control);
    // Opens a folder as a web; false when the host refused it.
    bool openWeb(const QString& folder);
    HostMainWindow* windowOf(CHostWebWindow* webWindow) const;

private:
    // What the user is told about a page whose save did not write its file.
    std::string notSaved(CHostPageWindow* page) const;
    // Asks about a page whose file another program changed; true when the user keeps that change.
    bool keepDiskChange(CHostPageWindow* page) const;
    // Saves a page window as File > Save does (a new page asks for its file); true when it was written.
    bool save(CHostPageWindow* page, QWidget* owner);
    void redrawWhenChanged();
    HostMainWindow* activeMainWindow() const;
    // Closes every web as its user would (each may refuse), then ends the program.
    void exit();

    CHostApp* app_;
    std::map<CHostPageWindow*, QPointer<PageView>> views_;
    std::vector<QPointer<HostMainWindow>> windows_;
    QTimer redraw_;
    unsigned long drawn_ = ~0ul;
    // Commands running: the menus and buttons drawn now may be on the stack under them.
    int running_ = 0;
};

}  // namespace zv::fphost
