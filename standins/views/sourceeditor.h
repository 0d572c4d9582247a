#pragma once
// The source editor of the HTML and code sheets and of the code files view: a
// QScintilla editor with the colouring of the file's language, finding and
// replacing, and positions counted the way the engine counts them (UTF-16).

#include <QString>

#include <Qsci/qsciscintilla.h>

namespace zv::views {

class SourceEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit SourceEditor(QWidget* parent = nullptr);

    // The colouring for a file extension ("html", "php", "js", ...).
    void setLanguage(const QString& extension);
    // Replaces the text as loaded from its owner: not modified, nothing to undo.
    void setSourceText(const QString& text);

    // The caret's offset in text() in UTF-16 units.
    int caretOffset() const;
    // 1-based line and column of the caret (tabs count to their stops).
    int caretLine() const;
    int caretColumn() const;

    // Selects the next match after the caret (wrapping); false when there is none.
    bool findText(const QString& text, bool forward = true);
    // Replaces the selection when it is a match of text, then finds the next one.
    bool replaceText(const QString& text, const QString& replacement);
    // Replaces every match in one undo step; answers how many.
    int replaceAll(const QString& text, const QString& replacement);
    // Moves the caret to a 1-based line (kept within the text).
    void gotoLine(int line);
};

}  // namespace zv::views
