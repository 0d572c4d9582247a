/*
 * Makes an EditView usable as a COM control for a host application and passes text, selection,
 * commands and events between the two. SetZorvane binds it to the host's application object and
 * fills app_, project_, options_, statusBar_ and translations_, then advises a sink so option
 * changes of editor subfolders rerun applyOptions. SetLang registers and selects a language, after
 * which applyOptions writes the host's options into the shared LanguageConfig and notifies
 * Languages, whose signal refreshes the view. The control owns the view and lends it to an
 * EditorFrame while a window exists; finalRelease tears down the window, the sink, the liveness
 * token and the view in that order. caretMoved, contextMenuRequested and textChanged fire
 * _DZVEditorEvents to connected clients.
 */
#include "zveditorctrl.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <filesystem>

#include "blocks.h"
#include "common/zvviews.h"
#include "editorfile.h"
#include "editorlog.h"
#include "languages.h"
#include "platform/com/errorinfo.h"
#include "platform/com/sink.h"
#include "platform/com/outparam.h"
#include "platform/paths/paths.h"
#include "platform/ui/messagebox.h"

namespace zv::editor {

namespace {

// Both conversions go through std::u16string by length, so a NUL inside the text is carried over
// rather than ending it.
QString qstr(const Bstr& b) { return QString::fromStdU16String(std::u16string(b.view())); }
Bstr bstr(const QString& s) { return Bstr(s.toStdU16String()); }
// COM's true is VARIANT_TRUE (all bits set), not 1, so every boolean handed to the host goes
// through here.
VARIANT_BOOL vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The control's window: a sunken frame that the view fills. The view belongs
// to the control, so the frame gives it back before it goes.
class EditorFrame : public QFrame {
public:
    // The view is moved into this frame's layout, and focus given to the frame is passed on to the
    // view.
    EditorFrame(CZVEditorCtrl* ctrl, EditView* view, QWidget* parent) : QFrame(parent), ctrl_(ctrl), view_(view)
    {
        setObjectName(QStringLiteral("_ZVEditHost"));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(view);
        view->show();
        setFocusProxy(view);
    }
    // The view is detached before QFrame deletes its children, or the control's view would die
    // with the window; if the view is already deleted, the QPointer is null and this step is
    // skipped. The control is then told that its window is gone.
    ~EditorFrame() override
    {
        if (view_) {
            view_->hide();
            view_->setParent(nullptr);
        }
        ctrl_->windowDestroyed();
    }

private:
    CZVEditorCtrl* ctrl_;
    // A QPointer, so it turns null once finalRelease deletes the view.
    QPointer<EditView> view_;
};

// The user's own overrides of the language files.
std::string userProfile() { return (zv::paths::configDir() / "ZVEditor.ini").string(); }

}  // namespace

// The view is the connection's context, so the lambda is dropped when the view is deleted; a
// change to a configuration this view does not use is ignored.
CZVEditorCtrl::CZVEditorCtrl()
{
    addConnectionPoint(uuidof<_DZVEditorEvents>());
    view_ = new EditView(this);
    view_->setObjectName(QStringLiteral("_ZVEditCtrl"));
    EditView* view = view_;
    QObject::connect(&Languages::instance(), &Languages::changed, view, [view](LanguageConfig* config) {
        if (view->config().get() == config) view->refreshConfig();
    });
}

CZVEditorCtrl::~CZVEditorCtrl() = default;

// DestroyControlWindow runs the frame's destructor, which hands the view back and reports a failed
// unadvise. The second disconnectSink then finds no cookie. Resetting alive_ expires the weak
// pointer held by any sink the store still keeps, so it returns before touching this. Deleting
// through the QPointer also copes with a view that is already gone.
void CZVEditorCtrl::finalRelease()
{
    DestroyControlWindow();
    disconnectSink(false);
    alive_.reset();
    delete view_.data();
    disconnectAll();
}

// The cookie and the sink are cleared whatever the unadvise returned, so a later SetZorvane can
// advise afresh; report decides only whether a failure is logged.
void CZVEditorCtrl::disconnectSink(bool report)
{
    HRESULT hr = E_FAIL;
    if (cookie_ && options_) hr = zv::unadvise(options_.get(), uuidof<_IZVOptionEvents>(), cookie_);
    if (FAILED(hr) && report) logCode(19);
    cookie_ = 0;
    sink_ = nullptr;
}

void CZVEditorCtrl::windowDestroyed() { disconnectSink(true); }

// With no view (after finalRelease) there is nothing to host, so null is returned and code 39
// logged.
QWidget* CZVEditorCtrl::createControlWidget(QWidget* parent)
{
    if (!view_) {
        logCode(39);
        return nullptr;
    }
    return new EditorFrame(this, view_, parent);
}

// Keys are offered to the view before the host handles them; without a view none is claimed.
bool CZVEditorCtrl::translateKey(const QKeyEvent& e) { return view_ && view_->preTranslate(e); }

// --- properties -------------------------------------------------------------

HRESULT CZVEditorCtrl::get_EnableZVBlocks(VARIANT_BOOL* pVal) { return zv::copyOut(vb(enableBlocks_), pVal); }

// Any nonzero value counts as true; the view starts or stops its blocks at once.
HRESULT CZVEditorCtrl::put_EnableZVBlocks(VARIANT_BOOL newVal)
{
    enableBlocks_ = newVal != VARIANT_FALSE;
    view_->setBlocksEnabled(enableBlocks_);
    dirty_ = true;
    return S_OK;
}

// By length both ways: a NUL is a character of the text like any other.
HRESULT CZVEditorCtrl::get_text(Bstr* pVal)
{
    // The document bytes are UTF-8 and are converted to UTF-16 for the host.
    return zv::copyOut(bstr(QString::fromUtf8(view_->documentBytes())), pVal);
}

// forcedModified_ makes get_modified report true whatever the view's own flag says, until
// put_modified(false) or a save or load clears it.
HRESULT CZVEditorCtrl::put_text(const Bstr& newVal)
{
    takeText(qstr(newVal));
    // The host's text replaces the document: there is nothing before it to undo.
    view_->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    forcedModified_ = true;
    dirty_ = true;
    return S_OK;
}

HRESULT CZVEditorCtrl::get_modified(VARIANT_BOOL* pVal)
{
    // Modified when either the host forced it or the view's own flag is set.
    return zv::copyOut(vb(forcedModified_ || view_->isModified()), pVal);
}

// False clears both flags; true sets only the forced flag and leaves the view's flag alone.
HRESULT CZVEditorCtrl::put_modified(VARIANT_BOOL newVal)
{
    forcedModified_ = newVal != VARIANT_FALSE;
    if (!forcedModified_) view_->setModified(false);
    dirty_ = forcedModified_;
    return S_OK;
}

HRESULT CZVEditorCtrl::get_CursorPos(LONG* pVal) { return zv::copyOut(view_->caretIndex(), pVal); }

HRESULT CZVEditorCtrl::put_CursorPos(LONG newVal)
{
    // An empty text has no character to place the caret on.
    if (view_->isEmptyText()) return S_OK;
    // An index that names no character leaves the caret where it is.
    auto lc = view_->lineColumnOfIndex(newVal);
    if (!lc) return S_OK;
    // The view is scrolled first, only when scrollFor gives a new top line for the caret's line
    // and the visible range; the caret is placed after.
    if (auto top = scrollFor(lc->first, view_->firstVisible(), view_->lastVisible())) view_->setTopLine(*top);
    view_->placeCaret(lc->first, lc->second);
    return S_OK;
}

// --- binding ------------------------------------------------------------------

HRESULT CZVEditorCtrl::SetZorvane(IUnknown* pZorvane)
{
    // A null argument is accepted and changes nothing.
    if (!pZorvane) return S_OK;
    ComPtr<IZVApplication> app;
    HRESULT hr = pZorvane->QueryInterface(uuidof<IZVApplication>(), app.putVoid());
    // A missing IZVApplication, or a success that gives a null pointer, is logged and reported as
    // E_POINTER; any other failure is passed back as is.
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !app)) {
        logCode(29);
        return E_POINTER;
    }
    if (FAILED(hr)) return hr;
    // A second call binds anew: the old store no longer tells this control of changes.
    disconnectSink(false);
    app_ = app;

    ComPtr<IZVProject> project;
    if (FAILED(hr = app_->get_Project(project.put()))) return hr;
    project_ = project;
    // A missing project is only logged: binding goes on, and selectLanguage then sets no comment
    // token.
    if (!project_) logCode(30);

    ComPtr<IDispatch> options;
    if (FAILED(hr = app_->get_Options(options.put()))) return hr;
    ComPtr<IOptionsData> data;
    if (options) options->QueryInterface(uuidof<IOptionsData>(), data.putVoid());
    // From here on, a missing part ends binding with S_OK, and the members after it keep whatever
    // an earlier call set; without an options store, for example, no sink is advised.
    if (!data) {
        logCode(31);
        return S_OK;
    }
    options_ = data;

    ComPtr<IZVStatusBar> statusBar;
    if (FAILED(hr = app_->get_StatusBar(statusBar.put()))) return hr;
    if (!statusBar) {
        logCode(96);
        return S_OK;
    }
    statusBar_ = statusBar;

    ComPtr<IDispatch> translations;
    if (FAILED(hr = app_->get_Translations(translations.put()))) return hr;
    ComPtr<IZVTranslations> lang;
    if (translations) translations->QueryInterface(uuidof<IZVTranslations>(), lang.putVoid());
    if (!lang) {
        logCode(32);
        return S_OK;
    }
    translations_ = lang;

    // Option changes of the editor's two subfolders apply at once.
    // The store may keep the sink after a failed unadvise: it must not reach a control that is gone.
    std::weak_ptr<bool> alive = alive_;
    // The lambda holds a raw this, which is why it checks the weak pointer first. The folder may
    // arrive by reference and is dereferenced; only a BSTR that names an editor subfolder
    // reapplies the options.
    sink_ = zv::makeDispatchSink(uuidof<_IZVOptionEvents>(), [this, alive](DISPID id, std::vector<Variant>& args) {
        if (alive.expired()) return S_OK;
        if (id == DISPID_OptionsChanged && !args.empty()) {
            Variant folder = args[0].isByRef() ? args[0].dereferenced() : args[0];
            if (folder.vt() == VT_BSTR && isEditorSubfolder(qstr(folder.bstrVal()))) applyOptions();
        }
        return S_OK;
    });
    // After a failed advise the cookie and sink are cleared so that disconnectSink tries no
    // unadvise; binding still counts as done.
    if (FAILED(zv::advise(options_.get(), uuidof<_IZVOptionEvents>(), sink_.get(), &cookie_))) {
        cookie_ = 0;
        sink_ = nullptr;
        logCode(34);
    }
    return S_OK;
}

