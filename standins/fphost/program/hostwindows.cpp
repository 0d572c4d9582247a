#include "hostwindows.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "htmltags.h"
#include "platform/paths/errors.h"
#include "platform/ui/messagebox.h"

namespace zv::fphost {

namespace {

QString qs(const std::u16string& s) { return QString::fromStdU16String(s); }

// The text as the source editor shows it: one "\n" per line break.
QString editorText(const std::u16string& text)
{
    QString t = qs(text);
    // Whole CR LF pairs are replaced first; replacing lone CRs first would turn each pair into two
    // line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QIcon faceOf(const CCommandBarControlImpl* c)
{
    // A control without a face gets an empty icon. The face bytes are read as PNG data.
    if (!c->hasFace()) return {};
    QPixmap face;
    face.loadFromData(reinterpret_cast<const uchar*>(c->face().data()), static_cast<uint>(c->face().size()), "PNG");
    return QIcon(face);
}

Qt::ToolBarArea areaOf(LONG position)
{
    switch (position) {
    case msoBarLeft: return Qt::LeftToolBarArea;
    case msoBarRight: return Qt::RightToolBarArea;
    case msoBarBottom: return Qt::BottomToolBarArea;
    // Any other position, top included, docks the toolbar at the top.
    default: return Qt::TopToolBarArea;
    }
}

// The key code a listener of the source view gets, as the platform's virtual keys number them.
LONG virtualKeyOf(const QKeyEvent* e)
{
    const int key = e->key();
    // Qt's codes for A-Z and 0-9 equal the character codes of the upper-case letters and digits,
    // which is also how virtual keys number them. Keys not listed below give 0.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

// --- the HTML behind the normal view's text ---

bool isHtmlBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// A character the normal view shows, and the HTML it comes from.
struct Shown {
    char16_t c;
    LONG from, to;
};

// The characters of the HTML that a reader sees, in order: tags, comments and what the
// head, scripts and styles hold are left out; an entity is its character.
std::vector<Shown> shownCharacters(const std::u16string& html)
{
    std::vector<Shown> out;
    size_t i = 0;
    while (i < html.size()) {
        char16_t c = html[i];
        // A '<' that starts no markup, as in "a < b", is shown as it stands.
        if (c == u'<' && i + 1 < html.size() &&
            (html[i + 1] == u'!' || html[i + 1] == u'/' || isNameChar(html[i + 1]))) {
            bool closing = false;
            const std::u16string name = lowered(tagName(html, i, &closing));
            i = tagEnd(html, i);
            // The title is left out as well, even where it stands outside the head.
            if (!closing && (name == u"head" || name == u"script" || name == u"style" || name == u"title")) {
                // What these hold is not shown: on to their end tag.
                size_t end = i;
                // The search compares the name case-insensitively and skips any other "</".
                // Without a matching end tag, everything up to the end of the HTML stays hidden.
                while ((end = html.find(u"</", end)) != std::u16string::npos &&
                       lowered(html.substr(end + 2, name.size())) != name)
                    end += 2;
                i = end == std::u16string::npos ? html.size() : tagEnd(html, end);
            }
            continue;
        }
        if (c == u'&') {
            size_t semi = html.find(u';', i);
            // At most nine characters may stand between '&' and ';'; "&nbsp;" has four. An unknown
            // name leaves decoded at 0, so the '&' is shown as a plain character.
            if (semi != std::u16string::npos && semi - i <= 10) {
                const std::u16string entity = html.substr(i + 1, semi - i - 1);
                char32_t decoded = 0;
                if (entity == u"amp")
                    decoded = u'&';
                else if (entity == u"lt")
                    decoded = u'<';
                else if (entity == u"gt")
                    decoded = u'>';
                else if (entity == u"quot")
                    decoded = u'"';
                else if (entity == u"apos")
                    decoded = u'\'';
                else if (entity == u"nbsp")
                    decoded = 0xA0;
                else if (entity.size() > 1 && entity[0] == u'#') {
                    const bool hex = entity[1] == u'x' || entity[1] == u'X';
                    bool ok = false;
                    const uint value = QString::fromStdU16String(entity.substr(hex ? 2 : 1)).toUInt(&ok, hex ? 16 : 10);
                    // A numeric entity that does not parse, is 0, or lies beyond 0xFFFF becomes
                    // U+FFFD; "&#65;" gives 'A'.
                    decoded = ok && value > 0 && value < 0x10000 ? value : 0xFFFD;
                }
                if (decoded) {
                    // The shown character covers the whole entity text, so a deletion removes
                    // "&amp;" at once.
                    out.push_back({static_cast<char16_t>(decoded), static_cast<LONG>(i), static_cast<LONG>(semi + 1)});
                    i = semi + 1;
                    continue;
                }
            }
        }
        // Every HTML blank is recorded as a space, and each shown character keeps its
        // one-character [from, to) span.
        out.push_back({isHtmlBlank(c) ? u' ' : c, static_cast<LONG>(i), static_cast<LONG>(i + 1)});
        ++i;
    }
    return out;
}

// The name of the innermost element open at offset, as written ("body" when none is).
std::u16string enclosingTag(const std::u16string& html, LONG offset)
{
    std::vector<std::u16string> open;
    size_t i = 0;
    // Only tags that end at or before offset count; a negative offset gives "body".
    const size_t end = std::min(html.size(), static_cast<size_t>(std::max<LONG>(offset, 0)));
    while (i < end) {
        i = html.find(u'<', i);
        if (i >= end) break;
        // Comments and other markup are stepped over whole.
        if (i + 1 >= html.size() || !(html[i + 1] == u'/' || isNameChar(html[i + 1]))) {
            i = tagEnd(html, i);
            continue;
        }
        bool closing = false;
        std::u16string name = tagName(html, i, &closing);
        const size_t after = tagEnd(html, i);
        if (after > end) break;
        const std::u16string lower = lowered(name);
        if (closing) {
            for (size_t k = open.size(); k-- > 0;)
                if (lowered(open[k]) == lower) {
                    open.resize(k);
                    break;
                }
        } else if (!name.empty() && !isVoidElement(lower) && html.compare(after - 2, 2, u"/>") != 0) {
            open.push_back(std::move(name));
        }
        i = after;
    }
    return open.empty() ? std::u16string(u"body") : open.back();
}

// Typed text as HTML.
std::u16string markupOf(const QString& typed)
{
    std::u16string out;
    for (QChar ch : typed) {
        switch (ch.unicode()) {
        // Only '&', '<' and '>' are escaped, which is enough for text between tags.
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        default: out += ch.unicode();
        }
    }
    return out;
}

// These indices must follow the order in which PageView adds its three tabs.
constexpr int kNormalTab = 0, kSourceTab = 1, kPreviewTab = 2;

int tabOfMode(LONG mode)
{
    return mode == hostViewHtml ? kSourceTab : mode == hostViewPreview ? kPreviewTab : kNormalTab;
}
LONG modeOfTab(int tab)
{
    return tab == kSourceTab ? hostViewHtml : tab == kPreviewTab ? hostViewPreview : hostViewNormal;
}

}  // namespace

// --- the normal view ---------------------------------------------------------------

NormalView::NormalView(CHostPageDocument* document) : document_(document)
{
    // The widget never changes its own text: keyPressEvent turns the keys into edits of the
    // document's HTML, which is then shown again.
    setReadOnly(true);
    // A caret that the keys move, and a selection by mouse and keys; typing is the view's own.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    // Undo is off because the widget's text only ever comes from setHtml.
    setUndoRedoEnabled(false);
    connect(this, &QTextEdit::cursorPositionChanged, this, &NormalView::follow);
    connect(this, &QTextEdit::selectionChanged, this, &NormalView::follow);
}

void NormalView::showDocument()
{
    const std::u16string& html = document_->html();
    // When the HTML is unchanged and already mapped, the view and the user's caret are left alone.
    if (html == shown_ && !places_.empty()) return;
    // While this is set, follow ignores the cursor moves that setHtml and the placement below
    // cause, so they never overwrite the document's selection.
    showing_ = true;
    // setHtml resets the scroll position, so it is saved here and put back at the end.
    const int scrolled = verticalScrollBar()->value();
    setHtml(qs(html));
    shown_ = html;
    // Each character of the rendered text is matched with the next one the HTML shows.
    const std::vector<Shown> characters = shownCharacters(html);
    QTextDocument* rendered = document();
    const int count = rendered->characterCount();
    // Each rendered position holds the [from, to) span of its HTML, or -1 where no source was
    // found.
    places_.assign(static_cast<size_t>(count), {-1, -1});
    size_t next = 0;
    for (int p = 0; p < count; ++p) {
        const char16_t c = rendered->characterAt(p).unicode();
        // Paragraph and line separators, image placeholders and blanks are left unmapped, because
        // HTML collapses its own blanks and their count cannot be matched.
        if (c == 0x2029 || c == 0x2028 || c == 0xFFFC || isHtmlBlank(c)) continue;
        // A character the HTML does not show as such (an entity not decoded here) is passed over;
        // the search for it is bounded so that a long page stays quick.
        size_t k = next;
        // A character not found within 512 shown characters stays unmapped, and next does not
        // move, so the following characters are still matched from the same place.
        const size_t limit = std::min(characters.size(), next + 512);
        while (k < limit && characters[k].c != c) ++k;
        if (k == limit) continue;
        places_[static_cast<size_t>(p)] = {characters[k].from, characters[k].to};
        next = k + 1;
    }
    // The caret and selection stay where the document has them.
    auto [start, end] = document_->selection();
    QTextCursor cursor(rendered);
    cursor.setPosition(positionOf(start));
    if (end != start) cursor.setPosition(positionOf(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // Remembers the placed caret so that follow can tell it apart from a move by the user; a
    // placed selection sets -1.
    placedAt_ = end == start ? cursor.position() : -1;
    verticalScrollBar()->setValue(scrolled);
    showing_ = false;
}

LONG NormalView::htmlOffset(int position) const
{
    const int count = static_cast<int>(places_.size());
    // A mapped position answers the start of its HTML span.
    if (position >= 0 && position < count && places_[static_cast<size_t>(position)].first >= 0)
        return places_[static_cast<size_t>(position)].first;
    // Between characters: right after the one before, else before the one after.
    for (int q = std::min(position, count) - 1; q >= 0; --q)
        if (places_[static_cast<size_t>(q)].first >= 0) return places_[static_cast<size_t>(q)].second;
    for (int q = std::max(position, 0); q < count; ++q)
        if (places_[static_cast<size_t>(q)].first >= 0) return places_[static_cast<size_t>(q)].first;
    // Nothing shown: the body's content, not the markup before it.
    return static_cast<LONG>(bodyContentStart(shown_));
}

int NormalView::positionOf(LONG offset) const
{
    int afterPrevious = -1;
    LONG previousEnd = -1;
    for (size_t p = 0; p < places_.size(); ++p) {
        if (places_[p].first < 0) continue;
        // This answers the first mapped position at or after offset. An offset that is exactly the
        // end of the character before it maps to the position right after that character. With 'a'
        // at [10, 11) at position 0, a separator at 1 and 'b' at [15, 16) at 2, offset 11 gives 1
        // and offset 13 gives 2.
        if (places_[p].first >= offset) return previousEnd == offset ? afterPrevious : static_cast<int>(p);
        afterPrevious = static_cast<int>(p) + 1;
        previousEnd = places_[p].second;
    }
    // An offset beyond every character answers the position after the last one, and 0 when nothing
    // is mapped.
    return std::max(afterPrevious, 0);
}

void NormalView::follow()
{
    if (showing_) return;
    const QTextCursor cursor = textCursor();
    // A caret still at its placed position keeps the document's exact offset; several HTML offsets
    // can share one rendered position, and mapping back could change it.
    if (!cursor.hasSelection() && cursor.position() == placedAt_) return;
    placedAt_ = -1;
    LONG start = htmlOffset(cursor.selectionStart());
    LONG end = cursor.hasSelection() ? htmlOffset(cursor.selectionEnd()) : start;
    // Keeps start ≤ end whatever the mapping gives.
    if (end < start) std::swap(start, end);
    // The tag name is worked out from the HTML at the selection's start.
    document_->setSelection(start, end, enclosingTag(document_->html(), start));
}

void NormalView::edit(LONG from, LONG to, const std::u16string& markup)
{
    std::u16string html = document_->html();
    const LONG size = static_cast<LONG>(html.size());
    // What is typed goes into the body, never before it.
    from = std::clamp<LONG>(from, static_cast<LONG>(bodyContentStart(html)), size);
    to = std::clamp<LONG>(to, from, size);
    // Tags whose partner is outside the range stay, so that every element keeps both of its tags.
    html.replace(static_cast<size_t>(from), static_cast<size_t>(to - from),
                 markup + unpairedTags(html, static_cast<size_t>(from), static_cast<size_t>(to)));
    // The caret goes after the inserted markup and before any tags that were kept.
    const LONG caret = from + static_cast<LONG>(markup.size());
    // The caret is set before the new HTML goes in, so the document already holds it when its HTML
    // changes.
    document_->setCaret(caret, enclosingTag(html, caret));
    document_->put_Html(Bstr(html));
}

void NormalView::keyPressEvent(QKeyEvent* event)
{
    // Shift still edits; keys with Ctrl, Alt or Meta go to the base widget, as does any key that
    // falls through below, such as an arrow key.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QTextCursor cursor = textCursor();
        LONG from = htmlOffset(cursor.selectionStart());
        LONG to = cursor.hasSelection() ? htmlOffset(cursor.selectionEnd()) : from;
        // A caret the view placed itself keeps the document's own offset, which may lie between
        // tags that share one rendered position.
        if (!cursor.hasSelection() && cursor.position() == placedAt_) from = to = document_->selection().first;
        const int at = cursor.selectionStart();
        switch (event->key()) {
        case Qt::Key_Backspace:
            // Without a selection, the character before the caret.
            for (int q = at - 1; from == to && q >= 0; --q)
                if (places_[static_cast<size_t>(q)].first >= 0) std::tie(from, to) = places_[static_cast<size_t>(q)];
            // Backspace at the very start, with nothing before it, deletes nothing.
            if (from < to) edit(from, to, {});
            return;
        case Qt::Key_Delete:
            // Delete removes the nearest mapped character at or after the caret.
            for (int q = at; from == to && q < static_cast<int>(places_.size()); ++q)
                if (places_[static_cast<size_t>(q)].first >= 0) std::tie(from, to) = places_[static_cast<size_t>(q)];
            if (from < to) edit(from, to, {});
            return;
        case Qt::Key_Return:
        // Return replaces the selection with a line break element.
        case Qt::Key_Enter: edit(from, to, u"<br>"); return;
        default: break;
        }
        const QString typed = event->text();
        // Text holding any non-printable character, Tab for instance, is left to the base widget.
        const bool printable =
            !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
        if (printable) {
            edit(from, to, markupOf(typed));
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void NormalView::keyReleaseEvent(QKeyEvent* event)
{
    QTextEdit::keyReleaseEvent(event);
    // The document's selection is brought up to date before the key-up reaches the document, so
    // its listeners see where the caret now is.
    follow();
    document_->keyUp(virtualKeyOf(event));
}

void NormalView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    // As with keys, the selection is updated before the document hears of the release.
    follow();
    document_->mouseUp();
}

// --- page views -------------------------------------------------------------------

PageView::PageView(HostWindows* owner, CHostPageWindow* page)
    : owner_(owner),
      page_(page),
      views_(new QTabWidget(this)),
      normal_(new NormalView(page->document())),
      source_(new QPlainTextEdit),
      preview_(new QTextBrowser)
{
    // The three views have no parent when made; addTab gives them the tab widget as their parent.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(views_);
    views_->setTabPosition(QTabWidget::South);
    views_->addTab(normal_, tr("Normal"));
    views_->addTab(source_, tr("HTML"));
    views_->addTab(preview_, tr("Preview"));
    preview_->setOpenLinks(false);
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    source_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    source_->installEventFilter(this);
    // Mouse events of a plain text edit arrive at its viewport, so both the editor and its
    // viewport are filtered.
    source_->viewport()->installEventFilter(this);
    connect(views_, &QTabWidget::currentChanged, this, &PageView::viewChosen);
    connect(source_, &QPlainTextEdit::textChanged, this, &PageView::sourceEdited);
    // Moving the cursor sends the whole text again as well, so the source view always knows the
    // current selection.
    connect(source_, &QPlainTextEdit::cursorPositionChanged, this, &PageView::sourceEdited);
    refresh();
}

void PageView::refresh()
{
    // Setting the tab below calls viewChosen and setting the text calls sourceEdited; this flag
    // stops both from feeding the change back into the page.
    if (refreshing_) return;
    refreshing_ = true;
    const std::u16string html = page_->document()->html();
    views_->setCurrentIndex(tabOfMode(page_->viewMode()));
    if (page_->viewMode() == hostViewHtml && page_->sourceView()) {
        QString text = editorText(page_->sourceView()->text());
        // The editor is only reset when its text differs, so the user's own cursor survives a
        // refresh. Both sides count one character per line break, so the source view's indices
        // serve as editor positions, clamped to the text's length.
        if (source_->toPlainText() != text) {
            source_->setPlainText(text);
            auto [start, end] = page_->sourceView()->selection();
            QTextCursor cursor = source_->textCursor();
            cursor.setPosition(std::min<int>(start, static_cast<int>(text.size())));
            cursor.setPosition(std::min<int>(end, static_cast<int>(text.size())), QTextCursor::KeepAnchor);
            source_->setTextCursor(cursor);
        }
    } else if (page_->viewMode() == hostViewPreview) {
        // The preview shows the last text recorded for it, or the document's HTML when there is
        // none.
        preview_->setHtml(qs(page_->previews.empty() ? html : page_->previews.back()));
    } else {
        normal_->showDocument();
    }
    // Inside a QTabWidget, the page sits in the tab widget's stack, so the tab widget is the
    // parent's parent; before addTab there is none and the title is left alone.
    if (auto* tabs = qobject_cast<QTabWidget*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        int at = tabs->indexOf(this);
        std::u16string file = page_->file();
        // When the name has no '/', rfind gives npos, and npos + 1 is 0, so the whole name is
        // used.
        QString name = file.empty() ? tr("new_page_1.htm") : qs(file.substr(file.rfind(u'/') + 1));
        if (at >= 0) tabs->setTabText(at, name);
    }
    refreshing_ = false;
}

void PageView::viewChosen(int index)
{
    if (refreshing_) return;
    // The mode is set on the page window first, and the refresh then shows that mode's content.
    page_->put_ViewMode(modeOfTab(index));
    refresh();
}

void PageView::sourceEdited()
{
    // The whole text goes to the source view with each change, together with the selection.
    if (refreshing_ || !page_->sourceView()) return;
    QTextCursor c = source_->textCursor();
    page_->sourceView()->userEdit(source_->toPlainText().toStdU16String(), c.selectionStart(), c.selectionEnd());
}

bool PageView::eventFilter(QObject* watched, QEvent* event)
{
    // Key and button releases reach the host's listeners after the view took them.
    if (event->type() == QEvent::KeyRelease && watched == source_ && page_->sourceView())
        page_->sourceView()->keyUp(virtualKeyOf(static_cast<QKeyEvent*>(event)));
    if (event->type() == QEvent::MouseButtonRelease) {
        // Any button released in the editor area is reported as button 1.
        if (watched == source_->viewport() && page_->sourceView()) page_->sourceView()->buttonUp(1);
    }
    // The event is passed on, so the editor still handles it.
    return QWidget::eventFilter(watched, event);
}

// --- main windows --------------------------------------------------------------------

HostMainWindow::HostMainWindow(HostWindows* owner, LONG handle, CHostWebWindow* webWindow)
    : owner_(owner), handle_(handle), webWindow_(webWindow)
{
    // Closing hides the window instead of deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Only a window of a web gets the folder tree and page tabs; the host's own main window, and
    // one whose web is gone, gets the hint.
    if (webWindow_ && webWindow_->web()) {
        // The web's folders and files beside its open pages.
        auto* split = new QSplitter(this);
        auto* files = new QFileSystemModel(split);
        const QString folder = QString::fromStdString(webWindow_->web()->folder());
        files->setRootPath(folder);
        auto* tree = new QTreeView(split);
        tree->setModel(files);
        tree->setRootIndex(files->index(folder));
        // Only the name column of the file model is shown.
        for (int column = 1; column < files->columnCount(); ++column) tree->hideColumn(column);
        tree->header()->hide();
        connect(tree, &QTreeView::activated, this, [this, files](const QModelIndex& index) {
            // Opening a folder item does nothing; a file opens through the host as if the user
            // opened it.
            if (files->isDir(index) || !webWindow_ || !webWindow_->web()) return;
            owner_->app()->openPage(webWindow_.get(), files->filePath(index).toStdString());
        });
        pages_ = new QTabWidget(split);
        pages_->setTabsClosable(true);
        pages_->setDocumentMode(true);
        connect(pages_, &QTabWidget::tabCloseRequested, this, [this](int index) {
            // Closing a tab asks the host, which may cancel. The view itself goes when the host
            // reports the page closing.
            if (auto* view = qobject_cast<PageView*>(pages_->widget(index))) owner_->app()->closePage(view->page());
        });
        connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
            auto* view = qobject_cast<PageView*>(pages_->widget(index));
            // Tabs also change while a closed web's window takes its pages down.
            if (view && webWindow_ && webWindow_->web() && webWindow_->activePage() != view->page())
                view->page()->Activate();
        });
        split->addWidget(tree);
        split->addWidget(pages_);
        // The page tabs take the extra width and the tree keeps its own.
        split->setStretchFactor(1, 4);
        setCentralWidget(split);
    } else {
        auto* hint = new QLabel(tr("Open a folder as a web with File > Open Web..."), this);
        hint->setAlignment(Qt::AlignCenter);
        setCentralWidget(hint);
    }
    resize(1024, 700);
    drawCommandBars();
}

void HostMainWindow::drawCommandBars()
{
    CCommandBarsImpl* bars = owner_->app()->commandBars();
    // Everything drawn the last time is removed first, toolbar breaks included, so nothing is
    // drawn twice.
    menuBar()->clear();
    for (QToolBar* old : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (toolBarBreak(old)) removeToolBarBreak(old);
        removeToolBar(old);
        old->deleteLater();
    }
    // The menus and actions of the last drawing go with it.
    if (drawing_) drawing_->deleteLater();
    // New menus and actions are parented to this hidden widget, so deleting it drops the whole
    // earlier drawing at once.
    drawing_ = new QWidget(this);
    drawing_->hide();
    // One action per control; a popup becomes a menu.
    std::function<void(QWidget*, CCommandBarImpl*)> fill = [&](QWidget* into, CCommandBarImpl* bar) {
        for (const auto& c : bar->controls()) {
            // Deleted and hidden controls are left out.
            if (c->isDeleted() || !c->visible()) continue;
            if (c->beginGroup()) {
                // A group start gives a separator in menus and toolbars only, never in the menu
                // bar.
                if (auto* menu = qobject_cast<QMenu*>(into)) menu->addSeparator();
                if (auto* tools = qobject_cast<QToolBar*>(into)) tools->addSeparator();
            }
            if (c->type() == msoControlPopup && c->popupBar()) {
                auto* menu = new QMenu(qs(c->caption()), drawing_);
                menu->setEnabled(c->enabled());
                fill(menu, c->popupBar());
                // A popup's menu is only added to a menu or the menu bar.
                if (auto* parentMenu = qobject_cast<QMenu*>(into))
                    parentMenu->addMenu(menu);
                else if (auto* menus = qobject_cast<QMenuBar*>(into))
                    menus->addMenu(menu);
                continue;
            }
            auto* action = new QAction(faceOf(c.get()), qs(c->caption()), drawing_);
            action->setEnabled(c->enabled());
            action->setToolTip(qs(c->tooltip().empty() ? c->caption() : c->tooltip()));
            // A control in the down state is drawn as a checked action.
            action->setCheckable(c->state() == msoButtonDown);
            action->setChecked(c->state() == msoButtonDown);
            // The reference keeps the control alive for as long as its action can still trigger
            // it.
            ComPtr<CCommandBarControlImpl> control(c.get());
            connect(action, &QAction::triggered, this, [this, control] { owner_->choose(control.get()); });
            into->addAction(action);
        }
    };
    std::vector<CCommandBarImpl*> toolbars;
    for (const auto& bar : bars->bars()) {
        LONG type = 0;
        bar->get_Type(&type);
        // Menu-bar bars fill the window's menu bar, and visible normal bars become toolbars; other
        // bar types are reached only through the popups that show them.
        if (type == msoBarTypeMenuBar)
            fill(menuBar(), bar.get());
        else if (type == msoBarTypeNormal && bar->visible())
            toolbars.push_back(bar.get());
    }
    // Toolbars are ordered by dock position, then row, then left edge; bars that are equal on all
    // three keep the command bars' order.
    std::stable_sort(toolbars.begin(), toolbars.end(), [](CCommandBarImpl* a, CCommandBarImpl* b) {
        return std::make_tuple(a->position(), a->rowIndex(), a->left()) <
               std::make_tuple(b->position(), b->rowIndex(), b->left());
    });
    LONG row = -1, position = -1;
    for (CCommandBarImpl* bar : toolbars) {
        auto* tools = new QToolBar(qs(bar->name()), this);
        tools->setObjectName(qs(bar->name()));
        tools->setEnabled(bar->enabled());
        tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        fill(tools, bar);
        Qt::ToolBarArea area = areaOf(bar->position());
        // A new row in the same dock area starts with a break. The first bar, with position still
        // -1, and the first bar of each new area get none.
        if (position == bar->position() && row != bar->rowIndex()) addToolBarBreak(area);
        addToolBar(area, tools);
        position = bar->position();
        row = bar->rowIndex();
    }
}

void HostMainWindow::addPage(PageView* view)
{
    // A window without page tabs, such as the host's own, shows no pages.
    if (!pages_) return;
    pages_->addTab(view, QString());
    // The view is refreshed after addTab, so it finds its tab and can set the title.
    view->refresh();
}

void HostMainWindow::showPage(PageView* view)
{
    // The current tab only changes when it differs, which avoids another currentChanged.
    if (pages_ && pages_->currentWidget() != view) pages_->setCurrentWidget(view);
}

void HostMainWindow::changeEvent(QEvent* event)
{
    // The window the user brings forward is the host's active window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        owner_->app()->activeWebWindow() != webWindow_.get() && (!webWindow_ || webWindow_->web()))
        owner_->app()->activate(webWindow_.get());
    QMainWindow::changeEvent(event);
}

void HostMainWindow::closeEvent(QCloseEvent* event)
{
    // Closing a web's window closes its web through the host; when that is refused, the window
    // stays open. Any other window closes at once.
    if (webWindow_ && webWindow_->web() && !owner_->app()->closeWeb(webWindow_->web())) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// --- the program's windows -------------------------------------------------------------

HostWindows::HostWindows(CHostApp* app) : app_(app)
{
    // Redraws are polled every 100 ms instead of following each change to the command bars.
    redraw_.setInterval(100);
    connect(&redraw_, &QTimer::timeout, this, &HostWindows::redrawWhenChanged);
    redraw_.start();
}

HostWindows::~HostWindows() { redraw_.stop(); }

QWidget* HostWindows::createMainWindow(LONG handle, CHostWebWindow* webWindow)
{
    auto* window = new HostMainWindow(this, handle, webWindow);
    // Windows are held by guarded pointer, so a deleted window shows as null here until
    // redrawWhenChanged drops it.
    windows_.emplace_back(window);
    window->show();
    return window;
}

HostMainWindow* HostWindows::windowOf(CHostWebWindow* webWindow) const
{
    for (const auto& w : windows_)
        if (w && w->webWindow() == webWindow) return w;
    return nullptr;
}

HostMainWindow* HostWindows::activeMainWindow() const
{
    for (const auto& w : windows_)
        if (w && w->isActiveWindow()) return w;
    // Without an active Qt window, the window of the host's active web window is used, which is
    // the host's own when none is active.
    return windowOf(app_->activeWebWindow());
}

void HostWindows::pageOpened(CHostPageWindow* page)
{
    HostMainWindow* window = windowOf(page->owner());
    // A page whose web window has no window of its own gets no view.
    if (!window) return;
    auto* view = new PageView(this, page);
    views_[page] = view;
    window->addPage(view);
    window->showPage(view);
}

void HostWindows::pageClosing(CHostPageWindow* page)
{
    auto it = views_.find(page);
    if (it == views_.end()) return;
    // The view leaves its tab when it is deleted.
    if (it->second) it->second->deleteLater();
    views_.erase(it);
}

void HostWindows::pageChanged(CHostPageWindow* page)
{
    auto it = views_.find(page);
    if (it == views_.end() || !it->second) return;
    it->second->refresh();
    // Only the page the host holds as active is brought to the front.
    if (page->owner() && page->owner()->activePage() == page)
        if (HostMainWindow* window = windowOf(page->owner())) window->showPage(it->second);
}

void HostWindows::choose(CCommandBarControlImpl* control)
{
    if (!control || control->isDeleted() || !control->enabled()) return;
    // The reference keeps the control alive while its command runs, even if the command deletes
    // it.
    ComPtr<CCommandBarControlImpl> keep(control);
    // The menus stay as drawn while the command runs (its dialogs run loops of their own).
    ++running_;
    // A control with id 1 goes to the command bars' click; every other id runs Execute.
    if (control->id() != 1)
        control->Execute();
    else
        app_->commandBars()->click(control);
    --running_;
}

bool HostWindows::openWeb(const QString& folder)
{
    ComPtr<IHostWeb> web;
    // The folder is made absolute first, and success needs both a success result and a web.
    return SUCCEEDED(app_->Open(Bstr(QFileInfo(folder).absoluteFilePath().toStdString()), Bstr::empty(), Bstr::empty(),
                                web.put())) &&
           web;
}

std::string HostWindows::notSaved(CHostPageWindow* page) const
{
    return "The page \"" + Bstr(page->file()).toUtf8() +
           "\" was not saved: " + zv::paths::systemErrorWords(app_->lastSaveError()) + ".";
}

bool HostWindows::keepDiskChange(CHostPageWindow* page) const
{
    // Answers true only when the file changed on disk and the user chooses not to save over it.
    if (!app_->changedOnDisk(page)) return false;
    const std::string text = "The file \"" + Bstr(page->file()).toUtf8() +
                             "\" was changed by another program since it was opened here.\n\nDo you want to save "
                             "over it? (No keeps the file as it is on disk.)";
    return MessageBox(activeMainWindow(), text, "Web Host", MB_YESNO | MB_ICONWARNING) != IDYES;
}

bool HostWindows::save(CHostPageWindow* page, QWidget* owner)
{
    // A new page has no file, so it goes through Save As, starting in the web's folder. An empty
    // answer cancels. Overwrite is true because the dialog has already asked about an existing
    // file.
    if (page->file().empty()) {
        const std::string folder = page->owner() && page->owner()->web() ? page->owner()->web()->folder() : "";
        QString file = QFileDialog::getSaveFileName(owner, tr("Save As"), QString::fromStdString(folder));
        return !file.isEmpty() && SUCCEEDED(page->SaveAs(Bstr(file.toStdString()), VARIANT_TRUE));
    }
    if (keepDiskChange(page)) return false;
    if (app_->savePage(page, false)) return true;
    // A message is only shown when the save recorded an error number; a save cancelled by an event
    // records 0.
    if (app_->lastSaveError() != 0) MessageBox(owner, notSaved(page), "Web Host", MB_OK | MB_ICONERROR);
    return false;
}

bool HostWindows::settleChanges(CHostPageWindow* page)
{
    HostMainWindow* window = windowOf(page->owner());
    // The user sees the page asked about.
    if (auto it = views_.find(page); window && it != views_.end() && it->second) window->showPage(it->second);
    std::string name = Bstr(page->file()).toUtf8();
    if (name.empty()) name = "new_page_1.htm";
    const std::string folder = page->owner() && page->owner()->web() ? page->owner()->web()->folder() + "/" : "";
    // The name is given relative to the web's folder: with folder "/w", the file "/w/a/b.htm" is
    // shown as "a/b.htm".
    if (!folder.empty() && name.rfind(folder, 0) == 0) name.erase(0, folder.size());
    QWidget* owner = window ? window : activeMainWindow();
    // Yes answers whether the save happened, No lets the page go, and Cancel or closing the box
    // keeps it.
    switch (MessageBox(owner, "Save changes to \"" + name + "\"?", "Web Host", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return save(page, owner);
    case IDNO: return true;
    default: return false;
    }
}

bool HostWindows::runCommand(LONG id)
{
    QWidget* owner = activeMainWindow();
    CHostWebWindow* webWindow = app_->activeWebWindow();
    // Every known id answers true, even when cancelled or failed; false means the id is not a
    // command of this program.
    switch (id) {
    case hostCmdOpenWeb: {
        QString folder = QFileDialog::getExistingDirectory(owner, tr("Open Web"));
        if (!folder.isEmpty() && !openWeb(folder))
            MessageBox(owner, "The folder cannot be opened as a web.", "Web Host", MB_OK | MB_ICONERROR);
        return true;
    }
    case hostCmdOpenPage: {
        if (!webWindow || !webWindow->web()) return true;
        QString file =
            QFileDialog::getOpenFileName(owner, tr("Open"), QString::fromStdString(webWindow->web()->folder()),
                                         tr("Web pages (*.htm *.html *.php *.asp);;All files (*)"));
        if (!file.isEmpty() && !app_->openPage(webWindow, file.toStdString()))
            MessageBox(owner, "The file cannot be opened.", "Web Host", MB_OK | MB_ICONERROR);
        return true;
    }
    case hostCmdSave: {
        if (CHostPageWindow* page = webWindow ? webWindow->activePage() : nullptr) save(page, owner);
        return true;
    }
    case hostCmdSaveAs: {
        CHostPageWindow* page = webWindow ? webWindow->activePage() : nullptr;
        if (!page) return true;
        // A new page's dialog starts in the web's folder, and any other page's dialog starts at
        // its own file.
        const std::string folder = page->file().empty() && page->owner() && page->owner()->web()
                                       ? page->owner()->web()->folder()
                                       : Bstr(page->file()).toUtf8();
        // The dialog has asked about a file already there; what the add-ins refuse they have said themselves.
        const QString file = QFileDialog::getSaveFileName(owner, tr("Save As"), QString::fromStdString(folder));
        if (!file.isEmpty() && FAILED(page->SaveAs(Bstr(file.toStdString()), VARIANT_TRUE)) &&
            app_->lastSaveError() != 0)
            MessageBox(owner,
                       "The page was not saved as \"" + file.toStdString() +
                           "\": " + zv::paths::systemErrorWords(app_->lastSaveError()) + ".",
                       "Web Host", MB_OK | MB_ICONERROR);
        return true;
    }
    case hostCmdSaveAll: {
        if (!webWindow) return true;
        // Every page is saved that can be; those that cannot are named once, with the reason.
        std::string failures;
        // The list is copied because saving fires the host's events, which may change the page
        // list. New pages are skipped, and so is a page whose disk change the user keeps.
        for (const auto& p : std::vector<ComPtr<CHostPageWindow>>(webWindow->pages()))
            if (!p->file().empty() && !keepDiskChange(p.get()) && !app_->savePage(p.get(), false) &&
                app_->lastSaveError() != 0)
                failures += notSaved(p.get()) + "\n";
        if (!failures.empty()) MessageBox(owner, failures, "Web Host", MB_OK | MB_ICONERROR);
        return true;
    }
    case hostCmdExit: exit(); return true;
    default: return false;
    }
}

void HostWindows::exit()
{
    // Each web closes as its window's user closes it, while the add-ins' panes still show
    // as the user left them; one that refuses keeps the program running.
    for (const auto& web : std::vector<ComPtr<CHostWeb>>(app_->webs()))
        if (!app_->closeWeb(web.get())) return;
    // Only when every web has closed does the program leave.
    QCoreApplication::exit(0);
}

void HostWindows::redrawWhenChanged()
{
    // Menus are not redrawn under a user who is browsing them, nor while a command or a
    // modal window runs a loop of its own: the menu whose action runs it would go.
    if (app_->commandBars()->generation() == drawn_ || running_ > 0 || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1)
        return;
    drawn_ = app_->commandBars()->generation();
    for (const auto& w : windows_)
        if (w) w->drawCommandBars();
    // Windows that were deleted are dropped only after the redraw.
    std::erase_if(windows_, [](const QPointer<HostMainWindow>& w) { return !w; });
}

}  // namespace zv::fphost
