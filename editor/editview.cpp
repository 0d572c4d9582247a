#include "editview.h"

#include <cstring>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

#include "blocks.h"
#include "finddialog.h"
#include "findreplacestate.h"
#include "gotolinedialog.h"
#include "platform/ui/messagebox.h"

namespace zv::editor {

namespace {

constexpr int kBlockMarker = 1;
constexpr int kMarkIndicator = 8;
const QColor kLineNumberColor(50, 50, 80);

}  // namespace

EditView::EditView(EditHost* host, QWidget* parent) : QsciScintilla(parent), host_(host)
{
    setUtf8(true);
    // Character indexes are UTF-16 units: the document keeps them per line.
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, long(SC_LINECHARACTERINDEX_UTF16));
    setFolding(NoFoldStyle);
    lexer_ = new ConfigLexer(this);
    setLexer(lexer_);
    markerDefine(QsciScintilla::Background, kBlockMarker);
    setMarkerBackgroundColor(blockBackground_, kBlockMarker);
    setMarginType(0, NumberMargin);
    gutterFont_ = QFont(QStringLiteral("Tahoma"));
    gutterFont_.setPixelSize(9);
    setMarginsFont(gutterFont_);
    setMarginsForegroundColor(kLineNumberColor);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setLineNumbers(true);

    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { trackCaret(); });
    connect(this, &QsciScintilla::selectionChanged, this, [this] { trackCaret(); });
    connect(this, &QsciScintilla::textChanged, this, [this] {
        ++revision_;
        if (lineNumbers_) setMarginWidth(0, gutterPixels());
        if (host_) host_->textChanged();
    });
    // Blocks depend on the text and on the lines shown, not on the caret.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (SC_UPDATE_CONTENT | SC_UPDATE_V_SCROLL)) rebuildBlocks();
    });
}

bool EditView::isEmptyText() const { return length() == 0; }

QByteArray EditView::documentBytes() const
{
    auto* self = const_cast<EditView*>(this);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    const auto* bytes = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return bytes ? QByteArray(bytes, length) : QByteArray();
}

QString EditView::lineText(int line) const
{
    QString t = text(line);
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r'))) t.chop(1);
    return t;
}

long EditView::positionOf(int line, int column) const
{
    auto* self = const_cast<EditView*>(this);
    line = std::clamp(line, 0, std::max(lines() - 1, 0));
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    if (column <= 0) return start;
    const long end = self->SendScintilla(SCI_GETLINEENDPOSITION, line);
    // The column is kept within the line.
    if (column >= self->SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), end)) return end;
    return self->SendScintilla(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(start), long(column));
}

std::pair<int, int> EditView::lineColumnOf(long position) const
{
    auto* self = const_cast<EditView*>(this);
    const int line = int(self->SendScintilla(SCI_LINEFROMPOSITION, position));
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    return {line, int(self->SendScintilla(SCI_COUNTCODEUNITS, start, position))};
}

int EditView::indexOfPosition(long position) const
{
    // The document keeps the UTF-16 index of every line start: no count from the top.
    auto* self = const_cast<EditView*>(this);
    const long line = self->SendScintilla(SCI_LINEFROMPOSITION, position);
    const long lineIndex = self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, line, long(SC_LINECHARACTERINDEX_UTF16));
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    return int(lineIndex + self->SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), position));
}

std::optional<std::pair<int, int>> EditView::lineColumnOfIndex(long index) const
{
    auto* self = const_cast<EditView*>(this);
    if (index < 0 || index > textIndexLength()) return std::nullopt;
    const long line = self->SendScintilla(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(index),
                                          long(SC_LINECHARACTERINDEX_UTF16));
    const long lineIndex = self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, line, long(SC_LINECHARACTERINDEX_UTF16));
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = self->SendScintilla(SCI_GETLINEENDPOSITION, line);
    const long lineUnits = self->SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), end);
    // An index inside the line end belongs to the end of its line.
    const long column = std::min(index - lineIndex, lineUnits);
    if (column > 0) {
        // An index between the two halves of a surrogate pair names no character.
        const long at = self->SendScintilla(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(start), column);
        if (self->SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), at) != column)
            return std::nullopt;
    }
    return std::pair{int(line), int(column)};
}

