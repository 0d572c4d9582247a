/*
 * Builds the generated code of a page and of a project's common file from the XML model.
 * codeLanguage fixes a language's conventions from the built-in table and an optional descriptor
 * file; styleOf then picks one of three syntaxes, and quote or jsQuote turn values into escaped
 * literals of that syntax. Each component's initialization and each action becomes its own
 * generatedBlock, named by blockName and identified by the element's id. generatePageCode puts the
 * server blocks between the language's open and close markers ahead of the HTML, and inserts the
 * client blocks in a script at lastBodyClose; generateCommonCode does the same for connections and
 * project actions.
 */
#include "codegen.h"

#include <system_error>

#include "component.h"
#include "generatedblock.h"
#include "model.h"
#include "pathutil.h"

#include "platform/paths/paths.h"
#include "platform/text/text.h"
#include "platform/xml/document.h"

namespace zv::engine {

using zv::xml::Node;

namespace {

// The syntax that quoting and call shapes follow; styleOf derives it from a CodeLanguage and it is
// not stored there.
enum class Style { Php, Vb, Java };

// A row of the built-in table; its fields are in CodeLanguage's order, so codeLanguage copies a
// row straight into one.
struct BuiltIn {
    const char* name;
    const char* caption;
    const char* comment;
    const char* extension;
    const char* open;
    const char* close;
};
// VBS and ASP are two names for the same conventions, and builtInLanguages lists both.
const BuiltIn kLanguages[] = {
    {"PHP", "PHP", "//", "php", "<?php", "?>"},
    {"VBS", "ASP (VBScript)", "'", "asp", "<%", "%>"},
    {"ASP", "ASP (VBScript)", "'", "asp", "<%", "%>"},
    {"JSP", "JSP", "//", "jsp", "<%", "%>"},
};

// The comment token is tested before the name, so any language whose comment is "'", a
// descriptor-defined one included, gets VB syntax; JSP in any case gets Java; every other name,
// unknown ones too, gets PHP.
Style styleOf(const CodeLanguage& l)
{
    if (l.comment == "'") return Style::Vb;
    if (zv::text::equalsNoCase(l.name, "JSP")) return Style::Java;
    return Style::Php;
}

// Wraps v in a literal of style, for example it's becomes 'it\'s' in PHP, a"b becomes "a""b" in
// VB, and a line break between a and b in VB becomes "a" & vbLf & "b".
std::string quote(Style style, std::string_view v)
{
    std::string out;
    switch (style) {
    case Style::Php:  // single-quoted: only \ and ' are special
        out = "'";
        for (char c : v) {
            if (c == '\\' || c == '\'') out += '\\';
            out += c;
        }
        return out + "'";
    case Style::Vb:  // "" doubles a quote; a line break closes the literal
        out = "\"";
        for (char c : v) {
            if (c == '"')
                out += "\"\"";
            else if (c == '\n')
                out += "\" & vbLf & \"";
            else if (c == '\r')
                out += "\" & vbCr & \"";
            else
                out += c;
        }
        return out + "\"";
    // Backslash, quote, newline, carriage return and tab are escaped; every other byte, non-ASCII
    // UTF-8 included, passes through unchanged.
    case Style::Java:
        out = "\"";
        for (char c : v) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
            }
        }
        return out + "\"";
    }
    return out;
}

// The double-quoted JavaScript literal used in client blocks; for example a</b becomes "a\x3C/b".
// Unlike the Java branch of quote, tabs are left as they are.
std::string jsQuote(std::string_view v)
{
    std::string out = "\"";
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '<': out += "\\x3C"; break;  // never "</script>" inside the literal
        default: out += c;
        }
    }
    return out + "\"";
}

// Returns element's attributes in document order as name/value pairs, leaving out names listed in
// skip (compared case-sensitively); an attribute without a value yields "".
std::vector<std::pair<std::string, std::string>> properties(const Node& element,
                                                            std::initializer_list<const char*> skip)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const Node& a : element.attributes()) {
        bool skipped = false;
        for (const char* s : skip)
            if (a.name() == s) skipped = true;
        if (!skipped) out.emplace_back(a.name(), a.value().value_or(""));
    }
    return out;
}

