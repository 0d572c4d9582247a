#include "blocks.h"

#include <array>

#include "platform/text/blockcrc.h"

namespace zv::editor {

uint32_t crc32(const QByteArray& bytes) { return zv::text::crc32(std::string_view(bytes.constData(), bytes.size())); }

uint32_t blockCrc(const QString& body)
{
    const QByteArray bytes = body.toUtf8();
    return zv::text::blockCrc(std::string_view(bytes.constData(), bytes.size()));
}

namespace {

FindOptions ignoreCase() { return FindOptions{}; }

// Whether line n may hold what (ignoring case): a view answers for its first
// character without copying the line.
bool mayHold(const TextLines& text, int n, const QString& what)
{
    const QChar first = what.at(0);
    if (first.unicode() >= 0x80) return true;
    const char c = char(first.unicode());
    const char lower = char(QChar(first).toLower().unicode()), upper = char(QChar(first).toUpper().unicode());
    return text.lineHas(n, c) || (lower != c && text.lineHas(n, lower)) || (upper != c && text.lineHas(n, upper));
}

}  // namespace

int BlockScanner::boundUp(int visible) const
{
    // Lines above the visible one, nearest first, whose last "@" is followed by "-" within five characters.
    const int stop = std::max(visible - kBlockScanReach, 0);
    for (int f = visible - 1; f >= stop; --f) {
        if (!text_.lineHas(f, '@')) continue;
        if (f >= text_.lineCount() - 1) return visible;
        const QString line = text_.line(f);
        if (line.mid(line.lastIndexOf(QLatin1Char('@')), 5).contains(QLatin1Char('-'))) return f;
    }
    return visible;
}

int BlockScanner::boundDown(int visible) const
{
    // The visible line and those below it, whose first "@" is followed by "-" within five characters.
    const int last = text_.lineCount() - 1;
    const int stop = std::min(visible + kBlockScanReach, last);
    for (int f = visible; f <= stop; ++f) {
        if (!text_.lineHas(f, '@')) continue;
        if (f >= last || f == visible) return visible;
        const QString line = text_.line(f);
        if (line.mid(line.indexOf(QLatin1Char('@')), 5).contains(QLatin1Char('-'))) return f;
    }
    return visible;
}

int BlockScanner::check(int l, std::map<int, int>* blocks) const
{
    if (token_.isEmpty()) return 1;
    const QString line = text_.line(l);
    Match tok = findText(text_, token_, l, 0, l, -1, ignoreCase());
    Match at = findText(text_, QStringLiteral("@"), l, 0, l, -1, ignoreCase());
    if (!tok || !at || tok.column >= at.column) return 1;
    const QString prefix = line.left(tok.column);
    const int nameStart = tok.column + int(token_.size());
    if (at.column - 1 < nameStart) return 1;
    const QString name = line.mid(nameStart, at.column - 1 - nameStart).trimmed();
    if (name.isEmpty()) return 1;
    QString body;
    int end = l;
    // Indentation before the token is no code: such a begin line is of the two-line form.
    if (!prefix.trimmed().isEmpty()) {
        body = prefix;
    } else {
        // The end line is looked for as far as the scan reaches, not to the end of
        // the text: a comment that only looks like a begin line (an address with
        // "@" in it) would otherwise read the rest of the text at every paint.
        const int last = std::min(text_.lineCount() - 1, l + kBlockScanReach);
        const QString endText = token_ + QStringLiteral("End ") + name;
        Match e;
        for (int n = l + 1; n <= last && !e; ++n)
            if (mayHold(text_, n, endText)) e = findText(text_, endText, n, 0, n, -1, ignoreCase());
        if (!e) return 1;
        if (e.line > l + 1) {
            QStringList lines;
            for (int n = l + 1; n < e.line; ++n) lines << text_.line(n);
            body = lines.join(QLatin1Char('\n'));
            end = e.line;
        }
    }
    // The CRC of the body in UTF-8, or in the Windows-1252 code page of older files.
    const QByteArray utf8 = body.toUtf8();
    bool marked = false;
    for (uint32_t crc : zv::text::blockCrcs(std::string_view(utf8.constData(), utf8.size()))) {
        if (crc == 0 || marked) continue;
        const QString crcText = QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
        marked = bool(findText(text_, crcText, l, at.column, l, -1, ignoreCase()));
    }
    if (!marked) return 1;
    if (blocks) (*blocks)[l] = end;
    return end - l + 1;
}

std::map<int, int> BlockScanner::scan(int firstVisible, int lastVisible) const
{
    std::map<int, int> blocks;
    if (token_.isEmpty()) return blocks;
    int first = boundUp(firstVisible);
    int last = boundDown(lastVisible);
    for (int line = first; line <= last && line < text_.lineCount();) line += check(line, &blocks);
    return blocks;
}

int navigateTarget(const TextLines& text, const QString& token, const QString& name, const QString& id)
{
    const QString at = QStringLiteral("@") + id;
    const QString head = token + name;
    const FindOptions words{true, false, true, false};
    const int last = text.lineCount() - 1;
    if (name.isEmpty()) {
        Match m = findText(text, at, 0, 0, last, -1, words);
        return m ? m.line : -1;
    }
    Match h = findText(text, head, 0, 0, last, -1, words);
    while (h) {
        Match a = findText(text, at, h.line, h.column, h.line, -1, words);
        if (a) {
            const int from = h.column + int(head.size());
            QString between = text.line(h.line).mid(from, std::max(a.column - from, 0));
            between.remove(QLatin1Char(' '));
            if (between.isEmpty()) return h.line;
        }
        // The next head may stand anywhere on the following lines.
        if (h.line >= last) return -1;
        h = findText(text, head, h.line + 1, 0, last, -1, words);
    }
    return -1;
}

}  // namespace zv::editor
