/*
 * Hosts one page at a time in four sheets, a design surface, an HTML editor, a code editor and a
 * browser, stacked under a strip of page tabs with a find bar and sheet tabs below. Each sheet
 * widget is made on first use and then kept. Tab clicks only emit requests; the caller answers
 * with showSheet, which loads the page's content into a sheet unless it already holds that text,
 * and flush, which writes the shown sheet's edits back to the page. The holds flags and source
 * copies record what each sheet last loaded; clearing them forces a reload.
 */
#include "pageview.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "browsesheet.h"
#include "common/zvheldcode.h"
#include "common/zvviews.h"
#include "designsheet.h"
#include "findbar.h"
#include "editorsheet.h"
#include "platform/com/qtbstr.h"

namespace zv::views {

namespace {

// Quiet time in milliseconds after a selection or caret move before selectionSettled fires; each
// further move restarts the single-shot timer.
constexpr int kSettleMs = 400;

using zv::bstr;
using zv::qstr;

// The editor language of a page's code: the project's code language, else its extension's.
QString codeLanguage(IZVPage* page)
{
    // Any failed or empty step along the project chain falls back to the extension; e.g. a page
    // with no project and an extension languageOf does not know shows as HTML.
    ComPtr<IZVProject> project;
    ComPtr<IZVCodeLanguage> language;
    Bstr name;
    if (SUCCEEDED(page->get_Project(project.put())) && project &&
        SUCCEEDED(project->get_CodeLanguage(language.put())) && language &&
        SUCCEEDED(language->get_Attribute(Bstr("name"), &name)) && !name.isEmpty())
        return qstr(name);
    Bstr ext;
    // The result is not checked: a failure leaves ext empty, and that empty text goes to
    // languageOf.
    page->get_Extension(&ext);
    QString byExtension = EditorSheet::languageOf(qstr(ext));
    return byExtension.isEmpty() ? QStringLiteral("HTML") : byExtension;
}

// The sheet constant is stored as each tab's data, so a click maps back to its sheet whatever the
// tab order.
struct SheetTab {
    int sheet;
    const char* caption;
};
constexpr SheetTab kSheetTabs[] = {
    {zvSheetDesign, "Design"}, {zvSheetHTML, "HTML"}, {zvSheetCode, "Code"}, {zvSheetBrowse, "Browse"}};

}  // namespace

PageView::PageView(QWidget* parent)
    : QWidget(parent),
      pages_(new QTabBar(this)),
      stack_(new QStackedWidget(this)),
      empty_(new QLabel(this)),
      findBar_(new FindBar(this)),
      sheets_(new QTabBar(this))
{
    setObjectName(QStringLiteral("pageView"));
    // The cached clipboard answer is dropped on every clipboard change, so state() reads the
    // clipboard again only after one.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { clipboardHasContent_.reset(); });
    pages_->setObjectName(QStringLiteral("pageTabs"));
    sheets_->setObjectName(QStringLiteral("sheetTabs"));
    empty_->setObjectName(QStringLiteral("noPage"));
    pages_->setTabsClosable(true);
    pages_->setDocumentMode(true);
    pages_->setExpanding(false);
    // The page strip stays hidden until a first page tab is added.
    pages_->hide();
    sheets_->setShape(QTabBar::RoundedSouth);
    sheets_->setDocumentMode(true);
    sheets_->setExpanding(false);
    for (const SheetTab& t : kSheetTabs) sheets_->setTabData(sheets_->addTab(tr(t.caption)), t.sheet);
    // Sheet tabs stay disabled until selectSheetTab is given a real sheet.
    sheets_->setEnabled(false);
    empty_->setText(tr("No page is open."));
    empty_->setAlignment(Qt::AlignCenter);
    // empty_ is the stack's first widget and is shown whenever no page is.
    stack_->addWidget(empty_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages_);
    layout->addWidget(stack_, 1);
    layout->addWidget(findBar_);
    layout->addWidget(sheets_);

    connect(pages_, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click outside any tab gives index -1 and is ignored.
        if (index >= 0) emit pageRequested(index);
    });
    connect(pages_, &QTabBar::tabCloseRequested, this, &PageView::pageCloseRequested);
    connect(sheets_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) emit sheetRequested(sheets_->tabData(index).toInt());
    });
    connect(findBar_, &FindBar::findRequested, this, &PageView::find);
    connect(findBar_, &FindBar::closed, this, &PageView::focusSheet);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &PageView::selectionSettled);
}