std::optional<long> EditView::positionOfIndex(long index) const
{
    auto lc = lineColumnOfIndex(index);
    if (!lc) return std::nullopt;
    return positionOf(lc->first, lc->second);
}

long EditView::textIndexLength() const
{
    return indexOfPosition(const_cast<EditView*>(this)->SendScintilla(SCI_GETLENGTH));
}

std::pair<int, int> EditView::caretLineColumn() const
{
    return lineColumnOf(const_cast<EditView*>(this)->SendScintilla(SCI_GETCURRENTPOS));
}

int EditView::caretIndex() const
{
    return indexOfPosition(const_cast<EditView*>(this)->SendScintilla(SCI_GETCURRENTPOS));
}

void EditView::placeCaret(int line, int column) { SendScintilla(SCI_GOTOPOS, positionOf(line, column)); }

int EditView::firstVisible() const { return int(const_cast<EditView*>(this)->SendScintilla(SCI_GETFIRSTVISIBLELINE)); }

int EditView::lastVisible() const
{
    const int onScreen = int(const_cast<EditView*>(this)->SendScintilla(SCI_LINESONSCREEN));
    return firstVisible() + std::max(onScreen, 1) - 1;
}

void EditView::setTopLine(int line) { setFirstVisibleLine(line); }

void EditView::useConfig(std::shared_ptr<LanguageConfig> config)
{
    if (!config) return;
    lexer_->setConfig(std::move(config));
    refreshConfig();
}

void EditView::refreshConfig()
{
    const LanguageConfig& c = *lexer_->config();
    // A tab width of 0 (a value that did not parse) keeps the previous one.
    if (c.tabSize > 0) setTabWidth(c.tabSize);
    setAutoIndent(c.autoIndent);
    setWhitespaceVisibility(c.showWhitespace ? WsVisible : WsInvisible);
    setIndentationsUseTabs(!c.replaceTabs);
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, c.virtualWhitespace ? 3UL : 0UL);
    const ColorGroup& sel = c.groups[c.selectionGroup];
    setSelectionForegroundColor(sel.foreground);
    setSelectionBackgroundColor(sel.background);
    // The lexer keeps what it answered once: hand it every style again.
    lexer_->setDefaultFont(lexer_->defaultFont(0));
    lexer_->setDefaultColor(lexer_->defaultColor(c.textGroup));
    lexer_->setDefaultPaper(lexer_->defaultPaper(c.textGroup));
    for (int g = 0; g < int(c.groups.size()); ++g) {
        const int s = styleOfGroup(g);
        lexer_->setColor(lexer_->defaultColor(s), s);
        lexer_->setPaper(lexer_->defaultPaper(s), s);
        lexer_->setFont(lexer_->defaultFont(s), s);
    }
    setLexer(lexer_);
    setMarginWidth(0, gutterPixels());
    recolor();
}

void EditView::setBlocksEnabled(bool on)
{
    blocksEnabled_ = on;
    invalidateBlocks();
}

void EditView::setBlockColors(const QColor& foreground, const QColor& background)
{
    blockForeground_ = foreground;
    blockBackground_ = background;
    setMarkerBackgroundColor(blockBackground_, kBlockMarker);
}