// The message is taken from the application's LastError first, then from the thread's IErrorInfo;
// when neither has text, only the code is logged.
void CZVEditorCtrl::reportComError(int code)
{
    Bstr last;
    if (app_) app_->get_LastError(&last);
    std::string text = last.toUtf8();
    if (text.empty()) {
        ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, info.put()) == S_OK && info) {
            Bstr description;
            info->GetDescription(&description);
            text = description.toUtf8();
        }
    }
    if (text.empty()) {
        logCode(code);
        return;
    }
    MessageBox(GetActiveWindow(), text, "Error", MB_OK | MB_ICONERROR);
}

HRESULT CZVEditorCtrl::SetLang(const Bstr& strLangID, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    // Cleared so that reportComError cannot show an IErrorInfo left over from an earlier call.
    zv::clearErrorInfo();
    const QString name = qstr(strLangID);
    if (!options_) {
        reportComError(40);
        return S_OK;
    }
    // languages_ records the names this control has registered, so each language is registered
    // once and later calls only select it.
    if (!languages_.count(name)) {
        // The name comes from the host: it names a file of the Editor folder and nothing else.
        if (!zv::paths::isPlainName(name.toStdString())) {
            logCode(40);
            return S_OK;
        }
        Bstr components;
        if (FAILED(options_->get_item(Bstr("paths"), Bstr("components"), &components))) {
            reportComError(40);
            return S_OK;
        }
        // For name "Basic" the file is "Editor\Basic.ini" below the components path; the resolved
        // path is used when resolveInside finds one, otherwise the plain join.
        const std::string relative = "Editor\\" + name.toStdString() + ".ini";
        const std::filesystem::path folder = components.toUtf8();
        auto found = zv::paths::resolveInside(folder, relative);
        const std::string file = (found ? *found : zv::paths::join(folder, relative)).string();
        const QString prefix = name + QLatin1Char('\\');
        // The loader reads the language file first and then the user's profile with the prefix
        // name plus backslash ("Basic\"), so the profile's entries are read after the file's.
        Languages::instance().registerLanguage(name, [file, prefix](LanguageConfig& c) {
            readLanguageFile(c, file);
            readUserLayer(c, userProfile(), prefix);
        });
        languages_[name] = name;
    }
    if (!selectLanguage(name)) {
        reportComError(40);
        return S_OK;
    }
    *pVal = vb(applyOptions());
    return S_OK;
}

