// The commands that the page view's sheets carry out themselves.

#include <QClipboard>
#include <QGuiApplication>
#include <QWebEngineFindTextResult>
#include <QWebEngineScript>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "blockformats.h"
#include "browsesheet.h"
#include "commandargs.h"
#include "common/zvviews.h"
#include "designsheet.h"
#include "findbar.h"
#include "pageview.h"
#include "platform/com/dispcall.h"
#include "platform/com/errorinfo.h"
#include "editorsheet.h"

namespace zv::views {

namespace {

// Source name given with every error these commands report.
constexpr const char* kCommandsSource = "ZVViews.ZVView";

// Each refused argument is reported through zv::reportError as E_INVALIDARG under this source,
// with what as the message, and that result becomes the command's answer.
HRESULT badArgument(const char* what) { return zv::reportError(E_INVALIDARG, Bstr(kCommandsSource), Bstr(what)); }

QString qtext(const std::string& s) { return QString::fromStdString(s); }

// The editing commands that map one to one onto the page's own.
const char* pageCommand(LONG command)
{
    // Returns null for every other command, so executeDesign goes on to the table operations and
    // then to its own switch.
    switch (command) {
    case DECMD_BOLD: return "bold";
    case DECMD_ITALIC: return "italic";
    case DECMD_UNDERLINE: return "underline";
    case DECMD_ORDERLIST: return "insertOrderedList";
    case DECMD_UNORDERLIST: return "insertUnorderedList";
    case DECMD_INDENT: return "indent";
    case DECMD_OUTDENT: return "outdent";
    case DECMD_JUSTIFYLEFT: return "justifyLeft";
    case DECMD_JUSTIFYCENTER: return "justifyCenter";
    case DECMD_JUSTIFYRIGHT: return "justifyRight";
    case DECMD_REMOVEFORMAT: return "removeFormat";
    case DECMD_DELETE: return "delete";
    default: return nullptr;
    }
}

const char* tableOperation(LONG command)
{
    // Names handed to the design sheet's "table" call; null for any command that is not a table
    // edit.
    switch (command) {
    case DECMD_INSERTROW: return "insertRow";
    case DECMD_INSERTCOL: return "insertCol";
    case DECMD_INSERTCELL: return "insertCell";
    case DECMD_DELETEROWS: return "deleteRow";
    case DECMD_DELETECOLS: return "deleteCol";
    case DECMD_DELETECELLS: return "deleteCell";
    case DECMD_MERGECELLS: return "merge";
    case DECMD_SPLITCELL: return "split";
    default: return nullptr;
    }
}

// The block format names, into the parameter object or as the answer itself.
HRESULT giveBlockFormatNames(const Variant& in, Variant* out)
{
    // The names follow blockFormats() in order and go out as one string safe array, whichever way
    // they are delivered.
    std::vector<Bstr> names;
    for (const BlockFormat& f : blockFormats()) names.emplace_back(f.name);
    Variant array(SafeArray::ofStrings(names));
    // A by-reference argument is followed first, so the object may come directly or through a
    // pointer.
    Variant target = in.isByRef() ? in.dereferenced() : in;
    // No object given (empty, missing or any other type): the array is the answer in out, and the
    // result is S_OK even when out is null.
    if (target.vt() != VT_DISPATCH && target.vt() != VT_UNKNOWN) {
        if (out) *out = array;
        return S_OK;
    }
    IUnknown* object = target.vt() == VT_DISPATCH ? target.pdispVal() : target.punkVal();
    // An object-typed variant holding a null pointer is a bad argument, not a request for a plain
    // answer.
    if (!object) return badArgument("The names object is missing.");
    ComPtr<IDEGetBlockFmtNamesParam> param;
    // The parameter interface is tried first; its put_Names result is returned unchanged.
    if (SUCCEEDED(object->QueryInterface(uuidof<IDEGetBlockFmtNamesParam>(), param.putVoid())) && param)
        return param->put_Names(array);
    // Any object with a Names property will do.
    ComPtr<IDispatch> dispatch;
    if (FAILED(object->QueryInterface(IID_IDispatch, dispatch.putVoid())) || !dispatch)
        return badArgument("The names object has no Names property.");
    // zv::disp::put reports failure by throwing ComError; its HRESULT is kept and reported with a
    // fixed message.
    try {
        zv::disp::put(dispatch.get(), u"Names", array);
    } catch (const ComError& e) {
        return zv::reportError(e.hr(), Bstr(kCommandsSource), Bstr("The names object has no Names property."));
    }
    return S_OK;
}

}  // namespace

HRESULT PageView::execute(LONG command, const Variant& in, Variant* out)
{
    // HTML and Code share the editor path; with no sheet, or any other value, every command is
    // disabled.
    switch (sheet_) {
    case zvSheetDesign: return executeDesign(command, in, out);
    case zvSheetHTML:
    case zvSheetCode: return executeText(command, in, out);
    case zvSheetBrowse: return executeBrowse(command, in, out);
    default: return OLECMDERR_E_DISABLED;
    }
}

HRESULT PageView::executeDesign(LONG command, const Variant& in, Variant* out)
{
    DesignSheet* d = designSheet();
    const DesignState& s = d->state();
    // exec forwards one of the page's editing commands with an optional value and always answers
    // S_OK; whether the page carried it out is not reported back.
    auto exec = [d](const char* name, const QVariant& value = QVariant()) {
        d->call(QStringLiteral("exec"), {QLatin1String(name), value});
        return S_OK;
    };
    // Commands in the two tables are settled here; only the rest reach the switch.
    if (const char* name = pageCommand(command)) return exec(name);
    if (const char* op = tableOperation(command)) {
        d->call(QStringLiteral("table"), {QLatin1String(op)});
        return S_OK;
    }
    switch (command) {
    // The page's own commands work whether or not the sheet has the focus.
    case DECMD_COPY: return exec("copy");
    case DECMD_CUT: return exec("cut");
    case DECMD_PASTE: return exec("paste");
    case DECMD_UNDO: return exec("undo");
    case DECMD_REDO: return exec("redo");
    case DECMD_SELECTALL: return exec("selectAll");

    // The Get commands answer from the sheet's state rather than asking the page; a null out still
    // gives S_OK.
    case DECMD_GETBLOCKFMT:
        if (out) *out = Variant(blockFormatName(s.block));
        return S_OK;
    case DECMD_GETFONTNAME:
        if (out) *out = Variant(s.fontName);
        return S_OK;
    case DECMD_GETFONTSIZE:
        // A font size of zero or less answers with an empty variant instead of a number.
        if (out) *out = s.fontSize > 0 ? Variant(int32_t(s.fontSize)) : Variant();
        return S_OK;
    case DECMD_GETFORECOLOR:
        if (out) *out = Variant(s.foreColor);
        return S_OK;
    case DECMD_GETBACKCOLOR:
        if (out) *out = Variant(s.backColor);
        return S_OK;
    case DECMD_GETBLOCKFMTNAMES: return giveBlockFormatNames(in, out);

    case DECMD_SETFORECOLOR:
    case DECMD_SETBACKCOLOR: {
        auto colour = colourArgument(in);
        if (!colour) return badArgument("A colour is written \"#RRGGBB\".");
        return exec(command == DECMD_SETFORECOLOR ? "foreColor" : "backColor", qtext(*colour));
    }
    case DECMD_SETFONTNAME: {
        auto name = textArgument(in);
        if (!name) return badArgument("No font name was given.");
        return exec("fontName", qtext(*name));
    }
    case DECMD_SETFONTSIZE: {
        auto size = fontSizeArgument(in);
        if (!size) return badArgument("A font size is a number from 1 to 7.");
        // The size goes to the page as decimal text, so 3 becomes "3".
        return exec("fontSize", QString::number(*size));
    }
    case DECMD_SETBLOCKFMT: {
        auto name = textArgument(in);
        auto tag = name ? blockFormatTag(*name) : std::nullopt;
        if (!tag) return badArgument("There is no such block format.");
        // The list commands toggle in the page, so running insertOrderedList on a selection
        // already in an ordered list would remove the list; the state flag makes the call a no-op
        // then.
        if (*tag == "ol") return s.orderedList ? S_OK : exec("insertOrderedList");
        if (*tag == "ul") return s.unorderedList ? S_OK : exec("insertUnorderedList");
        // Any other tag is wrapped in angle brackets for formatBlock, e.g. "h2" becomes "<h2>".
        return exec("formatBlock", qtext("<" + *tag + ">"));
    }
    case DECMD_HYPERLINK: {
        auto href = textArgument(in);
        // An unset result covers both a missing address and one linkArgument refuses.
        auto link = href ? linkArgument(*href) : std::nullopt;
        if (!link) return badArgument("The link's address is missing or not allowed.");
        d->call(QStringLiteral("link"), {qtext(*link)});
        return S_OK;
    }
    case DECMD_UNLINK: d->call(QStringLiteral("unlink")); return S_OK;
    case DECMD_IMAGE: {
        auto src = textArgument(in);
        auto link = src ? linkArgument(*src) : std::nullopt;
        if (!link) return badArgument("The image's address is missing or not allowed.");
        return exec("insertImage", qtext(*link));
    }
    // These toggle calls take no argument and always answer S_OK.
    case DECMD_MAKE_ABSOLUTE: d->call(QStringLiteral("toggleAbsolute")); return S_OK;
    case DECMD_LOCK_ELEMENT: d->call(QStringLiteral("toggleLock")); return S_OK;
    case DECMD_INSERTTABLE: return S_OK;  // status only: the table wizard inserts through the engine

    case VIEWCMD_SHOWBORDERS:
    case VIEWCMD_REVEALTAGS:
    case VIEWCMD_SNAPTOGRID: {
        // flag binds to one of the three members, so a single branch serves all three switches.
        bool& flag = command == VIEWCMD_SHOWBORDERS  ? showBorders_
                     : command == VIEWCMD_REVEALTAGS ? revealTags_
                                                     : snapToGrid_;
        // switchArgument is given the current value along with in; an unset result refuses the
        // argument and leaves the flag as it was.
        auto on = switchArgument(in, flag);
        if (!on) return badArgument("The switch is VARIANT_BOOL.");
        flag = *on;
        // applyDesignOptions sends only borders and tags to the page, so snap to grid is merely
        // stored here.
        applyDesignOptions();
        return S_OK;
    }
    case DECMD_FINDTEXT:
        // With a text the search runs at once; without one the find bar opens for the user to
        // type.
        if (auto text = textArgument(in))
            find(qtext(*text), true);
        else
            findBar_->open();
        return S_OK;
    // Repeats the last search; find ignores empty text, so before any search this does nothing but
    // still answers S_OK.
    case VIEWCMD_FINDNEXT: find(lastFind_, true); return S_OK;
    default: return OLECMDERR_E_DISABLED;
    }
}

HRESULT PageView::executeText(LONG command, const Variant& in, Variant*)
{
    EditorSheet* e = shownEditor();
    // An editor not yet made, or not ready, disables every command, the ones handled below
    // included.
    if (!e || !e->isReady()) return OLECMDERR_E_DISABLED;
    switch (command) {
    case DECMD_INSERTTABLE: return S_OK;
    case DECMD_FINDTEXT:
        // With a text the host asks for it at once; without one the editor's Find dialog opens.
        if (auto text = textArgument(in)) {
            find(qtext(*text), true);
            return S_OK;
        }
        break;
    case VIEWCMD_GOTO: {
        Variant line;
        // Go to takes the argument, dereferenced, as a 32-bit integer; empty, missing or
        // unconvertible values fall through to the editor.
        Variant v = in.isByRef() ? in.dereferenced() : in;
        if (!v.isEmpty() && !v.isMissing() && SUCCEEDED(Variant::ChangeType(&line, v, 0, VT_I4))) {
            gotoLine(line.lVal());
            return S_OK;
        }
        break;
    }
    default: break;
    }
    // Everything else is the editor's: its commands, its Find, Replace and Go To Line dialogs.
    return e->execute(command, in);
}

HRESULT PageView::executeBrowse(LONG command, const Variant& in, Variant*)
{
    BrowseSheet* b = browseSheet();
    switch (command) {
    // Without giving the browsed pages the clipboard: the view copies what they show selected.
    case DECMD_COPY: QGuiApplication::clipboard()->setText(b->view()->page()->selectedText()); return S_OK;
    case DECMD_SELECTALL:
        // The script runs in the application world, apart from the page's own scripts, and selects
        // the whole body.
        b->view()->page()->runJavaScript(QStringLiteral("window.getSelection().selectAllChildren(document.body)"),
                                         QWebEngineScript::ApplicationWorld);
        return S_OK;
    case DECMD_FINDTEXT:
        if (auto text = textArgument(in))
            find(qtext(*text), true);
        else
            findBar_->open();
        return S_OK;
    case VIEWCMD_FINDNEXT: find(lastFind_, true); return S_OK;
    case VIEWCMD_BACK: b->back(); return S_OK;
    case VIEWCMD_FORWARD: b->forward(); return S_OK;
    case VIEWCMD_STOP: b->stop(); return S_OK;
    case VIEWCMD_REFRESH: b->reload(); return S_OK;
    case VIEWCMD_NAVIGATE: {
        auto text = textArgument(in);
        // Text that addressArgument refuses is a bad argument; the sheet is not touched then.
        auto url = text ? addressArgument(*text) : std::nullopt;
        if (!url) return badArgument("The address is missing, or not one a page view goes to.");
        b->navigate(*url);
        return S_OK;
    }
    default: return OLECMDERR_E_DISABLED;
    }
}

// --- find, replace, go to ------------------------------------------------------

void PageView::find(const QString& text, bool forward)
{
    // Empty text is ignored and does not replace lastFind_.
    if (text.isEmpty()) return;
    lastFind_ = text;
    // Any earlier note is cleared; only the page search can set "Not found", the editor search
    // sets no note.
    findBar_->setNote(QString());
    if (EditorSheet* e = shownEditor()) {
        // From the caret on, round to the start, ignoring case; the match is selected.
        const QString all = e->text();
        // A negative caret counts as 0. Forward starts one past the caret, backward one before it
        // (not below 0): with the caret at 10 the next match is sought from 11.
        const int caret = std::max(e->caretOffset(), 0);
        qsizetype at = forward ? all.indexOf(text, caret + 1, Qt::CaseInsensitive)
                               : all.lastIndexOf(text, std::max(caret - 1, 0), Qt::CaseInsensitive);
        // No match beyond the caret wraps round: forward from the start, backward from the end (-1
        // is the last position).
        if (at < 0)
            at = forward ? all.indexOf(text, 0, Qt::CaseInsensitive) : all.lastIndexOf(text, -1, Qt::CaseInsensitive);
        if (at >= 0) e->select(int(at), int(at + text.size()));
        return;
    }
    // Page search needs the design or browse sheet to be shown and made; anything else returns
    // silently.
    QWebEnginePage* page = sheet_ == zvSheetDesign && design_   ? design_->page()
                           : sheet_ == zvSheetBrowse && browse_ ? browse_->view()->page()
                                                                : nullptr;
    if (!page) return;
    // The result arrives later through the callback, so the bar is held by QPointer and skipped if
    // it was deleted meanwhile.
    QPointer<FindBar> bar(findBar_);
    page->findText(text, forward ? QWebEnginePage::FindFlags() : QWebEnginePage::FindBackward,
                   [bar](const QWebEngineFindTextResult& result) {
                       if (bar && result.numberOfMatches() == 0) bar->setNote(tr("Not found"));
                   });
}

void PageView::gotoLine(int line)
{
    EditorSheet* e = shownEditor();
    if (!e) return;
    // The start of a 1-based line, kept within the text.
    const QString all = e->text();
    int offset = 0;
    for (int n = 1; n < line; ++n) {
        const qsizetype next = all.indexOf(QLatin1Char('\n'), offset);
        if (next < 0) break;
        offset = int(next) + 1;
    }
    e->setCaretOffset(offset);
    e->setFocus();
}

}  // namespace zv::views
