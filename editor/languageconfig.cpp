#include "languageconfig.h"

#include <cstdio>
#include <set>

#include "platform/ini/ini.h"

namespace zv::editor {

namespace {

// A profile string cut at the limit the kit's buffers give.
QString profileString(const std::string& file, const QString& section, const char* key, const QString& def,
                      int maxChars)
{
    std::optional<std::string> v = zv::ini::get(file, section.toStdString(), key);
    QString s = v ? QString::fromStdString(*v) : def;
    if (s.size() > maxChars) s.truncate(maxChars);
    return s;
}

int profileInt(const std::string& file, const QString& section, const char* key, int def)
{
    return int(GetPrivateProfileInt(section.toUtf8().constData(), key, def, file));
}

// "r,g,b" read as %d,%d,%d: a missing number is 0, each keeps its low eight bits.
QColor parseRgb(const QString& text)
{
    int rgb[3] = {0, 0, 0};
    std::sscanf(text.toUtf8().constData(), "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]);
    return QColor(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
}

// A COLORREF (0x00BBGGRR) of the user's profile.
QColor fromColorRef(int value)
{
    uint32_t v = uint32_t(value);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

void addChars(QSet<QChar>& set, const QString& chars)
{
    for (QChar c : chars) set.insert(c);
}

}  // namespace

LanguageConfig::LanguageConfig() { reset(); }

void LanguageConfig::reset()
{
    for (QSet<QChar>* set : {&keywordStart, &keywordMiddle, &keywordEnd, &delimiters, &operators}) set->clear();
    spans.clear();
    spanNodes.assign(1, SpanNode{});
    groups.clear();
    groupIndex.clear();
    keywords.clear();
    keywordsLower.clear();
    // The four groups every configuration has, in window colours.
    setGroup({QStringLiteral("Text"), Qt::black, Qt::white, true, true, QStringLiteral("Text"), true});
    setGroup(
        {QStringLiteral("Text Selection"), Qt::white, Qt::black, true, true, QStringLiteral("Text Selection"), true});
    setGroup({QStringLiteral("Number"), Qt::black, Qt::white, true, true, QStringLiteral("Number"), false});
    setGroup({QStringLiteral("Operator"), Qt::black, Qt::white, true, true, QStringLiteral("Operator"), false});
    textGroup = 0;
    selectionGroup = 1;
    numberGroup = 2;
    operatorGroup = 3;
    fontFace = QStringLiteral("Courier");
    fontSize = 10;
    italic = bold = false;
    tabSize = 4;
    autoIndent = showWhitespace = virtualWhitespace = replaceTabs = matchCase = false;
}

int LanguageConfig::group(const QString& n) const
{
    auto it = groupIndex.find(n);
    return it == groupIndex.end() ? -1 : it->second;
}

void LanguageConfig::setGroup(const ColorGroup& g)
{
    int at = group(g.name);
    if (at >= 0) {
        groups[at] = g;
        return;
    }
    if (int(groups.size()) >= kMaxColorGroups) return;
    groupIndex[g.name] = int(groups.size());
    groups.push_back(g);
}

namespace {

int childOf(const std::vector<LanguageConfig::SpanNode>& nodes, int node, QChar c)
{
    for (int k = nodes[node].firstChild; k >= 0; k = nodes[k].next)
        if (nodes[k].ch == c) return k;
    return -1;
}

}  // namespace

void LanguageConfig::addSpan(const Span& span)
{
    if (span.begin.isEmpty()) return;
    if (spanNodes.empty()) spanNodes.assign(1, SpanNode{});
    int node = 0;
    for (int k = 0; k < span.begin.size(); ++k) {
        int child = childOf(spanNodes, node, span.begin[k]);
        if (child < 0) {
            child = int(spanNodes.size());
            spanNodes.push_back(SpanNode{span.begin[k], -1, spanNodes[node].firstChild, -1});
            spanNodes[node].firstChild = child;
        }
        node = child;
        // A span kept under a shorter prefix is discarded.
        spanNodes[node].span = -1;
    }
    spans.push_back(span);
    spanNodes[node].span = int(spans.size()) - 1;
}

int LanguageConfig::keywordGroup(const QString& word) const
{
    auto it = keywords.find(word);
    if (it != keywords.end()) return it->second;
    if (matchCase) return -1;
    auto low = keywordsLower.find(word.toLower());
    if (low == keywordsLower.end()) return -1;
    return keywords.at(low->second);
}

const Span* LanguageConfig::spanAt(const QString& text, int pos) const
{
    if (spanNodes.empty()) return nullptr;
    int node = 0;
    for (int k = pos; k < text.size(); ++k) {
        node = childOf(spanNodes, node, text[k]);
        if (node < 0) return nullptr;
        if (spanNodes[node].span >= 0) return &spans[spanNodes[node].span];
    }
    return nullptr;
}

namespace {

// The numbers n of the names "<stem>n" (no leading zero, any case) with 1 <= n <= count,
// in order: a count larger than what the file holds costs nothing.
std::vector<int> numberedNames(const std::vector<std::string>& names, const QString& stem, int count)
{
    std::set<int> found;
    for (const std::string& n : names) {
        const QString name = QString::fromStdString(n).trimmed();
        if (!name.startsWith(stem, Qt::CaseInsensitive)) continue;
        const QString digits = name.mid(stem.size());
        if (digits.isEmpty() || digits.size() > 10 || digits[0] == QLatin1Char('0')) continue;
        bool ok = false;
        const qint64 v = digits.toLongLong(&ok);
        if (ok && v >= 1 && v <= count) found.insert(int(v));
    }
    return {found.begin(), found.end()};
}

}  // namespace

void readLanguageFile(LanguageConfig& c, const std::string& file)
{
    c.reset();
    // 1. Colour groups.
    const int groups = profileInt(file, QStringLiteral("ColorGroups"), "NumGroups", 0);
    for (int i : numberedNames(zv::ini::keys(file, "ColorGroups"), QStringLiteral("Group"), groups)) {
        const std::string key = "Group" + std::to_string(i);
        QString name = profileString(file, QStringLiteral("ColorGroups"), key.c_str(), {}, 1023);
        if (name.isEmpty()) continue;
        ColorGroup g;
        g.name = name;
        g.displayName = profileString(file, name, "DisplayName", name, 1023);
        g.configurable = profileInt(file, name, "Configurable", 1) != 0;
        QString fore = profileString(file, name, "Foreground", {}, 1023);
        if (fore.isEmpty()) {
            g.foreground = Qt::black;
            g.foregroundAutomatic = true;
        } else {
            g.foreground = parseRgb(fore);
            g.foregroundAutomatic = profileInt(file, name, "ForeColorAutomatic", 0) != 0;
        }
        QString back = profileString(file, name, "Background", {}, 1023);
        if (back.isEmpty()) {
            g.background = Qt::white;
            g.backgroundAutomatic = true;
        } else {
            g.background = parseRgb(back);
            g.backgroundAutomatic = profileInt(file, name, "BackColorAutomatic", 0) != 0;
        }
        c.setGroup(g);
    }
    c.textGroup = std::max(c.group(QStringLiteral("Text")), 0);
    c.selectionGroup = std::max(c.group(QStringLiteral("Text Selection")), 0);
    c.numberGroup = std::max(c.group(QStringLiteral("Number")), 0);
    c.operatorGroup = std::max(c.group(QStringLiteral("Operator")), 0);

    // 2. Character classes and spans.
    const QString parser = QStringLiteral("Parser");
    addChars(c.operators, profileString(file, parser, "Operators", {}, 4095));
    addChars(c.delimiters, profileString(file, parser, "Delimiters", {}, 4095));
    addChars(c.keywordStart, profileString(file, parser, "KWStartChars", {}, 4095));
    addChars(c.keywordMiddle, profileString(file, parser, "KWMiddleChars", {}, 4095));
    addChars(c.keywordEnd, profileString(file, parser, "KWEndChars", {}, 4095));
    const int tags = profileInt(file, parser, "NumTags", 0);
    for (int i : numberedNames(zv::ini::sectionNames(file), QStringLiteral("Tag"), tags)) {
        const QString section = QStringLiteral("Tag%1").arg(i);
        Span s;
        s.group = std::max(c.group(profileString(file, section, "ColorGroup", {}, 4095)), 0);
        s.begin = profileString(file, section, "BeginTag", {}, 4095);
        s.end = profileString(file, section, "EndTag", {}, 4095);
        s.escape = profileString(file, section, "EscapeChar", {}, 4095);
        s.multiLine = profileInt(file, section, "MultiLine", 0) != 0;
        c.addSpan(s);
    }

    // 3. Font.
    const QString font = QStringLiteral("Font");
    c.fontFace = profileString(file, font, "FaceName", c.fontFace, 31);
    c.fontSize = profileInt(file, font, "Size", c.fontSize);
    c.italic = profileInt(file, font, "Italic", c.italic) != 0;
    c.bold = profileInt(file, font, "Bold", c.bold) != 0;

    // 4. Keywords: "word=group", the group named exactly.
    for (const auto& [k, v] : zv::ini::section(file, "Keywords")) {
        QString word = QString::fromStdString(k).trimmed();
        QString groupName = QString::fromStdString(v).trimmed();
        if (word.isEmpty() || groupName.isEmpty()) continue;
        int g = c.group(groupName);
        if (g < 0) continue;
        c.keywords[word] = g;
    }
    c.keywordsLower.clear();
    for (const auto& [word, g] : c.keywords) c.keywordsLower[word.toLower()] = word;

    // 5. Editor settings.
    const QString editor = QStringLiteral("Editor");
    c.tabSize = profileInt(file, editor, "TabSize", 4);
    c.autoIndent = profileInt(file, editor, "AutoIndent", 0) != 0;
    c.showWhitespace = profileInt(file, editor, "ShowWhitespace", 0) != 0;
    c.virtualWhitespace = profileInt(file, editor, "VirtualWhitespace", 0) != 0;
    c.replaceTabs = profileInt(file, editor, "ReplaceTabs", 0) != 0;
    c.matchCase = profileInt(file, editor, "MatchCase", 1) != 0;
}

void readUserLayer(LanguageConfig& c, const std::string& profile, const QString& prefix)
{
    const QString editor = prefix + QStringLiteral("Editor");
    c.tabSize = profileInt(profile, editor, "TabSize", c.tabSize);
    c.autoIndent = profileInt(profile, editor, "AutoIndent", c.autoIndent) != 0;
    c.showWhitespace = profileInt(profile, editor, "ShowWhitespace", c.showWhitespace) != 0;
    c.virtualWhitespace = profileInt(profile, editor, "VirtualWhitespace", c.virtualWhitespace) != 0;
    c.replaceTabs = profileInt(profile, editor, "ReplaceTabs", c.replaceTabs) != 0;
    c.matchCase = profileInt(profile, editor, "MatchCase", c.matchCase) != 0;
    for (ColorGroup& g : c.groups) {
        const QString s = prefix + QStringLiteral("Color Groups\\") + g.name;
        g.backgroundAutomatic = profileInt(profile, s, "BackColorAutomatic", g.backgroundAutomatic) != 0;
        g.foregroundAutomatic = profileInt(profile, s, "ForeColorAutomatic", g.foregroundAutomatic) != 0;
        auto colorRef = [](const QColor& q) { return int(q.red() | (q.green() << 8) | (q.blue() << 16)); };
        g.background = fromColorRef(profileInt(profile, s, "Background", colorRef(g.background)));
        g.foreground = fromColorRef(profileInt(profile, s, "Foreground", colorRef(g.foreground)));
        g.displayName = profileString(profile, s, "DisplayName", g.displayName, 1023);
        g.configurable = profileInt(profile, s, "Configurable", g.configurable) != 0;
    }
    const QString font = prefix + QStringLiteral("Font");
    c.fontFace = profileString(profile, font, "Facename", c.fontFace, 31);
    c.fontSize = profileInt(profile, font, "Size", c.fontSize);
    c.bold = profileInt(profile, font, "Bold", c.bold) != 0;
    c.italic = profileInt(profile, font, "Italic", c.italic) != 0;
}

}  // namespace zv::editor
