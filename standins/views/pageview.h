#pragma once
// The page view's window: a strip of the open pages, the sheets of the shown
// page (design, HTML, code, browse), the find bar and the strip of sheets.
// It loads a sheet from the engine's page and writes a sheet's edits back;
// which page and sheet are shown is decided by the view object (CZVView).

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "common/zvom.h"
#include "viewstatus.h"

class QLabel;
class QStackedWidget;
class QTabBar;

namespace zv::views {

class BrowseSheet;
class DesignSheet;
class FindBar;
class EditorSheet;

class PageView : public QWidget {
    Q_OBJECT
    // Whether a move of the selection waits to be followed (by the Properties window): a test of shown windows waits
    // for it rather than for a while.
    Q_PROPERTY(bool following READ isFollowing)

public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // The strip of open pages.
    void addPageTab(const QString& caption);
    void removePageTab(int index);
    void setPageCaption(int index, const QString& caption);
    void selectPageTab(int index);

    // Shows a sheet of page, loading it from the page unless it holds the page's
    // text already (pageChanged: it never does). Browse is loaded by browseTo().
    HRESULT showSheet(IZVPage* page, int sheet, bool pageChanged);
    void showNone();
    int sheet() const { return sheet_; }
    // Writes the shown sheet's edits into page (the Code sheet's as the code the page holds, which the
    // page writes to its file); E_FAIL when the sheet cannot be read.
    HRESULT flush(IZVPage* page);
    // Whether the shown sheet holds edits not yet written into the page.
    bool sheetModified() const;
    // The engine changed the page's text (reason 2) or generated its code again (reason 1).
    void refresh(IZVPage* page, LONG reason);
    void browseTo(const QString& address);
    void browseMessage(const QString& text);
    void focusSheet();

    ViewState state() const;
    // The commands carried out by the sheets themselves (not saving or publishing).
    HRESULT execute(LONG command, const Variant& in, Variant* out);

    // The engine's application: the editor sheets are bound to it.
    void setApplication(IZVApplication* application);

    DesignSheet* designSheet();
    EditorSheet* htmlEditor();
    EditorSheet* codeEditor();
    BrowseSheet* browseSheet();
    FindBar* findBar() const { return findBar_; }
    // The page's text and the caret's place in it, in the design or HTML sheet.
    bool caret(QString* text, int* position);
    // Puts the Code sheet's caret on a generated block (by its name and identifier); it goes there again
    // after every reload of the sheet until the user moves it or another page is shown.
    bool goToCodeBlock(const QString& name, const QString& id);
    // Whether a caller waits for the design sheet's page to answer.
    bool waitsForPage() const;
    // The selection is said to have settled again after a moment: who follows it could not do it now.
    void settleAgain() { settle_.start(); }
    bool isFollowing() const { return settle_.isActive(); }

signals:
    void sheetRequested(int sheet);
    void pageRequested(int index);
    void pageCloseRequested(int index);
    void addressChanged(const QString& address);
    // The selection stopped changing for a moment.
    void selectionSettled();
    // The design sheet's page stopped: what it held and was not read back is gone.
    void designLost();
    // The design sheet is about to load a page: the elements it held so far are gone.
    void designLoading();
    // The user changed the text of an editor sheet.
    void edited();
    // The user changed the Code sheet's text (a load of the sheet is no change).
    void codeEdited();

private:
    QWidget* sheetWidget(int sheet);
    EditorSheet* shownEditor() const;
    EditorSheet* makeEditor(const char* name);
    void loadCode(const QString& text);
    void selectSheetTab(int sheet);
    void applyDesignOptions();
    void find(const QString& text, bool forward);
    void gotoLine(int line);
    HRESULT executeDesign(LONG command, const Variant& in, Variant* out);
    HRESULT executeText(LONG command, const Variant& in, Variant* out);
    HRESULT executeBrowse(LONG command, const Variant& in, Variant* out);

    QTabBar* pages_;
    QStackedWidget* stack_;
    QLabel* empty_;
    FindBar* findBar_;
    QTabBar* sheets_;
    QPointer<DesignSheet> design_;
    QPointer<EditorSheet> html_;
    QPointer<EditorSheet> code_;
    ComPtr<IZVApplication> app_;
    QPointer<BrowseSheet> browse_;
    QTimer settle_;
    int sheet_ = 0;
    QString lastFind_;
    // Whether the clipboard holds something to paste, read once per change of the clipboard
    // (reading it is a round trip to the display server).
    mutable std::optional<bool> clipboardHasContent_;
    bool showBorders_ = false, revealTags_ = false, snapToGrid_ = false;
    // What each sheet holds of the page, to know whether it must be loaded again: the Code sheet holds the shown
    // page's code (and what the user may undo in it) from its load until another page or none is shown.
    QString designSource_, htmlSource_;
    bool designHolds_ = false, htmlHolds_ = false, codeHolds_ = false;
    bool loadingCode_ = false;  // the Code sheet takes the page's code: no edit of the user's
    int designSelection_ = -1;
    // The block the Code sheet's caret was put on, and the caret's offset there.
    struct CodeBlock {
        QString name, id;
        int caret = -1;
    };
    std::optional<CodeBlock> codeBlock_;
};

}  // namespace zv::views