bool EditView::ViewLines::lineHas(int n, char c) const
{
    auto* v = const_cast<EditView*>(v_);
    const long start = v->SendScintilla(SCI_POSITIONFROMLINE, n);
    const long end = v->SendScintilla(SCI_GETLINEENDPOSITION, n);
    if (end <= start) return false;
    const auto* bytes = reinterpret_cast<const char*>(
        v->SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return bytes && std::memchr(bytes, c, size_t(end - start));
}

void EditView::invalidateBlocks()
{
    blocksRevision_ = ~quint64(0);
    rebuildBlocks();
}

void EditView::rebuildBlocks()
{
    const int first = firstVisible(), last = lastVisible();
    // The same text and the same lines give the same blocks.
    if (blocksRevision_ == revision_ && blocksFirst_ == first && blocksLast_ == last) return;
    blocksRevision_ = revision_;
    blocksFirst_ = first;
    blocksLast_ = last;
    std::map<int, int> found;
    if (blocksEnabled_) found = BlockScanner(lines_, token_).scan(first, last);
    if (found == blocks_) return;
    blocks_ = std::move(found);
    markerDeleteAll(kBlockMarker);
    for (const auto& [begin, end] : blocks_)
        for (int l = begin; l <= end; ++l) markerAdd(l, kBlockMarker);
}

bool EditView::navigateBlock(const QString& name, const QString& id)
{
    const int target = navigateTarget(lines_, token_, name, id);
    if (target < 0) return false;
    placeCaret(target, 0);
    setTopLine(topLineFor(target));
    setFocus();
    return true;
}

void EditView::setLineNumbers(bool on)
{
    lineNumbers_ = on;
    setMarginLineNumbers(0, on);
    setMarginWidth(0, gutterPixels());
}

int EditView::gutterPixels() const
{
    const int width = gutterWidth(lineNumbers_, lines());
    if (!lineNumbers_) return width;
    // Wide enough for the numbers in the font there is (a missing face falls back to a wider one),
    // with the few pixels the margin keeps on its right.
    const QString digits(QString::number(std::max(lines(), 1)).size(), QLatin1Char('9'));
    return std::max(width, QFontMetrics(gutterFont_).horizontalAdvance(digits) + kGutterPadding);
}

EditState EditView::editState() const
{
    EditState s;
    s.empty = isEmptyText();
    s.selection = hasSelectedText();
    s.readOnly = isReadOnly();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    s.clipboardText = data && data->hasText();
    s.canUndo = isUndoAvailable();
    s.canRedo = isRedoAvailable();
    s.overtype = overwriteMode();
    return s;
}

void EditView::copySelection()
{
    // Without a selection the clipboard keeps what the user put there.
    if (hasSelectedText()) copy();
}

void EditView::deleteSelection()
{
    if (hasSelectedText() && !isReadOnly()) removeSelectedText();
}

void EditView::openFindDialog(bool replace)
{
    FindReplaceState& st = FindReplaceState::forThisThread();
    if (st.dialog) {
        st.dialog->show();
        st.dialog->raise();
        st.dialog->activateWindow();
        return;
    }
    const QString initial = hasSelectedText() ? selectedText() : st.findHistory.value(0);
    FindDialog dialog(this, replace, initial, this);
    st.dialog = &dialog;
    dialog.exec();
    st.dialog = nullptr;
    setFocus();
}

void EditView::openGoToLine()
{
    GoToLineDialog dialog(
        caretLineColumn().first + 1,
        [this] {
            QString text = host_ ? host_->translate(QStringLiteral("ED_INVALIDLINENUMBER")) : QString();
            MessageBox(this, text.toStdString(), "Go To Line", MB_OK | MB_ICONERROR);
        },
        this);
    if (dialog.exec() == QDialog::Accepted) goToLine(dialog.line());
}

void EditView::goToLine(int number)
{
    const int target = number - 1;
    if (target < 0 || target >= lines()) return;
    if (target < firstVisible() || target > lastVisible()) setTopLine(target);
    placeCaret(target, 0);
    setFocus();
}

void EditView::findNextCommand()
{
    FindReplaceState& st = FindReplaceState::forThisThread();
    if (st.dialog) {
        st.dialog->show();
        st.dialog->activateWindow();
        return;
    }
    QString what = st.findText.isEmpty() ? selectedText() : st.findText;
    if (what.isEmpty()) return;
    st.findText = what;
    st.down = true;
    lastSearch_.clear();
    found_ = false;
    findNext();
}

void EditView::warn(const QString& text) { MessageBox(this, text.toStdString(), "Find", MB_OK | MB_ICONWARNING); }

bool EditView::findNext()
{
    FindReplaceState& st = FindReplaceState::forThisThread();
    const QString what = st.findText;
    if (what.isEmpty()) return false;
    long from = SendScintilla(SCI_GETCURRENTPOS);
    const bool selection = hasSelectedText();
    const long selStart = SendScintilla(SCI_GETSELECTIONSTART), selEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (selection) from = st.down ? selEnd : selStart;
    auto [line, column] = lineColumnOf(from);
    column = std::min<int>(column, int(lineText(line).size()));
    if (what != lastSearch_) {
        lastSearch_.clear();
        found_ = false;
    }
    const FindOptions o{st.down, st.matchCase, st.wholeWord, st.regex};
    const int last = std::max(lines() - 1, 0);
    // After an empty match at the caret a search down moves on by one character
    // (to the next line from a line's end); a search up looks before it anyway.
    const bool afterEmpty = found_ && !selection && from == emptyFoundAt_;
    emptyFoundAt_ = -1;
    if (afterEmpty && st.down) {
        const QString s = lineText(line);
        if (column < s.size()) {
            column += s[column].isHighSurrogate() && column + 1 < s.size() && s[column + 1].isLowSurrogate() ? 2 : 1;
        } else if (line < last) {
            ++line;
            column = 0;
        } else {
            column = int(lineText(line).size()) + 1;
        }
    }
    Match m =
        st.down ? findText(lines_, what, line, column, last, -1, o) : findText(lines_, what, line, column, 0, 0, o);
    if (m.gaveUp != GiveUp::None) {
        warnStopped(what, m.gaveUp);
        return false;
    }
    if (m) {
        const long start = positionOf(m.line, m.column), end = positionOf(m.line, m.column + m.length);
        const bool repetition = found_ && selection && start == selStart && end == selEnd;
        if (!repetition) {
            SendScintilla(SCI_GOTOPOS, start);
            SendScintilla(SCI_GOTOPOS, end);
            SendScintilla(SCI_SETSEL, start, end);
            lastSearch_ = what;
            found_ = true;
            if (start == end) emptyFoundAt_ = start;
            return true;
        }
        warn(QStringLiteral("Finished searching for '%1'.").arg(shown(what)));
        return false;
    }
    warn((st.fromReplace ? QStringLiteral("Finished searching for '%1'.")
                         : QStringLiteral("Cannot find the string '%1'."))
             .arg(shown(what)));
    lastSearch_.clear();
    found_ = false;
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
    return false;
}

void EditView::warnStopped(const QString& what, GiveUp why)
{
    const FindReplaceState& st = FindReplaceState::forThisThread();
    QString reason = QStringLiteral("the pattern takes too long on this text");
    if (why == GiveUp::Memory)
        reason = QStringLiteral("the pattern needs more memory than it may have on this text");
    else if (why == GiveUp::TooLarge)
        reason = QStringLiteral("the pattern is too large to search within a time limit");
    else if (why == GiveUp::Error)
        reason = QStringLiteral("the matcher stopped with an error on this text");
    else if (why == GiveUp::Invalid)
        reason = QStringLiteral("the pattern is not valid: %1").arg(regexError(what, st.matchCase));
    warn(QStringLiteral("The search for '%1' was stopped: %2.").arg(shown(what), reason));
}

QString EditView::shown(const QString& what)
{
    // A message box as wide as its longest line: a pattern of thousands of letters would push the
    // reason and the box's button off the screen.
    constexpr qsizetype kShownLetters = 80;
    if (what.size() <= kShownLetters) return what;
    qsizetype cut = kShownLetters;
    if (what[cut - 1].isHighSurrogate()) --cut;
    return what.left(cut) + QChar(0x2026);
}

QString EditView::replacementFor(const Match& m) const
{
    const FindReplaceState& st = FindReplaceState::forThisThread();
    return st.regex ? expandReplacement(st.replaceText, lineText(m.line), m) : st.replaceText;
}

void EditView::replaceCurrent()
{
    const FindReplaceState& st = FindReplaceState::forThisThread();
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (!isReadOnly() && (hasSelectedText() || (found_ && caret == emptyFoundAt_))) {
        // The selection is replaced when it is a match at its place in the line, so that
        // lookarounds see what stands around it.
        const auto [line, column] = lineColumnOf(SendScintilla(SCI_GETSELECTIONSTART));
        const auto [endLine, endColumn] = lineColumnOf(SendScintilla(SCI_GETSELECTIONEND));
        const FindOptions o{true, st.matchCase, false, st.regex, st.regex && replacementNamesGroups(st.replaceText)};
        Match m = endLine == line ? findText(lines_, st.findText, line, column, line, -1, o) : Match{};
        if (m.gaveUp != GiveUp::None) {
            warnStopped(st.findText, m.gaveUp);
            return;
        }
        if (m && m.line == line && m.column == column && m.column + m.length == endColumn) {
            replaceSelectedText(replacementFor(m));
            // What was written is not searched again: the next search starts after it.
            if (m.length == 0) emptyFoundAt_ = SendScintilla(SCI_GETCURRENTPOS);
        }
    }
    findNext();
}

int EditView::replaceAll()
{
    const FindReplaceState& st = FindReplaceState::forThisThread();
    if (st.findText.isEmpty() || isReadOnly()) return 0;
    // Every match is found in the text as it stands, and only then replaced (from
    // the last, so that the places of the others stay): a match never sees what an
    // earlier replacement wrote.
    std::vector<Match> matches;
    const bool groups = st.regex && replacementNamesGroups(st.replaceText);
    const GiveUp why =
        findAll(lines_, st.findText, FindOptions{true, st.matchCase, st.wholeWord, st.regex, groups}, &matches);
    if (why != GiveUp::None) {
        warnStopped(st.findText, why);
        return 0;
    }
    if (matches.empty()) {
        warn(QStringLiteral("Cannot find the string '%1'.").arg(shown(st.findText)));
        return 0;
    }
    // One edit of the lines that hold matches, written in one pass: linear in the
    // text, one undo step and one change notification.
    const int firstLine = matches.front().line, lastLine = matches.back().line;
    QString out;
    qsizetype caretAt = -1;
    size_t i = 0;
    for (int l = firstLine; l <= lastLine; ++l) {
        const QString s = lineText(l);
        int at = 0;
        for (; i < matches.size() && matches[i].line == l; ++i) {
            const Match& m = matches[i];
            out += QStringView(s).mid(at, m.column - at);
            out += st.regex ? expandReplacement(st.replaceText, s, m) : st.replaceText;
            if (caretAt < 0) caretAt = out.size();
            at = m.column + m.length;
        }
        out += QStringView(s).mid(at);
        if (l < lastLine) out += lineEndOf(l);
    }
    const long start = SendScintilla(SCI_POSITIONFROMLINE, firstLine);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, lastLine);
    const QByteArray bytes = textAsBytes(out);
    beginUndoAction();
    SendScintilla(SCI_SETTARGETRANGE, start, end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    endUndoAction();
    // The caret ends after the first replacement, as a replacement of the selection leaves it.
    SendScintilla(SCI_GOTOPOS, start + long(textAsBytes(out.left(caretAt)).size()));
    return int(matches.size());
}

QString EditView::lineEndOf(int line) const
{
    auto* self = const_cast<EditView*>(this);
    const long end = self->SendScintilla(SCI_GETLINEENDPOSITION, line);
    const long next = self->SendScintilla(SCI_POSITIONFROMLINE, line + 1);
    if (next <= end) return QString();
    const auto* bytes = reinterpret_cast<const char*>(
        self->SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(end), next - end));
    return bytes ? QString::fromLatin1(bytes, next - end) : QString();
}