PageView::~PageView() = default;

// --- page strip --------------------------------------------------------------

void PageView::addPageTab(const QString& caption)
{
    // Signals are blocked so tab changes made by the caller never come back as requests.
    QSignalBlocker block(pages_);
    pages_->addTab(caption);
    pages_->show();
}

void PageView::removePageTab(int index)
{
    QSignalBlocker block(pages_);
    pages_->removeTab(index);
    // The strip hides again once its last tab is removed.
    pages_->setVisible(pages_->count() > 0);
}

void PageView::setPageCaption(int index, const QString& caption) { pages_->setTabText(index, caption); }

void PageView::selectPageTab(int index)
{
    QSignalBlocker block(pages_);
    // An out-of-range index leaves the current tab unchanged.
    if (index >= 0 && index < pages_->count()) pages_->setCurrentIndex(index);
}

// --- sheets ------------------------------------------------------------------

DesignSheet* PageView::designSheet()
{
    if (!design_) {
        design_ = new DesignSheet(stack_);
        stack_->addWidget(design_);
        connect(design_, &DesignSheet::stateChanged, this, [this] {
            // Only a move of the selection counts: reading the caret's place reports too.
            int serial = design_->state().selectionSerial;
            if (sheet_ == zvSheetDesign && design_->isReady() && serial != designSelection_) settle_.start();
            // designSelection_ follows every report, even while another sheet is shown, so coming
            // back to the design sheet does not count as a move.
            designSelection_ = serial;
        });
        // Each time the design sheet reports ready, the borders and tags options are sent again.
        connect(design_, &DesignSheet::ready, this, &PageView::applyDesignOptions);
        connect(design_, &DesignSheet::lost, this, &PageView::designLost);
    }
    return design_;
}

bool PageView::waitsForPage() const { return design_ && design_->isWaiting(); }

void PageView::setApplication(IZVApplication* application)
{
    app_ = application;
    // Editors not yet made are bound later by makeEditor, which uses the current app_.
    for (EditorSheet* e : {html_.data(), code_.data()})
        if (e) e->bind(application);
}

EditorSheet* PageView::makeEditor(const char* name)
{
    auto* e = new EditorSheet(stack_);
    e->setObjectName(QLatin1String(name));
    stack_->addWidget(e);
    e->bind(app_.get());
    connect(e, &EditorSheet::caretMoved, this, [this, e] {
        // Only caret moves in the HTML editor, while it is shown, start the settle timer; the code
        // editor's do not.
        if (sheet_ == zvSheetHTML && e == html_) settle_.start();
    });
    connect(e, &EditorSheet::changed, this, &PageView::edited);
    return e;
}

EditorSheet* PageView::htmlEditor()
{
    if (!html_) {
        html_ = makeEditor("htmlSheet");
        // The HTML sheet's language is set once here; the code sheet's is set on every load in
        // showSheet.
        html_->setLanguage(QStringLiteral("HTML"), false);
    }
    return html_;
}

EditorSheet* PageView::codeEditor()
{
    if (!code_) {
        code_ = makeEditor("codeSheet");
        connect(code_, &EditorSheet::changed, this, [this] {
            // loadingCode_ silences codeEdited while loadCode replaces the text, so only edits
            // made in the sheet emit it.
            if (!loadingCode_) emit codeEdited();
        });
    }
    return code_;
}

