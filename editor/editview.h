#pragma once
// The editor's view window and controller: a QScintilla editor that keeps
// character indexes in UTF-16 units, colours generated-code blocks, draws the
// line-number gutter, pre-handles the control's keys, runs find, replace and
// go-to-line, and tells its host of caret moves, changes and context menus.

#include <map>
#include <memory>
#include <optional>

#include <QPointer>

#include <Qsci/qsciscintilla.h>

#include "configlexer.h"
#include "editorrules.h"
#include "textlines.h"

namespace zv::editor {

// What the view asks of the control that owns it.
class EditHost {
public:
    virtual ~EditHost() = default;
    virtual void caretMoved(int index, int line, int column) = 0;
    virtual void contextMenuRequested(QWidget* window, const QPoint& globalPos) = 0;
    virtual void textChanged() = 0;
    // The translated text of a key; empty when no translation service is bound.
    virtual QString translate(const QString& key) = 0;
};

class EditView : public QsciScintilla {
    Q_OBJECT

public:
    explicit EditView(EditHost* host, QWidget* parent = nullptr);

    // Text and indexes.
    bool isEmptyText() const;
    // The document's UTF-8 bytes, NUL bytes included.
    QByteArray documentBytes() const;
    QString lineText(int line) const;  // without its line end
    const TextLines& lineSource() const { return lines_; }
    long positionOf(int line, int column) const;  // column in UTF-16 units
    std::pair<int, int> lineColumnOf(long position) const;
    int indexOfPosition(long position) const;
    // The line and column (UTF-16 units) of a character index; none outside the text
    // or between the two halves of a surrogate pair.
    std::optional<std::pair<int, int>> lineColumnOfIndex(long index) const;
    std::optional<long> positionOfIndex(long index) const;
    long textIndexLength() const;
    std::pair<int, int> caretLineColumn() const;
    int caretIndex() const;
    void placeCaret(int line, int column);
    int firstVisible() const;
    int lastVisible() const;
    void setTopLine(int line);

    // The language configuration that colours the text and whose settings apply.
    void useConfig(std::shared_ptr<LanguageConfig> config);
    const std::shared_ptr<LanguageConfig>& config() const { return lexer_->config(); }
    // Takes the configuration's settings again (it changed).
    void refreshConfig();

    // Generated-code blocks.
    void setCommentToken(const QString& token)
    {
        token_ = token;
        invalidateBlocks();
    }
    const QString& commentToken() const { return token_; }
    void setBlocksEnabled(bool on);
    bool blocksEnabled() const { return blocksEnabled_; }
    void setBlockColors(const QColor& foreground, const QColor& background);
    QColor blockBackground() const { return blockBackground_; }
    const std::map<int, int>& blocks() const { return blocks_; }
    void rebuildBlocks();
    // Builds the block map again even when neither the text nor the lines shown changed.
    void invalidateBlocks();
    bool navigateBlock(const QString& name, const QString& id);

    // Gutter.
    void setLineNumbers(bool on);
    bool lineNumbers() const { return lineNumbers_; }
    int gutterPixels() const;
    const QFont& gutterFont() const { return gutterFont_; }
    static constexpr int kGutterPadding = 4;

    // Commands and dialogs.
    EditState editState() const;
    void copySelection();
    void deleteSelection();
    void openFindDialog(bool replace);
    void openGoToLine();
    void findNextCommand();
    bool findNext();
    void replaceCurrent();
    int replaceAll();
    // Marks every match of the search text; answers how many.
    int markAll();
    int markedCount() const;
    // The keys handled before the kit's bindings; true when used.
    bool preTranslate(const QKeyEvent& e);
    void goToLine(int number);  // 1-based, as the dialog gives it

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class ViewLines : public TextLines {
    public:
        explicit ViewLines(const EditView* v) : v_(v) {}
        int lineCount() const override { return std::max(v_->lines(), 1); }
        QString line(int n) const override { return v_->lineText(n); }
        bool lineHas(int n, char c) const override;

    private:
        const EditView* v_;
    };

    void trackCaret();
    void warn(const QString& text);
    // Tells the user that the search for what gave up, and why.
    void warnStopped(const QString& what, GiveUp why);
    // What a message shows of the searched text: its start, where it is long.
    static QString shown(const QString& what);
    QString replacementFor(const Match& m) const;
    // The characters that end the line (CR LF, LF, CR or none).
    QString lineEndOf(int line) const;

    EditHost* host_;
    ViewLines lines_{this};
    ConfigLexer* lexer_;
    QString token_;
    bool blocksEnabled_ = false;
    std::map<int, int> blocks_;
    // What the block map was built from: the text's revision and the visible lines.
    quint64 revision_ = 0, blocksRevision_ = ~quint64(0);
    int blocksFirst_ = -1, blocksLast_ = -1;
    QColor blockBackground_{0xEB, 0xEB, 0xEB};
    QColor blockForeground_{0, 0, 0};
    bool lineNumbers_ = true;
    QFont gutterFont_;
    int lastIndex_ = -1;
    QString lastSearch_;
    bool found_ = false;
    // Where the last find found an empty match: the next one starts a character further.
    long emptyFoundAt_ = -1;
};

}  // namespace zv::editor