int EditView::markAll()
{
    const FindReplaceState& st = FindReplaceState::forThisThread();
    SendScintilla(SCI_SETINDICATORCURRENT, kMarkIndicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, long(length()));
    if (st.findText.isEmpty()) return 0;
    setIndicatorDrawUnder(true, kMarkIndicator);
    SendScintilla(SCI_INDICSETSTYLE, kMarkIndicator, long(INDIC_ROUNDBOX));
    std::vector<Match> matches;
    const GiveUp why = findAll(lines_, st.findText, FindOptions{true, st.matchCase, st.wholeWord, st.regex}, &matches);
    // An empty match has nothing to mark.
    std::erase_if(matches, [](const Match& m) { return m.length == 0; });
    // Places are counted on from the one before on the same line: linear in a long line too.
    int atLine = -1, atColumn = 0;
    long atPosition = 0;
    auto positionAt = [&](int line, int column) {
        if (line != atLine) {
            atLine = line;
            atColumn = 0;
            atPosition = SendScintilla(SCI_POSITIONFROMLINE, line);
        }
        atPosition = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(atPosition),
                                   long(column - atColumn));
        atColumn = column;
        return atPosition;
    };
    for (const Match& m : matches) {
        const long start = positionAt(m.line, m.column), end = positionAt(m.line, m.column + m.length);
        SendScintilla(SCI_SETINDICATORCURRENT, kMarkIndicator);
        SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
    }
    if (why != GiveUp::None)
        warnStopped(st.findText, why);
    else if (matches.empty())
        warn(QStringLiteral("Cannot find the string '%1'.").arg(shown(st.findText)));
    return int(matches.size());
}

