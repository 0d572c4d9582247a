#include "editorrules.h"

#include <limits>

#include "common/zvviews.h"

namespace zv::editor {

std::optional<int> scrollFor(int line, int firstVisible, int lastVisible)
{
    if (line >= firstVisible && line <= lastVisible) return std::nullopt;
    return line > 7 ? line - 7 : 0;
}

int gutterWidth(bool lineNumbers, int lineCount)
{
    if (!lineNumbers) return 15;
    int digits = 1;
    for (int n = std::max(lineCount, 1); n >= 10; n /= 10) ++digits;
    return std::max(15, digits * 5);
}

LONG commandStatus(LONG command, const EditState& s)
{
    bool on = false;
    switch (command) {
    case DECMD_COPY: on = !s.empty && s.selection; break;
    case DECMD_CUT: on = !s.empty && !s.readOnly && s.selection; break;
    case DECMD_DELETE: on = !s.empty && !s.readOnly; break;
    case DECMD_FINDTEXT:
    case DECMD_SELECTALL:
    case VIEWCMD_REPLACE:
    case VIEWCMD_GOTO:
    case VIEWCMD_FINDNEXT: on = !s.empty; break;
    case DECMD_PASTE: on = s.clipboardText && !s.readOnly; break;
    case DECMD_REDO: on = s.canRedo; break;
    case DECMD_UNDO: on = s.canUndo; break;
    case VIEWCMD_READONLY: on = s.readOnly; break;
    case VIEWCMD_OVERTYPE: on = s.overtype; break;
    default: break;
    }
    return on ? DECMDF_ENABLED : DECMDF_DISABLED;
}

GoToInput parseGoToLine(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    int64_t n = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {GoToInput::Invalid, 0};
        n = n * 10 + (c.unicode() - '0');
        // A number no line can have is refused like any other bad input.
        if (n > std::numeric_limits<int>::max()) return {GoToInput::Invalid, 0};
    }
    return {GoToInput::Number, int(n)};
}

int optionNumber(const QString& value, int defaultValue)
{
    if (value.isEmpty()) return defaultValue;
    int64_t n = 0;
    for (QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        n = std::min<int64_t>(n * 10 + (c.unicode() - '0'), std::numeric_limits<int>::max());
    }
    return int(n);
}

bool optionTrueOnly(const QString& value) { return value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }
bool optionFalseOnly(const QString& value) { return value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0; }

QColor optionColor(const QString& value, uint32_t defaultRgb)
{
    if (value.isEmpty()) return QColor::fromRgb(defaultRgb);
    QStringView v(value);
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = v.mid(2);
    uint32_t n = 0;
    for (QChar c : v) {
        int d = c.isDigit() ? c.unicode() - '0'
                : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                    ? c.toLower().unicode() - 'a' + 10
                    : -1;
        if (d < 0 || c.unicode() > 127) break;
        n = (n << 4) | uint32_t(d);
    }
    return QColor::fromRgb(n & 0xFFFFFF);
}

bool isEditorSubfolder(const QString& subfolder)
{
    return subfolder.compare(QLatin1String("CodeEditor"), Qt::CaseInsensitive) == 0 ||
           subfolder.compare(QLatin1String("CodeEditor\\Syntax"), Qt::CaseInsensitive) == 0;
}

}  // namespace zv::editor
