#include "commandargs.h"

#include <regex>

namespace zv::views {

namespace {

Variant plain(const Variant& in) { return in.isByRef() ? in.dereferenced() : in; }

}  // namespace

std::optional<std::string> textArgument(const Variant& in)
{
    Variant v = plain(in);
    if (v.isEmpty() || v.isNull() || v.isMissing() || v.vt() == VT_DISPATCH || v.vt() == VT_UNKNOWN || v.isArray())
        return std::nullopt;
    Variant text;
    if (FAILED(Variant::ChangeType(&text, v, 0, VT_BSTR))) return std::nullopt;
    std::string s = text.bstrVal().toUtf8();
    if (s.empty()) return std::nullopt;
    return s;
}

std::optional<std::string> colourArgument(const Variant& in)
{
    auto s = textArgument(in);
    if (!s) return std::nullopt;
    static const std::regex colour("#[0-9A-Fa-f]{6}|#[0-9A-Fa-f]{3}|[A-Za-z]{3,20}");
    if (!std::regex_match(*s, colour)) return std::nullopt;
    return s;
}

std::optional<int> fontSizeArgument(const Variant& in)
{
    Variant v = plain(in);
    if (v.isEmpty() || v.isNull() || v.isMissing()) return std::nullopt;
    Variant n;
    if (v.vt() == VT_BSTR) {
        static const std::regex number(" *[+-]?[0-9]{1,6} *");
        std::string s = v.bstrVal().toUtf8();
        if (!std::regex_match(s, number)) return std::nullopt;
    }
    if (FAILED(Variant::ChangeType(&n, v, 0, VT_I4))) return std::nullopt;
    LONG size = n.lVal();
    return size < 1 ? 1 : size > 7 ? 7 : int(size);
}

std::optional<bool> switchArgument(const Variant& in, bool current)
{
    Variant v = plain(in);
    if (v.isEmpty() || v.isMissing()) return !current;
    Variant b;
    if (FAILED(Variant::ChangeType(&b, v, 0, VT_BOOL))) return std::nullopt;
    return b.boolVal() != VARIANT_FALSE;
}

std::optional<QUrl> addressArgument(const std::string& text)
{
    QString typed = QString::fromStdString(text).trimmed();
    if (typed.isEmpty()) return std::nullopt;
    if (typed.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) return QUrl(QStringLiteral("about:blank"));
    QUrl url = QUrl::fromUserInput(typed);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file"))
        return std::nullopt;
    return url;
}

std::optional<std::string> linkArgument(const std::string& text)
{
    QString typed = QString::fromStdString(text).trimmed();
    if (typed.isEmpty()) return std::nullopt;
    for (QChar c : typed)
        if (c.unicode() < 0x20) return std::nullopt;
    QUrl url(typed, QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    if (url.isRelative()) return typed.toStdString();
    static const QStringList allowed = {"http", "https", "ftp", "mailto", "file"};
    if (!allowed.contains(url.scheme().toLower())) return std::nullopt;
    return typed.toStdString();
}

}  // namespace zv::views