void PageView::loadCode(const QString& text)
{
    // code_ must already exist: callers make it through codeEditor() first.
    loadingCode_ = true;
    code_->setSourceText(text);
    loadingCode_ = false;
}

BrowseSheet* PageView::browseSheet()
{
    if (!browse_) {
        browse_ = new BrowseSheet(stack_);
        stack_->addWidget(browse_);
        connect(browse_, &BrowseSheet::addressChanged, this, &PageView::addressChanged);
    }
    return browse_;
}

QWidget* PageView::sheetWidget(int sheet)
{
    switch (sheet) {
    case zvSheetDesign: return designSheet();
    case zvSheetHTML: return htmlEditor();
    case zvSheetCode: return codeEditor();
    case zvSheetBrowse: return browseSheet();
    // zvSheetNone, or any unknown value, shows the empty label.
    default: return empty_;
    }
}

EditorSheet* PageView::shownEditor() const
{
    if (sheet_ == zvSheetHTML) return html_;
    if (sheet_ == zvSheetCode) return code_;
    return nullptr;
}

void PageView::selectSheetTab(int sheet)
{
    QSignalBlocker block(sheets_);
    // For zvSheetNone no tab data matches, so the strip is only disabled and its current tab
    // stays.
    sheets_->setEnabled(sheet != zvSheetNone);
    for (int i = 0; i < sheets_->count(); ++i)
        if (sheets_->tabData(i).toInt() == sheet) sheets_->setCurrentIndex(i);
}

HRESULT PageView::showSheet(IZVPage* page, int sheet, bool pageChanged)
{
    // A new page invalidates what every sheet holds, the design sheet's held keys and the
    // remembered code block.
    if (!page) return E_POINTER;
    if (pageChanged) {
        designHolds_ = htmlHolds_ = codeHolds_ = false;
        if (design_) design_->dropHeldKeys();
        codeBlock_.reset();
    }
    // The sheet is shown before it loads: a hidden browser page is left to idle.
    if (sheet != sheet_) findBar_->hide();
    sheet_ = sheet;
    stack_->setCurrentWidget(sheetWidget(sheet));
    selectSheetTab(sheet);
    HRESULT hr = S_OK;
    if (sheet == zvSheetDesign || sheet == zvSheetHTML) {
        Bstr text;
        hr = page->get_Content(0, &text);
        if (FAILED(hr)) return hr;
        QString html = qstr(text);
        if (sheet == zvSheetDesign) {
            DesignSheet* d = designSheet();
            // The design sheet reloads when it holds nothing, the text differs or the sheet was
            // lost. The base is the page file's folder with a separator appended, e.g. a page at
            // C:/site/a.htm loads against C:/site/, so relative links resolve there.
            if (!designHolds_ || html != designSource_ || d->isLost()) {
                Bstr path;
                page->get_Path(&path);
                QString folder = QFileInfo(qstr(path)).absolutePath();
                emit designLoading();
                d->load(html, QUrl::fromLocalFile(folder + QDir::separator()));
                designSource_ = html;
                designHolds_ = true;
            }
        } else {
            EditorSheet* e = htmlEditor();
            // The same text again leaves the HTML editor untouched.
            if (!htmlHolds_ || html != htmlSource_) {
                e->setSourceText(html);
                htmlSource_ = html;
                htmlHolds_ = true;
            }
        }
    } else if (sheet == zvSheetCode) {
        EditorSheet* e = codeEditor();
        // A sheet already holding code with unsaved edits keeps them; otherwise the code is read
        // again.
        if (!codeHolds_ || !e->isModified()) {
            // Code the page holds unwritten (the user kept it when the sheet was left) comes back as it was.
            Bstr text;
            // Only S_OK counts as held code; any other result reads the page's code instead, and a
            // failure there ends the call.
            const bool held = page->get_Content(zvContentHeldCode, &text) == S_OK;
            if (!held && FAILED(hr = page->get_Content(1, &text))) return hr;
            // Coloured as the project's code language, with its generated blocks shaded.
            e->setLanguage(codeLanguage(page), true);
            // The same code again keeps the caret where it is.
            const QString code = qstr(text);
            if (!codeHolds_ || e->text() != code) {
                // The caret stays on the block it was put on, unless the user moved it since.
                std::optional<CodeBlock> block = std::exchange(codeBlock_, std::nullopt);
                // kept is true when the caret is still where goToCodeBlock left it. E.g. left at
                // 120 and still at 120, the caret goes to the same block in the new text; moved to
                // 200 meanwhile, it is put back at 200, unless the page changed. goToCodeBlock
                // remembers the block again only if it finds it.
                const bool kept = block && e->caretOffset() == block->caret;
                const int caret = e->caretOffset();
                loadCode(code);
                if (kept)
                    goToCodeBlock(block->name, block->id);
                else if (!pageChanged)
                    e->setCaretOffset(caret);  // the page's own code again (written, or regenerated)
            }
            // Held code marks the sheet modified, so flush writes it back to the page.
            if (held) e->setModified(true);
            codeHolds_ = true;
        }
    }
    return S_OK;
}