// An unknown name returns true with the view unchanged. HTML always gets "//" when a project is
// bound; any other language takes the project's code language's "comment" attribute. A failure
// there returns false after the view has already switched to the new configuration.
bool CZVEditorCtrl::selectLanguage(const QString& name)
{
    std::shared_ptr<LanguageConfig> config = Languages::instance().select(name);
    if (!config) return true;  // no such configuration: nothing changes
    view_->useConfig(config);
    if (!project_) return true;
    if (name.compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0) {
        view_->setCommentToken(QStringLiteral("//"));
        return true;
    }
    ComPtr<IZVCodeLanguage> language;
    if (FAILED(project_->get_CodeLanguage(language.put())) || !language) return false;
    Bstr comment;
    if (FAILED(language->get_Attribute(Bstr("comment"), &comment))) return false;
    view_->setCommentToken(qstr(comment));
    return true;
}

// Options are read in a fixed order, and the first failed read stops the rest. failed() still
// notifies Languages, so the values set before the failure reach every view that uses this
// configuration.
bool CZVEditorCtrl::applyOptions()
{
    if (!options_) {
        reportComError(41);
        return false;
    }
    std::shared_ptr<LanguageConfig> config = view_->config();
    auto read = [&](const char* folder, const char* name, QString* value) {
        Bstr v;
        if (FAILED(options_->get_item(Bstr(folder), Bstr(name), &v))) return false;
        *value = qstr(v);
        return true;
    };
    auto failed = [&] {
        reportComError(41);
        Languages::instance().notifyChanged(config.get());
        return false;
    };
    QString v;
    if (!read("CodeEditor", "TabWidth", &v)) return failed();
    if (int tab = optionNumber(v, 4); tab > 0) config->tabSize = tab;  // 0 keeps the previous width
    if (!read("CodeEditor", "LineNumeration", &v)) return failed();
    // Line numbers and whitespace are shown only for a value optionTrueOnly accepts, while
    // auto-indent stays on unless optionFalseOnly matches.
    view_->setLineNumbers(optionTrueOnly(v));
    if (!read("CodeEditor", "AutoIndent", &v)) return failed();
    config->autoIndent = !optionFalseOnly(v);
    if (!read("CodeEditor", "ShowWhitespace", &v)) return failed();
    config->showWhitespace = optionTrueOnly(v);
    if (!read("CodeEditor", "Font", &v)) return failed();
    // An empty Font falls back to Courier New; a Size that is not positive keeps the previous
    // size.
    config->fontFace = v.isEmpty() ? QStringLiteral("Courier New") : v;
    if (!read("CodeEditor", "Size", &v)) return failed();
    if (int size = optionNumber(v, 9); size > 0) config->fontSize = size;
    QString colors[4];
    const char* names[4] = {"NormalTextForeground", "NormalTextBackground", "ZorvaneBlocksForeground",
                            "ZorvaneBlocksBackground"};
    // All four colours are read before any is applied, so a failed read leaves the text and block
    // colours as they were.
    for (int i = 0; i < 4; ++i)
        if (!read("CodeEditor\\Syntax", names[i], &colors[i])) return failed();
    // Automatic is turned off so that the configured colours are the ones drawn; the defaults are
    // 0x000000 on 0xFFFFFF for text and 0x000000 on 0xEBEBEB for blocks.
    ColorGroup& text = config->groups[config->textGroup];
    text.foreground = optionColor(colors[0], 0x000000);
    text.background = optionColor(colors[1], 0xFFFFFF);
    text.foregroundAutomatic = text.backgroundAutomatic = false;
    view_->setBlockColors(optionColor(colors[2], 0x000000), optionColor(colors[3], 0xEBEBEB));
    // This emits Languages::changed, which the constructor's connection turns into refreshConfig
    // on this view.
    Languages::instance().notifyChanged(config.get());
    return true;
}

