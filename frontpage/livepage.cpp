/*
 * Builds the Live Page texts: an address a browser can take, an escaped redirect page, the page
 * key of a host document location, icon paths rewritten for a page's folder depth, and that depth.
 * Each function works only on the strings it is given and shares no state.
 */
#include "livepage.h"

#include <cstdio>

#include "fppaths.h"
#include "platform/text/text.h"

namespace zv::frontpage {

namespace {

bool startsNoCase(std::u16string_view s, std::u16string_view prefix)
{
    return s.size() >= prefix.size() && zv::text::equalsNoCase(s.substr(0, prefix.size()), prefix);
}

// "scheme://" at the start.
bool hasSchemeAndSlashes(std::u16string_view url)
{
    size_t i = 0;
    while (i < url.size()) {
        char16_t c = url[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        bool more = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!(letter || (i > 0 && more))) break;
        ++i;
    }
    return i > 0 && url.substr(i, 3) == u"://";
}

}  // namespace

std::u16string LiveUrl(std::u16string url)
{
    if (!startsNoCase(url, u"http:") && !hasSchemeAndSlashes(url)) url = u"http://" + url;
    for (char16_t& c : url)
        if (c == u'\\') c = u'/';
    return url;
}

std::u16string RedirectPage(const std::u16string& url)
{
    std::u16string escaped;
    for (char16_t c : url) {
        // Control characters and the characters that could end the script string or the attribute
        // become \x escapes, so '&' becomes \x26. Characters above 0x7F pass through unchanged.
        if (c < 0x20 || c == u'\\' || c == u'\'' || c == u'"' || c == u'<' || c == u'>' || c == u'&') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
            for (const char* p = buf; *p; ++p) escaped += static_cast<char16_t>(*p);
        } else {
            escaped += c;
        }
    }
    return u"<html><body onLoad=\"window.location.replace('" + escaped + u"');window.history.go(1);\"></body></html>";
}

std::optional<std::u16string> DocumentKey(const std::u16string& location, const std::u16string& webFolder)
{
    if (startsNoCase(location, u"file://")) {
        std::u16string path = location.substr(7);
        if (path.empty() || path.size() > 260) return std::nullopt;
        return path;
    }
    if (startsNoCase(location, u"unsaved:")) {
        std::u16string path = location.substr(8);
        while (path.size() > 1 && path[0] == u'/' && path[1] == u'/') path.erase(0, 1);
        if (!path.empty() && path[0] == u'/') path.erase(0, 1);
        if (path.empty() || path.size() > 260) return std::nullopt;
        return webFolder + u"/" + path;
    }
    return std::nullopt;
}

std::optional<std::u16string> MakeIconPathsRelative(const std::u16string& html, long depth,
                                                    const std::u16string& iconsFolder)
{
    if (depth < 0) return std::nullopt;
    // An empty folder matches at every position, so the markup is returned as it is.
    if (iconsFolder.empty()) return html;
    std::u16string replacement;
    for (long i = 0; i < depth; ++i) replacement += u"../";
    replacement += u"_zv_img";
    std::u16string out;
    size_t from = 0;
    // Matches are case-sensitive and replaced left to right without overlap. For depth 2, each
    // match becomes "../../_zv_img".
    for (size_t at = html.find(iconsFolder); at != std::u16string::npos; at = html.find(iconsFolder, from)) {
        out.append(html, from, at - from);
        out += replacement;
        from = at + iconsFolder.size();
    }
    out.append(html, from, std::u16string::npos);
    return out;
}

long DocumentDepth(const std::u16string& documentPath, const std::u16string& projectPath)
{
    OptPath relative = RelativePath(documentPath, projectPath);
    // RelativePath handing back the path unchanged, or an empty path, means the document is not
    // below the project folder.
    if (!relative || relative->empty() || *relative == documentPath) return -1;
    long depth = 0;
    // Only forward slashes count as levels. For example, "pages/a.htm" gives 1.
    for (char16_t c : *relative)
        if (c == u'/') ++depth;
    return depth;
}

}  // namespace zv::frontpage