void PageView::showNone()
{
    sheet_ = zvSheetNone;
    // Every holds flag is cleared, so the next showSheet reloads each sheet from the page.
    designHolds_ = htmlHolds_ = codeHolds_ = false;
    if (design_) design_->dropHeldKeys();
    findBar_->hide();
    stack_->setCurrentWidget(empty_);
    selectSheetTab(zvSheetNone);
}

HRESULT PageView::flush(IZVPage* page)
{
    if (!page) return S_OK;
    switch (sheet_) {
    case zvSheetDesign: {
        // Nothing could be edited yet, unless keys typed for the page wait for it: the read waits for them.
        if (!design_ || (!design_->isReady() && !design_->holdsKeys())) return S_OK;
        // A failed read is E_FAIL; content that was not changed writes nothing.
        auto taken = design_->take();
        if (!taken) return E_FAIL;
        if (!taken->dirty) return S_OK;
        HRESULT hr = page->put_Content(0, bstr(taken->html));
        if (FAILED(hr)) return hr;
        // Recording the written text lets a later showSheet with the same content skip reloading
        // the design sheet.
        designSource_ = taken->html;
        // The engine keeps its own form of the text (line ends); the HTML sheet reads it anew.
        htmlHolds_ = false;
        return S_OK;
    }
    case zvSheetHTML: {
        if (!html_ || !html_->isModified()) return S_OK;
        QString text = html_->text();
        HRESULT hr = page->put_Content(0, bstr(text));
        if (FAILED(hr)) return hr;
        html_->setModified(false);
        htmlSource_ = text;
        // The design sheet now differs from the page and must reload when next shown.
        designHolds_ = false;
        return S_OK;
    }
    case zvSheetCode:
        // The sheet's edits are the code the page holds (given with every edit); the page writes it.
        if (!code_ || !code_->isModified()) return S_OK;
        // The edits go to the page's held code; the sheet stays modified until refresh finds the
        // page no longer holds code.
        return page->put_Content(zvContentHeldCode, bstr(code_->text()));
    default: return S_OK;
    }
}

bool PageView::sheetModified() const
{
    if (EditorSheet* e = shownEditor()) return e->isModified();
    return false;
}

void PageView::refresh(IZVPage* page, LONG reason)
{
    if (!page) return;
    if (reason == zvReasonCode) {
        // Code the page no longer holds was written (or let go): the sheet's edits are over. The sheet reads the
        // file again; the text it wrote keeps what the user may undo.
        Bstr held;
        // Only S_OK means the page still holds code.
        const bool holds = page->get_Content(zvContentHeldCode, &held) == S_OK;
        if (code_ && code_->isModified() && !holds) code_->setModified(false);
        // The code the page holds changed under the sheet (a regeneration put its blocks into it): the sheet
        // shows it, as a change. Held code the sheet no longer counts (a close cancelled after its No) counts again.
        if (code_ && holds && code_->text() != qstr(held)) codeHolds_ = false;
        if (sheet_ == zvSheetCode) showSheet(page, zvSheetCode, false);
        return;
    }
    // Design and HTML are shown again, which reloads only changed text; for other sheets the flags
    // are cleared so the next showing reloads.
    if (sheet_ == zvSheetDesign || sheet_ == zvSheetHTML)
        showSheet(page, sheet_, false);
    else
        designHolds_ = htmlHolds_ = false;
}