// --- files and selection ------------------------------------------------------

HRESULT CZVEditorCtrl::SaveFile(const Bstr& szPathName, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    const QString path = qstr(szPathName);
    auto warn = [](const QString& text) {
        MessageBox(GetActiveWindow(), text.toStdString(), "Save", MB_OK | MB_ICONEXCLAMATION);
        return S_OK;
    };
    // Written back in the encoding the file was read in; no character is dropped on the way.
    std::optional<QByteArray> bytes = encodeFileText(view_->documentBytes(), encoding_);
    // Encoding happens before anything is written, so a text the file's encoding cannot hold
    // leaves the file on disk untouched.
    if (!bytes)
        return warn(QStringLiteral("The file '%1' was read in the Windows-1252 code page, which cannot hold every "
                                   "character of the text. Nothing was saved.")
                        .arg(path));
    QString why;
    // Each failure is shown to the user and ends with S_OK and pVal false; only a saved file
    // clears the modified flags.
    switch (writeTextFile(path, *bytes, &why)) {
    case SaveResult::ReadOnly:
        return warn(
            QStringLiteral("The file '%1' exists and is read-only. Please save to a different filename.").arg(path));
    case SaveResult::Failed: return warn(why);
    case SaveResult::Saved: break;
    }
    view_->setModified(false);
    forcedModified_ = false;
    *pVal = VARIANT_TRUE;
    return S_OK;
}