// For PHP, a Button named btn with caption="OK" gives $btn = new ZVComponent('Button', 'btn');
// then $btn->set('caption', 'OK');. zvid and name are skipped because they already serve as the
// block's id and the variable, and a non-empty select is appended last under "sql".
std::string componentBody(Style style, const Node& comp, const std::string& select)
{
    std::string name = comp.attribute("name").value_or("");
    std::string type = comp.name();
    std::string out;
    switch (style) {
    case Style::Php:
        out += "$" + name + " = new ZVComponent(" + quote(style, type) + ", " + quote(style, name) + ");\n";
        break;
    case Style::Vb:
        out += "Set " + name + " = ZVComponent(" + quote(style, type) + ", " + quote(style, name) + ")\n";
        break;
    case Style::Java:
        out += "ZVComponent " + name + " = new ZVComponent(" + quote(style, type) + ", " + quote(style, name) + ");\n";
        break;
    }
    auto props = properties(comp, {"zvid", "name"});
    if (!select.empty()) props.emplace_back("sql", select);
    for (const auto& [k, v] : props) {
        switch (style) {
        case Style::Php: out += "$" + name + "->set(" + quote(style, k) + ", " + quote(style, v) + ");\n"; break;
        case Style::Vb: out += name + ".SetValue " + quote(style, k) + ", " + quote(style, v) + "\n"; break;
        case Style::Java: out += name + ".set(" + quote(style, k) + ", " + quote(style, v) + ");\n"; break;
        }
    }
    return out;
}

// Either a code attribute or the name "Custom Code" in any case marks custom code; in the second
// case without a code attribute the body is empty.
bool isCustomCode(const Node& action)
{
    return action.attribute("code").has_value() ||
           zv::text::equalsNoCase(action.attribute("name").value_or(""), "Custom Code");
}

// In PHP, target btn, event Click and an action Redirect with url="x.php" give zv_action('btn',
// 'Click', 'Redirect', array('url' => 'x.php')); VB and Java pass the same pairs as one flat
// alternating list.
std::string serverActionBody(Style style, const std::string& target, const std::string& event, const Node& action)
{
    // Custom code is returned as it stands, with no quoting.
    if (isCustomCode(action)) return action.attribute("code").value_or("");
    std::string name = action.attribute("name").value_or("");
    auto props = properties(action, {"id", "name", "category"});
    std::string out;
    switch (style) {
    case Style::Php:
        out = "zv_action(" + quote(style, target) + ", " + quote(style, event) + ", " + quote(style, name) + ", array(";
        for (size_t i = 0; i < props.size(); ++i)
            out += (i ? ", " : "") + quote(style, props[i].first) + " => " + quote(style, props[i].second);
        return out + "));";
    case Style::Vb:
        out = "ZVAction " + quote(style, target) + ", " + quote(style, event) + ", " + quote(style, name) + ", Array(";
        for (size_t i = 0; i < props.size(); ++i)
            out += (i ? ", " : "") + quote(style, props[i].first) + ", " + quote(style, props[i].second);
        return out + ")";
    case Style::Java:
        out = "ZV.action(" + quote(style, target) + ", " + quote(style, event) + ", " + quote(style, name) +
              ", new String[] {";
        for (size_t i = 0; i < props.size(); ++i)
            out += (i ? ", " : "") + quote(style, props[i].first) + ", " + quote(style, props[i].second);
        return out + "});";
    }
    return out;
}

// Same shape as the server call, with an object literal for the properties: zvAction("btn",
// "Click", "Redirect", {"url": "x.php"});
std::string clientActionBody(const std::string& target, const std::string& event, const Node& action)
{
    if (isCustomCode(action)) return action.attribute("code").value_or("");
    std::string out = "zvAction(" + jsQuote(target) + ", " + jsQuote(event) + ", " +
                      jsQuote(action.attribute("name").value_or("")) + ", {";
    auto props = properties(action, {"id", "name", "category"});
    for (size_t i = 0; i < props.size(); ++i)
        out += (i ? ", " : "") + jsQuote(props[i].first) + ": " + jsQuote(props[i].second);
    return out + "});";
}