void PageView::browseTo(const QString& address)
{
    BrowseSheet* b = browseSheet();
    QUrl url = QUrl::fromUserInput(address);
    // An empty address or one QUrl::fromUserInput cannot make valid shows a message instead of
    // navigating.
    if (address.isEmpty() || !url.isValid())
        b->showMessage(tr("The page has no address to browse."));
    else
        b->navigate(url);
}

void PageView::browseMessage(const QString& text) { browseSheet()->showMessage(text); }

void PageView::focusSheet()
{
    QWidget* w = stack_->currentWidget();
    if (!w) return;
    w->setFocus();
    // The design sheet also gets its caret placed after taking focus.
    if (w == design_) design_->placeCaret();
}

void PageView::applyDesignOptions()
{
    if (!design_) return;
    design_->call(QStringLiteral("setOption"), {QStringLiteral("borders"), showBorders_});
    design_->call(QStringLiteral("setOption"), {QStringLiteral("tags"), revealTags_});
}

bool PageView::goToCodeBlock(const QString& name, const QString& id)
{
    // The old block is forgotten first, so a failed jump leaves none remembered.
    codeBlock_.reset();
    EditorSheet* code = codeEditor();
    if (!code->goToBlockBody(name, id)) return false;
    // The caret offset recorded here is what showSheet compares to tell whether the user moved
    // since.
    codeBlock_ = CodeBlock{name, id, code->caretOffset()};
    return true;
}

bool PageView::caret(QString* text, int* position)
{
    // text and position must be non-null; they are written only when the result is true.
    if (sheet_ == zvSheetHTML && html_) {
        *text = html_->text();
        *position = html_->caretOffset();
        return true;
    }
    if (sheet_ == zvSheetDesign && design_ && design_->isReady()) {
        auto c = design_->caret();
        // A design sheet not ready, or with no caret to give, answers false and leaves the outputs
        // alone.
        if (!c) return false;
        *text = c->text;
        *position = c->position;
        return true;
    }
    return false;
}

// --- state -------------------------------------------------------------------

ViewState PageView::state() const
{
    ViewState s;
    s.sheet = sheet_;
    if (design_) s.design = design_->state();
    if (EditorSheet* e = shownEditor()) {
        // The editor answers for itself.
        auto enabled = [e](LONG command) { return e->status(command) == DECMDF_ENABLED; };
        s.text.hasSelection = enabled(DECMD_COPY);
        s.text.canUndo = enabled(DECMD_UNDO);
        s.text.canRedo = enabled(DECMD_REDO);
        s.text.overtype = enabled(VIEWCMD_OVERTYPE);
        s.text.readOnly = enabled(VIEWCMD_READONLY);
    }
    if (browse_) s.browse = browse_->state();
    // The clipboard is read lazily and cached until its next change; state() is const, so the
    // cache member must be mutable.
    if (!clipboardHasContent_) {
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        clipboardHasContent_ = m && (m->hasText() || m->hasHtml());
    }
    s.clipboardHasContent = *clipboardHasContent_;
    // The editor keeps its own find text: it finds the next match whenever it has text.
    s.hasFindText = shownEditor() ? shownEditor()->status(VIEWCMD_FINDNEXT) == DECMDF_ENABLED : !lastFind_.isEmpty();
    s.showBorders = showBorders_;
    s.revealTags = revealTags_;
    s.snapToGrid = snapToGrid_;
    return s;
}

}  // namespace zv::views