int EditView::markedCount() const
{
    auto* self = const_cast<EditView*>(this);
    int count = 0;
    for (long pos = 0; pos < length();) {
        const long end = self->SendScintilla(SCI_INDICATOREND, kMarkIndicator, pos);
        if (self->SendScintilla(SCI_INDICATORVALUEAT, kMarkIndicator, pos)) ++count;
        if (end <= pos) break;
        pos = end;
    }
    return count;
}

bool EditView::preTranslate(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e.key();
    if (key == Qt::Key_Backspace && mods == Qt::ShiftModifier) {
        if (!isReadOnly()) SendScintilla(SCI_DELETEBACK);
        return true;
    }
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_F: openFindDialog(false); return true;
        case Qt::Key_G: openGoToLine(); return true;
        case Qt::Key_H: openFindDialog(true); return true;
        default: break;
        }
    }
    if (mods == Qt::NoModifier && hasSelectedText()) {
        const long start = SendScintilla(SCI_GETSELECTIONSTART), end = SendScintilla(SCI_GETSELECTIONEND);
        if (key == Qt::Key_Left || key == Qt::Key_Up) {
            SendScintilla(SCI_GOTOPOS, start);
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Down) {
            SendScintilla(SCI_GOTOPOS, end);
            return true;
        }
    }
    return false;
}