// Blocks for the actions of one side of element.
std::string actionBlocks(const CodeLanguage& lang, Style style, const Node& element, const std::string& target,
                         bool server)
{
    std::string out;
    // Only the ServerEvents or ClientEvents child is read, and without it the element adds
    // nothing. Each Action of each Event becomes its own block named target_event, so the actions
    // of one event share a name and differ by id; client blocks use "//" because they sit inside
    // JavaScript.
    Node side = childElement(element, server ? "ServerEvents" : "ClientEvents");
    if (side.isNull()) return out;
    for (const Node& ev : childElements(side, "Event")) {
        std::string event = ev.attribute("name").value_or("");
        for (const Node& action : childElements(ev, "Action")) {
            std::string body =
                server ? serverActionBody(style, target, event, action) : clientActionBody(target, event, action);
            out += generatedBlock(server ? lang.comment : "//", blockName(target, event),
                                  action.attribute("id").value_or(""), body);
        }
    }
    return out;
}

// Shared by generatePageCode and codeLayout, so the layout matches the tags the generator writes.
const char* const kScriptOpen = "<script type=\"text/javascript\">";
const char* const kScriptClose = "</script>";

}  // namespace

// Names in table order, both VBS and ASP included.
std::vector<std::string> builtInLanguages()
{
    std::vector<std::string> out;
    for (const BuiltIn& b : kLanguages) out.emplace_back(b.name);
    return out;
}

// Starts from PHP conventions under the given name, or PHP when it is empty; a case-insensitive
// table match replaces the whole value, name included, so "php" becomes "PHP". An unknown name
// such as Perl keeps comment //, extension php and gets its own name as caption.
CodeLanguage codeLanguage(const std::filesystem::path& componentsFolder, const std::string& name)
{
    CodeLanguage l{name.empty() ? std::string("PHP") : name, "", "//", "php", "<?php", "?>"};
    for (const BuiltIn& b : kLanguages) {
        if (zv::text::equalsNoCase(b.name, l.name))
            l = CodeLanguage{b.name, b.caption, b.comment, b.extension, b.open, b.close};
    }
    if (l.caption.empty()) l.caption = l.name;
    // The descriptor of the components folder, when it names the token or the extension.
    if (isPlainFileName(l.name) && !componentsFolder.empty()) {
        if (auto file = zv::paths::resolveInside(componentsFolder, "CodeTemplates/" + l.name + ".xml")) {
            zv::xml::LoadOptions options;
            options.maxBytes = size_t(1) << 20;
            if (auto doc = zv::xml::Document::load(*file, options)) {
                Node root = doc->documentElement();
                if (auto v = root.attribute("caption"); v && !v->empty()) l.caption = *v;
                if (auto v = root.attribute("comment"); v && !v->empty()) l.comment = *v;
                if (auto v = root.attribute("extension"); v && isPlainFileName(*v)) l.extension = *v;
            }
        }
    }
    return l;
}

// tokens are the comment tokens that can open a block: the language's own and, when it differs,
// "//" for client blocks, so PHP lists "//" once while VBScript lists "'" and "//".
CodeLayout codeLayout(const CodeLanguage& language)
{
    CodeLayout l{{language.comment}, language.open, language.close, kScriptOpen, kScriptClose};
    if (language.comment != "//") l.tokens.emplace_back("//");  // client blocks
    return l;
}

// For example target btn and event Click give btn_Click.
std::string blockName(const std::string& target, const std::string& event) { return target + "_" + event; }