HRESULT CZVEditorCtrl::LoadFile(const Bstr& szPathName, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    QString why;
    // An empty reason means there is nothing to tell the user, so no message box is shown.
    std::optional<FileText> file = readTextFile(qstr(szPathName), &why);
    if (!file) {
        if (!why.isEmpty()) MessageBox(GetActiveWindow(), why.toStdString(), "Open", MB_OK | MB_ICONEXCLAMATION);
        return S_OK;
    }
    // Kept so that SaveFile writes in the same encoding.
    encoding_ = file->encoding;
    // The bytes go to the editor as they are: no round trip through a QString.
    if (auto mode = eolModeOf(file->utf8)) view_->setEolMode(QsciScintilla::EolMode(*mode));
    const bool readOnly = view_->isReadOnly();
    // Read-only is lifted only while the text is put in and restored afterwards.
    view_->setReadOnly(false);
    // Nothing before the file's text can be undone: no copy of it is kept for undo.
    view_->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0UL);
    view_->SendScintilla(QsciScintilla::SCI_CLEARALL);
    // By length: a NUL byte is text like any other.
    view_->SendScintilla(QsciScintilla::SCI_APPENDTEXT, static_cast<unsigned long>(file->utf8.size()),
                         file->utf8.constData());
    view_->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 1UL);
    view_->setReadOnly(readOnly);
    // Clears whatever was recorded before collection was turned off, so undo cannot go back past
    // the loaded file.
    view_->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    view_->setModified(false);
    forcedModified_ = false;
    *pVal = VARIANT_TRUE;
    return S_OK;
}

