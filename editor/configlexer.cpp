#include "configlexer.h"

#include <Qsci/qsciscintilla.h>

namespace zv::editor {

namespace {

// Where a span that is open at from ends (just after its end text); -1 when
// not on this line. An empty end text ends the span with the line.
int spanEnd(const QString& line, int from, const Span& span)
{
    if (span.end.isEmpty()) return int(line.size());
    for (int k = from; k < line.size();) {
        if (!span.escape.isEmpty() && QStringView(line).mid(k).startsWith(span.escape)) {
            k += int(span.escape.size()) + 1;
            continue;
        }
        if (QStringView(line).mid(k).startsWith(span.end)) return k + int(span.end.size());
        ++k;
    }
    return -1;
}

void add(std::vector<StyleRun>* runs, int start, int length, int group)
{
    if (length <= 0) return;
    if (!runs->empty() && runs->back().group == group && runs->back().start + runs->back().length == start)
        runs->back().length += length;
    else
        runs->push_back({start, length, group});
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

int tokenizeLine(const LanguageConfig& c, const QString& line, int state, std::vector<StyleRun>* runs)
{
    const int len = int(line.size());
    int i = 0;
    if (const Span* open = state > 0 ? c.spanOfNumber(state) : nullptr) {
        int end = spanEnd(line, 0, *open);
        if (end < 0) {
            add(runs, 0, len, open->group);
            return open->multiLine ? state : 0;
        }
        add(runs, 0, end, open->group);
        i = end;
    }
    bool afterWord = false;  // the previous character belongs to a word
    while (i < len) {
        if (const Span* span = c.spanAt(line, i)) {
            int end = spanEnd(line, i + int(span->begin.size()), *span);
            if (end < 0) {
                add(runs, i, len - i, span->group);
                return span->multiLine ? c.spanNumber(span) : 0;
            }
            add(runs, i, end - i, span->group);
            i = end;
            afterWord = false;
            continue;
        }
        const QChar ch = line[i];
        if (!afterWord && (c.keywordStart.contains(ch) || isDigit(ch))) {
            int j = i + 1;
            while (j < len && (c.keywordMiddle.contains(line[j]) || (isDigit(ch) && isDigit(line[j])))) ++j;
            if (j < len && c.keywordEnd.contains(line[j])) ++j;
            const QString word = line.mid(i, j - i);
            int g = c.keywordGroup(word);
            if (g < 0) g = isDigit(ch) ? c.numberGroup : c.textGroup;
            add(runs, i, j - i, g);
            i = j;
            afterWord = true;
            continue;
        }
        add(runs, i, 1, c.operators.contains(ch) ? c.operatorGroup : c.textGroup);
        afterWord = c.keywordMiddle.contains(ch) && !c.operators.contains(ch) && !c.delimiters.contains(ch);
        ++i;
    }
    return 0;
}

ConfigLexer::ConfigLexer(QObject* parent) : QsciLexerCustom(parent), config_(std::make_shared<LanguageConfig>()) {}

const char* ConfigLexer::language() const
{
    const_cast<ConfigLexer*>(this)->name_ = config_->name.toUtf8();
    return name_.constData();
}

const ColorGroup* ConfigLexer::groupOfStyle(int style) const
{
    int g = style < 32 ? style : (style >= 40 ? style - 8 : -1);
    if (g < 0 || g >= int(config_->groups.size())) return nullptr;
    return &config_->groups[g];
}

QString ConfigLexer::description(int style) const
{
    const ColorGroup* g = groupOfStyle(style);
    return g ? (g->displayName.isEmpty() ? g->name : g->displayName) : QString();
}

QColor ConfigLexer::defaultColor(int style) const
{
    const ColorGroup* g = groupOfStyle(style);
    const ColorGroup& text = config_->groups[config_->textGroup];
    if (!g || g->foregroundAutomatic) return text.foregroundAutomatic ? QColor(Qt::black) : text.foreground;
    return g->foreground;
}

QColor ConfigLexer::defaultPaper(int style) const
{
    const ColorGroup* g = groupOfStyle(style);
    const ColorGroup& text = config_->groups[config_->textGroup];
    // Groups without a background of their own lie on the text's background.
    if (!g || g->backgroundAutomatic) return text.backgroundAutomatic ? QColor(Qt::white) : text.background;
    return g->background;
}

QFont ConfigLexer::defaultFont(int) const
{
    QFont f(config_->fontFace);
    if (config_->fontSize > 0) f.setPointSize(config_->fontSize);
    f.setBold(config_->bold);
    f.setItalic(config_->italic);
    return f;
}

void ConfigLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed || !config_) return;
    const int first = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    const int last = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end));
    for (int line = first; line <= last && line < ed->lines(); ++line) {
        const long lineStart = ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
        const long lineEnd = ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
        const long next =
            line + 1 < ed->lines() ? ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1) : lineEnd;
        QString text = ed->text(line);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
        int state = line > 0 ? int(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, line - 1)) : 0;
        std::vector<StyleRun> runs;
        int out = tokenizeLine(*config_, text, state, &runs);
        startStyling(lineStart);
        for (const StyleRun& r : runs)
            setStyling(int(text.mid(r.start, r.length).toUtf8().size()), styleOfGroup(r.group));
        const int eol = int(next - lineEnd);
        if (eol > 0) setStyling(eol, styleOfGroup(config_->textGroup));
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, line, out);
    }
}

}  // namespace zv::editor