// An Action sits in an Event, which sits in ServerEvents or ClientEvents inside the owner, hence
// two parent steps from the event. An owner without a name attribute falls back to its element
// name.
std::string actionBlockName(const Node& action, const Node& root, const std::string& rootName)
{
    Node event = action.parent();
    Node owner = event.parent().parent();
    // The page's (or the project's) own events are named as the generator names them: by the file, not the element.
    std::string target = owner == root ? rootName : owner.attribute("name").value_or(owner.name());
    return blockName(target, event.attribute("name").value_or(""));
}

std::string generatePageCode(const Node& pageRoot, const std::string& pageName, const std::string& html,
                             const CodeLanguage& language, const SelectStatement& selectOf)
{
    // Order of server code: every component's initialization block, then the page's server
    // actions, then each component's; client code is the page's actions, then each component's.
    Style style = styleOf(language);
    std::string server;
    for (const Node& comp : components::allComponents(pageRoot))
        server += generatedBlock(language.comment, blockName(comp.attribute("name").value_or(""), "Initialize"),
                                 comp.attribute("zvid").value_or(""),
                                 componentBody(style, comp, selectOf ? selectOf(comp) : std::string()));
    server += actionBlocks(language, style, pageRoot, pageName, true);
    for (const Node& comp : components::allComponents(pageRoot))
        server += actionBlocks(language, style, comp, comp.attribute("name").value_or(""), true);

    std::string client = actionBlocks(language, style, pageRoot, pageName, false);
    for (const Node& comp : components::allComponents(pageRoot))
        client += actionBlocks(language, style, comp, comp.attribute("name").value_or(""), false);

    std::string out;
    // The markers are written only when server code exists; in PHP that is "<?php\n", the blocks,
    // then "?>\n", followed by the HTML.
    if (!server.empty()) out += language.open + "\n" + server + language.close + "\n";
    // Without client blocks the HTML follows unchanged.
    if (client.empty()) return out + html;
    // The script is spliced at the position lastBodyClose returns: the HTML before it, the script,
    // then the rest, so a standard page gets the script just before </body>.
    size_t at = lastBodyClose(html);
    out += html.substr(0, at);
    out += std::string(kScriptOpen) + "\n" + client + kScriptClose + "\n";
    out += html.substr(at);
    return out;
}

std::string generateCommonCode(const Node& projectRoot, const std::string& projectName,
                               const std::vector<ConnectionInfo>& connections, const CodeLanguage& language)
{
    Style style = styleOf(language);
    std::string body;
    // For PHP, a connection Main with driver=mysql gives zv_connection('Main', array('driver' =>
    // 'mysql')); in a block named Connection_Main under the connection's id.
    for (const ConnectionInfo& c : connections) {
        std::string line;
        switch (style) {
        case Style::Php:
            line = "zv_connection(" + quote(style, c.name) + ", array(";
            for (size_t i = 0; i < c.settings.size(); ++i)
                line +=
                    (i ? ", " : "") + quote(style, c.settings[i].first) + " => " + quote(style, c.settings[i].second);
            line += "));";
            break;
        case Style::Vb:
            line = "ZVConnection " + quote(style, c.name) + ", Array(";
            for (size_t i = 0; i < c.settings.size(); ++i)
                line += (i ? ", " : "") + quote(style, c.settings[i].first) + ", " + quote(style, c.settings[i].second);
            line += ")";
            break;
        case Style::Java:
            line = "ZV.connection(" + quote(style, c.name) + ", new String[] {";
            for (size_t i = 0; i < c.settings.size(); ++i)
                line += (i ? ", " : "") + quote(style, c.settings[i].first) + ", " + quote(style, c.settings[i].second);
            line += "});";
            break;
        }
        body += generatedBlock(language.comment, "Connection_" + c.name, c.id, line);
    }
    // Project actions come after every connection, named by projectName; the markers and the two
    // header comments are written even when no block exists.
    body += actionBlocks(language, style, projectRoot, projectName, true);
    std::string out = language.open + "\n";
    out += language.comment + " Common files of " + projectName + ": connections and project actions.\n";
    out += language.comment + " Passwords are not written here: give them to the site's configuration.\n";
    out += body + language.close + "\n";
    return out;
}

}  // namespace zv::engine