// Replaces the whole document like LoadFile but leaves undo alone: put_text empties the undo
// buffer itself after calling this.
void CZVEditorCtrl::takeText(const QString& text)
{
    // New lines are written the way the text writes them.
    if (auto mode = eolModeOf(text)) view_->setEolMode(QsciScintilla::EolMode(*mode));
    const QByteArray utf8 = text.toUtf8();
    const bool readOnly = view_->isReadOnly();
    view_->setReadOnly(false);
    view_->SendScintilla(QsciScintilla::SCI_CLEARALL);
    view_->SendScintilla(QsciScintilla::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    view_->setReadOnly(readOnly);
}

HRESULT CZVEditorCtrl::GetSel(LONG* nStartChar, LONG* nEndChar)
{
    if (!nStartChar || !nEndChar) return E_POINTER;
    *nStartChar = *nEndChar = 0;
    // Without a selection both ends are reported as 0.
    if (!view_->hasSelectedText()) return S_OK;
    *nStartChar = view_->indexOfPosition(view_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    *nEndChar = view_->indexOfPosition(view_->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
    return S_OK;
}

HRESULT CZVEditorCtrl::SetSel(LONG nStartChar, LONG nEndChar, VARIANT_BOOL bNoScroll)
{
    // The top line is taken before selecting, because setting the selection may scroll.
    const int top = view_->firstVisible();
    const long length = view_->textIndexLength();
    // Indexes outside the text are kept within it; one between the halves of a
    // surrogate pair names no character and leaves the selection alone.
    auto start = view_->positionOfIndex(std::clamp<long>(nStartChar, 0, length));
    // For example, with a text of length 10, (-5, 20) becomes (0, 10) and selects everything.
    auto end = view_->positionOfIndex(std::clamp<long>(nEndChar, 0, length));
    if (!start || !end) return S_OK;
    view_->SendScintilla(QsciScintilla::SCI_SETSEL, *start, *end);
    // Any nonzero bNoScroll puts the view back at the top line it had.
    if (bNoScroll != VARIANT_FALSE) view_->setTopLine(top);
    return S_OK;
}

HRESULT CZVEditorCtrl::ReplaceSel(const Bstr& lpszNewText, VARIANT_BOOL)
{
    // A read-only view is left alone and the call still reports success.
    if (view_->isReadOnly()) return S_OK;
    view_->replaceSelectedText(qstr(lpszNewText));
    return S_OK;
}

HRESULT CZVEditorCtrl::InsertText(LONG nIndex, const Bstr& szText, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    long position = 0;
    // -1 means the start of the selection, or with no selection the start of the caret's line.
    if (nIndex == -1) {
        if (view_->hasSelectedText()) {
            position = view_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
        } else {
            position = view_->positionOf(view_->caretLineColumn().first, 0);
        }
    } else {
        auto at = view_->positionOfIndex(nIndex);
        // An index that names no character inserts nothing and reports false.
        if (!at) return S_OK;
        position = *at;
    }
    // Checked after the position is worked out, so a read-only view reports false in both cases.
    if (view_->isReadOnly()) return S_OK;
    const QByteArray bytes = qstr(szText).toUtf8();
    view_->SendScintilla(QsciScintilla::SCI_INSERTTEXT, static_cast<unsigned long>(position), bytes.constData());
    dirty_ = true;
    *pVal = VARIANT_TRUE;
    return S_OK;
}

// --- commands and blocks ------------------------------------------------------

HRESULT CZVEditorCtrl::QueryStatus(LONG cmdID, LONG* pVal)
{
    // The status for cmdID is derived from the view's current edit state.
    return zv::copyOut(commandStatus(cmdID, view_->editState()), pVal);
}

HRESULT CZVEditorCtrl::ExecCommand(LONG cmdID, LONG, const Variant&, Variant* pVal)
{
    if (pVal) *pVal = Variant();
    // Cut and paste are skipped on a read-only view, and cut also when nothing is selected;
    // unknown IDs are ignored and every call returns S_OK.
    switch (cmdID) {
    case DECMD_COPY: view_->copySelection(); break;
    case DECMD_CUT:
        if (view_->hasSelectedText() && !view_->isReadOnly()) view_->cut();
        break;
    case DECMD_DELETE: view_->deleteSelection(); break;
    case DECMD_FINDTEXT: view_->openFindDialog(false); break;
    case DECMD_PASTE:
        if (!view_->isReadOnly()) view_->paste();
        break;
    case DECMD_REDO: view_->redo(); break;
    case DECMD_SELECTALL: view_->selectAll(); break;
    case DECMD_UNDO: view_->undo(); break;
    case VIEWCMD_REPLACE: view_->openFindDialog(true); break;
    case VIEWCMD_GOTO: view_->openGoToLine(); break;
    case VIEWCMD_FINDNEXT: view_->findNextCommand(); break;
    default: break;
    }
    return S_OK;
}

HRESULT CZVEditorCtrl::NavigateBlock(const Bstr& strBlockName, const Bstr& strComponentID, VARIANT_BOOL* pVal)
{
    // The view's answer to whether the block was found is handed back as a COM boolean.
    return zv::copyOut(vb(view_->navigateBlock(qstr(strBlockName), qstr(strComponentID))), pVal);
}

HRESULT CZVEditorCtrl::SetContextObject(IDispatch* pObj)
{
    if (!pObj) return S_OK;
    ComPtr<IZVContextObject> context;
    HRESULT hr = pObj->QueryInterface(uuidof<IZVContextObject>(), context.putVoid());
    // An object without IZVContextObject is ignored; a failure to read its "comment" attribute is
    // passed back.
    if (hr == E_NOINTERFACE) return S_OK;
    if (FAILED(hr)) return hr;
    if (!context) return S_OK;
    Bstr comment;
    if (FAILED(hr = context->get_Attribute(Bstr("comment"), &comment))) return hr;
    view_->setCommentToken(qstr(comment));
    return S_OK;
}

// --- events -------------------------------------------------------------------

void CZVEditorCtrl::caretMoved(int index, int line, int column)
{
    fire(uuidof<_DZVEditorEvents>(), dispid::OnCursorPosChanged, {Variant(int32_t(index))});
    if (statusBar_) {
        const std::string text = "Ln " + std::to_string(line + 1) + ", Col " + std::to_string(column + 1);
        statusBar_->SetData(1, Variant(text));  // a failure must not disturb editing
    }
}

void CZVEditorCtrl::contextMenuRequested(QWidget* window, const QPoint& globalPos)
{
    // The window travels as a 32-bit number, as the event declares it.
    const auto handle = int32_t(reinterpret_cast<intptr_t>(window) & 0x7FFFFFFF);
    fire(uuidof<_DZVEditorEvents>(), dispid::OnContextMenu,
         {Variant(handle), Variant(int32_t(globalPos.x())), Variant(int32_t(globalPos.y()))});
}

// No details are sent; listeners read whatever they need back from the control.
void CZVEditorCtrl::textChanged() { fire(uuidof<_DZVEditorEvents>(), dispid::OnChanged); }

QString CZVEditorCtrl::translate(const QString& key)
{
    // An empty string comes back when no translations are bound or the lookup fails, so callers
    // need text of their own to fall back on.
    if (!translations_) return {};
    Bstr text;
    if (FAILED(translations_->get_resourceString(bstr(key), &text))) return {};
    return qstr(text);
}

}  // namespace zv::editor
