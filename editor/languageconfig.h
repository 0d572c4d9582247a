#pragma once
// A language configuration: what colours the source editor's text, read from
// the components' Editor\<language>.ini and the user's own overrides.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QSet>
#include <QString>

namespace zv::editor {

struct ColorGroup {
    QString name;
    QColor foreground = Qt::black;
    QColor background = Qt::white;
    bool foregroundAutomatic = true;
    bool backgroundAutomatic = true;
    QString displayName;
    bool configurable = true;
};

struct Span {
    int group = 0;
    QString begin, end, escape;
    bool multiLine = false;
};

// Colour groups become style numbers 0 to 255 without QScintilla's own 32 to 39.
inline constexpr int kMaxColorGroups = 248;

struct LanguageConfig {
    QString name = QStringLiteral("Default");
    QSet<QChar> keywordStart, keywordMiddle, keywordEnd, delimiters, operators;
    // Spans in the order read (a span numbered n is spans[n - 1]); one that a later span
    // discarded stays here but is no longer reached from the begin texts.
    std::vector<Span> spans;
    // The begin texts, one character a node from the root (node 0): a node is a key, and
    // holds a span when its text is that span's begin text. A string per prefix would cost
    // the square of a long begin text.
    struct SpanNode {
        QChar ch;
        int firstChild = -1, next = -1;
        int span = -1;
    };
    std::vector<SpanNode> spanNodes;
    std::vector<ColorGroup> groups;
    std::map<QString, int> groupIndex;
    int textGroup = 0, selectionGroup = 1, numberGroup = 2, operatorGroup = 3;
    std::map<QString, int> keywords;
    std::map<QString, QString> keywordsLower;  // lower case -> as written
    QString fontFace = QStringLiteral("Courier");
    int fontSize = 10;
    bool italic = false, bold = false;
    int tabSize = 4;
    bool autoIndent = false, showWhitespace = false, virtualWhitespace = false, replaceTabs = false, matchCase = false;

    LanguageConfig();
    // Back to the state before any file was read (the name stays).
    void reset();
    int group(const QString& name) const;  // -1 when none has that name
    // Replaces one of that name, else appends while there is a style left for it.
    void setGroup(const ColorGroup& g);
    void addSpan(const Span& span);
    // The keyword's group at the start of word, or -1.
    int keywordGroup(const QString& word) const;
    // The span whose begin text stands at text[pos], or null.
    const Span* spanAt(const QString& text, int pos) const;
    // 1 and up for a span of spans, 0 for none.
    int spanNumber(const Span* span) const { return span ? int(span - spans.data()) + 1 : 0; }
    const Span* spanOfNumber(int n) const { return n >= 1 && n <= int(spans.size()) ? &spans[n - 1] : nullptr; }
};

// Reads a language file into config (reset first); a missing file leaves the defaults.
void readLanguageFile(LanguageConfig& config, const std::string& path);
// Reads the user's overrides of the sections "<prefix>Editor", "<prefix>Color Groups\<group>", "<prefix>Font".
void readUserLayer(LanguageConfig& config, const std::string& profile, const QString& prefix);

}  // namespace zv::editor