void EditView::keyPressEvent(QKeyEvent* e)
{
    if (preTranslate(*e)) {
        e->accept();
        return;
    }
    // F9 belongs to the host.
    if (e->key() == Qt::Key_F9) {
        e->ignore();
        return;
    }
    QsciScintilla::keyPressEvent(e);
}

void EditView::contextMenuEvent(QContextMenuEvent* e)
{
    QPoint global = e->globalPos();
    if (e->reason() == QContextMenuEvent::Keyboard) {
        const long pos = SendScintilla(SCI_GETCURRENTPOS);
        QPoint p(int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, pos)),
                 int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, pos)));
        global = viewport()->mapToGlobal(p);
    } else {
        const QPoint p = viewport()->mapFromGlobal(global);
        const long pos = SendScintilla(SCI_POSITIONFROMPOINT, long(p.x()), long(p.y()));
        SendScintilla(SCI_GOTOPOS, pos);
    }
    e->accept();
    if (host_) host_->contextMenuRequested(this, global);
}

void EditView::resizeEvent(QResizeEvent* e)
{
    QsciScintilla::resizeEvent(e);
    // More or fewer lines show: the blocks around them are found again.
    rebuildBlocks();
}

void EditView::trackCaret()
{
    const int index = caretIndex();
    if (index == lastIndex_) return;
    auto [line, column] = caretLineColumn();
    if (host_) host_->caretMoved(index, line, column);
    lastIndex_ = index;
}

}  // namespace zv::editor
