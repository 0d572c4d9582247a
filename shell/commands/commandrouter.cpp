/*
 * Routes command numbers to the engine, dialog pages, page view or frame, and keeps the style,
 * font, size and address controls in step with the view. Each command is looked up with
 * findCommand; the row's enable rule decides whether it is enabled, its check rule whether it is
 * checked, and its target which run method carries it out. New, Open and opening a project file
 * share one sequence that closes the current project, asks the engine, then sets the title.
 * Failures surface as ComError and are reported under an error code.
 */
#include "commandrouter.h"

#include "blockformatnames.h"
#include "shell/commandids.h"
#include "commandtable.h"
#include "shell/shellcodes.h"
#include "shell/update/help.h"
#include "platform/ui/urlpolicy.h"
#include "shell/widgets/colorvalue.h"
#include "platform/text/text.h"

namespace zv::shell {

namespace {

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    // The cursor is turned off in the destructor, so every return or exception leaving the scope
    // restores it; copying is deleted so it is cleared only once.
    explicit WaitCursor(IFramePort& frame) : frame_(frame) { frame_.setWaitCursor(true); }
    ~WaitCursor() { frame_.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IFramePort& frame_;
};

// States 2, 3, 10 and 11 count as an open project for the ProjectOpen enable rule.
bool isOpenState(LONG state) { return state == 2 || state == 3 || state == 10 || state == 11; }

// For states 1 and 9 there is nothing to close, so the close paths skip Close.
bool isNoneState(LONG state) { return state == 1 || state == 9; }

std::string textOf(const Variant& v)
{
    // Anything other than a text after dereferencing gives an empty string, which callers treat as
    // no value.
    Variant d = v.dereferenced();
    return d.vt() == VT_BSTR ? d.bstrVal().toUtf8() : std::string();
}

// Selects the item that reads text, or shows the text when no item does.
void showInCombo(IComboView& combo, const std::string& text)
{
    // Exact, case-sensitive match; with duplicates the earliest item is selected.
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i) == text) {
            combo.setCurrentIndex(i);
            return;
        }
    }
    combo.setText(text);
}

void disableCombo(IComboView* combo)
{
    if (!combo) return;
    // The control is only touched when it needs changing, so repeated refreshes do not redraw it.
    if (combo->count() > 0 || !combo->text().empty()) combo->clear();
    if (combo->isEnabled()) combo->setEnabled(false);
}

}  // namespace

// Item index i stands for view font size i + 1; sendSize and updateSize both rely on this.
const std::vector<std::string>& fontSizeItems()
{
    static const std::vector<std::string> items{"1 (8 pt)", "2 (10pt)", "3 (12pt)", "4 (14pt)",
                                                "5 (18pt)", "6 (24pt)", "7 (36pt)"};
    return items;
}

// Skips blanks and tabs, then reads digits up to the first non-digit: "3 (12pt)" gives 3, and text
// with no leading digit gives 0. Past one billion the value is capped, so the int cast cannot
// overflow.
int leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000) return 1000000000;
    }
    return static_cast<int>(value);
}

// Only trimmed text made wholly of digits, at most nine of them, is accepted, so the value fits in
// an int: "12" gives 12, while "0", "" and "12pt" give nothing.
std::optional<int> typedSize(std::string_view text)
{
    std::string_view t = zv::text::trim(text);
    if (t.empty() || t.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1) return std::nullopt;
    return value;
}

CCommandRouter::CCommandRouter(IShellPort& shell, IFramePort& frame, IViewPort& view, IUrlOpener& opener)
    : shell_(shell), frame_(frame), opener_(opener), view_(shell, view)
{}

// Any of the four may be null. The send and update methods then do nothing for that control,
// except navigate, which falls back to the frame's kept address.
void CCommandRouter::setControls(IComboView* style, IComboView* font, IComboView* size, IEditView* address)
{
    style_ = style;
    font_ = font;
    size_ = size;
    addressBox_ = address;
}

// ---------------------------------------------------------------- rules

bool CCommandRouter::projectOpen()
{
    IZVProject* project = shell_.project();
    if (!project) return false;
    LONG state = 0;
    HRESULT hr = project->get_State(&state);
    if (FAILED(hr)) {
        // The rule runs on every refresh: one report per run of failures.
        if (!stateReported_) {
            stateReported_ = true;
            // zv::check turns the failing HRESULT into a ComError so it can take the same report
            // path as other failures.
            try {
                zv::check(hr);
            } catch (const ComError& e) {
                report(e, kCodeProjectState);
            }
        }
        return false;
    }
    // A good read re-arms the report, so the next failure is reported again.
    stateReported_ = false;
    return isOpenState(state);
}

bool CCommandRouter::hasActivePage()
{
    IZVPages* pages = shell_.pages();
    if (!pages) return false;
    ComPtr<IZVPage> page;
    // A failed call or a null page both count as no active page.
    return SUCCEEDED(pages->get_ActivePage(page.put())) && page;
}

bool CCommandRouter::isEnabled(const CommandRow& row)
{
    switch (row.enable) {
    case EnableRule::Always: return true;
    case EnableRule::View: return view_.isEnabled(row.enableNumber);
    case EnableRule::ProjectOpen: return projectOpen();
    case EnableRule::Page: return hasActivePage();
    }
    // Reached only for a value outside the four rules, which leaves the command disabled.
    return false;
}

bool CCommandRouter::onUpdateCommand(int command, CommandState& state)
{
    // Numbers absent from the table return false and leave state untouched.
    const CommandRow* row = findCommand(command);
    if (!row) return false;
    state.enabled = isEnabled(*row);
    switch (row->check) {
    case CheckRule::None: state.checked = false; break;
    // A View check shows only while the command is enabled, and it reads the same view command
    // that decides enabling.
    case CheckRule::View: state.checked = state.enabled && view_.isChecked(row->enableNumber); break;
    // For Pane and ToolBar rows, row.number is a pane or toolbar id rather than a view command.
    case CheckRule::Pane: state.checked = frame_.paneShown(row->number); break;
    case CheckRule::ToolBar: state.checked = frame_.toolBarShown(row->number); break;
    }
    return true;
}

CommandState CCommandRouter::state(int id)
{
    CommandState s;
    // An unknown id leaves s at its defaults.
    onUpdateCommand(id, s);
    return s;
}

// Reads the enabled status of Overtype, not its checked status.
bool CCommandRouter::overtypeLit() { return view_.isEnabled(view::Overtype); }

// ---------------------------------------------------------------- commands

bool CCommandRouter::onCommand(int command)
{
    // Returns true for any number in the table, whether or not execute runs it.
    if (!findCommand(command)) return false;
    execute(command);
    return true;
}

bool CCommandRouter::execute(int id)
{
    const CommandRow* row = findCommand(id);
    // The enable rule is checked again here, so a command that arrives while disabled, for
    // instance by accelerator, is dropped.
    if (!row || !isEnabled(*row)) return false;
    switch (row->target) {
    case Target::Engine: runEngine(*row); break;
    case Target::Dialog: runDialog(*row); break;
    case Target::View: runView(*row); break;
    case Target::Frame: runFrame(*row); break;
    }
    return true;
}

void CCommandRouter::runEngine(const CommandRow& row)
{
    // Project commands have their own sequences and error handling, so they return before the
    // application is fetched.
    switch (row.action) {
    case Action::NewProject: newProject(); return;
    case Action::OpenProject: openProject(); return;
    case Action::CloseProject: closeProject(); return;
    case Action::LivePage: livePage(); return;
    default: break;
    }
    IZVApplication* app = shell_.application();
    if (!app) return;
    // The first failing ZV_CHECK ends the switch and is reported under the row's own error code.
    try {
        Bstr address;
        ComPtr<IZVPage> page;
        switch (row.action) {
        case Action::NewPage: ZV_CHECK(app->NewPage(Bstr(""), page.put())); break;
        case Action::OpenPage: ZV_CHECK(app->OpenPage()); break;
        case Action::SaveAll: ZV_CHECK(app->SaveAll(-1)); break;
        case Action::SavePageAs: ZV_CHECK(app->SavePageAs()); break;
        case Action::RenameProject: ZV_CHECK(app->RenameProject()); break;
        case Action::PublishProject: ZV_CHECK(app->PublishProject(&address)); break;
        case Action::PublishPage:
            // Without a pages collection or an active page, Publish Page and Sync do nothing and
            // report nothing.
            if (IZVPages* pages = shell_.pages()) ZV_CHECK(pages->get_ActivePage(page.put()));
            if (page) ZV_CHECK(app->PublishPage(page.get(), -1, &address));
            break;
        case Action::Sync:
            if (IZVPages* pages = shell_.pages()) ZV_CHECK(pages->get_ActivePage(page.put()));
            if (page) ZV_CHECK(page->Sync());
            break;
        case Action::About: ZV_CHECK(app->ShowAbout(frame_.windowHandle())); break;
        default: break;
        }
    } catch (const ComError& e) {
        report(e, row.errorCode);
    }
}

// Publishes the active page, then opens the address it was published to. A missing application,
// pages collection or page ends quietly; a failed call is reported and nothing is opened.
void CCommandRouter::livePage()
{
    IZVApplication* app = shell_.application();
    IZVPages* pages = shell_.pages();
    if (!app || !pages) return;
    Bstr address;
    try {
        ComPtr<IZVPage> page;
        ZV_CHECK(pages->get_ActivePage(page.put()));
        if (!page) return;
        ZV_CHECK(app->PublishPage(page.get(), -1, &address));
    } catch (const ComError& e) {
        report(e, kCodePublishPage);
        return;
    }
    // The address comes from the project's settings: only web pages and local HTML files are opened.
    if (auto url = zv::ui::pageAddress(address.toUtf8())) opener_.open(*url);
}

void CCommandRouter::runDialog(const CommandRow& row)
{
    IZVProject* project = shell_.project();
    Variant arg1;
    // Insert Table gets the project's active page, or a null page when there is no project. Every
    // other dialog gets the project, which may itself be null.
    if (row.action == Action::InsertTableDialog) {
        ComPtr<IZVPage> page;
        if (project) {
            try {
                ZV_CHECK(project->get_ActivePage(page.put()));
            } catch (const ComError& e) {
                report(e, kCodeDialogPage);
                return;
            }
        }
        arg1 = Variant(static_cast<IDispatch*>(page.get()));
    } else {
        arg1 = Variant(static_cast<IDispatch*>(project));
    }
    shell_.showDialogPage(row.page, arg1);
}

void CCommandRouter::runView(const CommandRow& row)
{
    if (row.action == Action::ClosePage) {
        view_.closePage();
        return;
    }
    Variant in;
    switch (row.arg) {
    case ViewArg::None: break;
    // Sends the opposite of the current checked state: a checked Bold is sent false.
    case ViewArg::ToggleChecked: in = Variant(!view_.isChecked(row.enableNumber)); break;
    // The Go row reads the address through navigate instead of sending an argument.
    case ViewArg::AddressText: navigate(); return;
    // ShortZero sends 0 as a two-byte integer.
    case ViewArg::ShortZero: in = Variant::fromI2(0); break;
    }
    // The colour buttons send their colour through onColor.
    if (row.id == ID_FORMAT_FORECOLOR || row.id == ID_FORMAT_BACKCOLOR) return;
    view_.exec(row.number, in, row.errorCode);
}

void CCommandRouter::runFrame(const CommandRow& row)
{
    switch (row.action) {
    // Each toggle reads the frame's current visibility and flips it, so the menu check and the
    // real state stay the same.
    case Action::TogglePane: frame_.showPane(row.number, !frame_.paneShown(row.number)); break;
    case Action::ToggleToolBar: frame_.showToolBar(row.number, !frame_.toolBarShown(row.number)); break;
    case Action::ToggleStatusBar: frame_.showStatusBar(!frame_.statusBarShown()); break;
    case Action::CustomizeToolBars: frame_.customizeToolBars(); break;
    case Action::Exit: frame_.closeFrame(); break;
    case Action::Help: openHelp(opener_, programPath_); break;
    default: break;
    }
}

// ---------------------------------------------------------------- projects

void CCommandRouter::setTitleFromProject(int errorCode)
{
    // With no project the title is cleared. A failed name read keeps the old title and is reported
    // under the caller's code.
    IZVProject* project = shell_.project();
    if (!project) {
        frame_.updateTitle("");
        return;
    }
    try {
        Bstr name;
        ZV_CHECK(project->get_Name(&name));
        frame_.updateTitle(name.toUtf8());
    } catch (const ComError& e) {
        report(e, errorCode);
    }
}

// Returns true when it is fine to go on replacing the project. With onlyWhenOpen, a project in
// state 1 or 9 counts as already closed. The view is asked first, so it can stop the close; a
// failure returns false.
bool CCommandRouter::closeForNewProject(bool onlyWhenOpen, int errorCode)
{
    IZVProject* project = shell_.project();
    if (!project) return false;
    try {
        if (onlyWhenOpen) {
            LONG state = 0;
            ZV_CHECK(project->get_State(&state));
            if (isNoneState(state)) return true;
        }
        if (!view_.canClose()) return false;
        HRESULT hr = project->Close();
        ZV_CHECK(hr);
        // S_FALSE: the user kept the project; nothing more may happen.
        return hr == S_OK;
    } catch (const ComError& e) {
        report(e, errorCode);
        return false;
    }
}

ProjectOutcome CCommandRouter::newProject()
{
    // New passes true: it closes only an open project and shows no wait cursor.
    return runProjectSequence(true, kCodeNewProject, [](IZVApplication* app) { return app->NewProject(); });
}

ProjectOutcome CCommandRouter::openProject()
{
    return runProjectSequence(false, kCodeOpenProject, [](IZVApplication* app) { return app->OpenProject(0); });
}

ProjectOutcome CCommandRouter::openProjectFile(const std::string& path, std::optional<ComError>* raised)
{
    // The path is captured by reference, which holds because the lambda runs within this call.
    // When raised is given, a failure is stored there instead of being reported.
    return runProjectSequence(
        false, kCodeOpenProject, [&](IZVApplication* app) { return app->OpenProjectFile(Bstr(path)); }, raised);
}

// New, Open and a recent project share one sequence: the current project must
// close first, then the engine is asked, and the title follows what it did.
ProjectOutcome CCommandRouter::runProjectSequence(bool isNew, int errorCode,
                                                  const std::function<HRESULT(IZVApplication*)>& call,
                                                  std::optional<ComError>* raised)
{
    IZVApplication* app = shell_.application();
    // A missing application or project fails before anything is closed.
    if (!app || !shell_.project()) return ProjectOutcome::Failed;
    // Opening shows the wait cursor; New closes only a project that is open.
    std::optional<WaitCursor> wait;
    // The optional holds a wait cursor only for Open, and its destructor clears the cursor on
    // every return below.
    if (!isNew) wait.emplace(frame_);
    // Kept means the current project stayed, so the engine is never asked.
    if (!closeForNewProject(isNew, errorCode)) return ProjectOutcome::Kept;
    try {
        HRESULT hr = call(app);
        ZV_CHECK(hr);
        // A success code other than S_OK means the engine opened nothing. The title is cleared
        // because the old project is already closed.
        if (hr != S_OK) {
            frame_.updateTitle("");
            return ProjectOutcome::NotOpened;
        }
    } catch (const ComError& e) {
        frame_.updateTitle("");
        if (raised)
            *raised = e;
        else
            report(e, errorCode);
        return ProjectOutcome::Failed;
    }
    setTitleFromProject(errorCode);
    return ProjectOutcome::Opened;
}

// Closed states skip Close but still clear the title and return true. A refused close, an S_FALSE
// or a failure returns false and leaves the title.
bool CCommandRouter::closeProject()
{
    IZVProject* project = shell_.project();
    if (!project) return false;
    try {
        LONG state = 0;
        ZV_CHECK(project->get_State(&state));
        if (!isNoneState(state)) {
            if (!view_.canClose()) return false;
            HRESULT hr = project->Close();
            ZV_CHECK(hr);
            if (hr != S_OK) return false;
        }
    } catch (const ComError& e) {
        report(e, kCodeCloseProject);
        return false;
    }
    frame_.updateTitle("");
    return true;
}

// ---------------------------------------------------------------- colours and controls

void CCommandRouter::onColor(int id, COLORREF color)
{
    // Only the two colour buttons map to a view command; runView skips these ids, so a colour
    // reaches the view only here.
    LONG number = id == ID_FORMAT_FORECOLOR ? view::SetForeColor : id == ID_FORMAT_BACKCOLOR ? view::SetBackColor : 0;
    if (!number) return;
    view_.exec(number, Variant(formatColor(color)));
}

Variant CCommandRouter::showColorDialog()
{
    // Opens the colour page with the project and black as the starting colour; the page's result
    // goes back to the caller.
    return shell_.showDialogPage("\\Dialogs\\HTML\\Standard\\Color\\colordlg.html",
                                 Variant(static_cast<IDispatch*>(shell_.project())), Variant("#000000"));
}

void CCommandRouter::onControlNotify(int control, int notification)
{
    // Enter lets the size box send typed text, while a list selection does not.
    if (notification != control::kNotifyEnter) return;
    switch (control) {
    case control::Font: sendFont(); break;
    case control::Size: sendSize(true); break;
    case control::Style: sendStyle(); break;
    case control::Address: navigate(); break;
    default: break;
    }
}

void CCommandRouter::onComboSelected(int control)
{
    switch (control) {
    case control::Font: sendFont(); break;
    case control::Size: sendSize(false); break;
    case control::Style: sendStyle(); break;
    default: break;
    }
}

void CCommandRouter::sendFont()
{
    if (!font_) return;
    int index = font_->currentIndex();
    // A selected item wins over the typed text; an empty name is dropped.
    std::string name = index >= 0 ? font_->itemText(index) : font_->text();
    if (name.empty()) return;
    view_.exec(view::SetFontName, Variant(name));
}

void CCommandRouter::sendSize(bool fromEnter)
{
    if (!size_) return;
    int index = size_->currentIndex();
    if (index >= 0) {
        // Index 0 is size 1, so picking "3 (12pt)" at index 2 sends 3.
        view_.exec(view::SetFontSize, Variant(int32_t(index + 1)));
        return;
    }
    // A selection change with no item chosen sends nothing.
    if (!fromEnter) return;
    // A typed text that is not a number is ignored rather than sent as size 0.
    if (auto size = typedSize(size_->text())) view_.exec(view::SetFontSize, Variant(int32_t(*size)));
}

void CCommandRouter::sendStyle()
{
    if (!style_) return;
    int index = style_->currentIndex();
    std::string name = index >= 0 ? style_->itemText(index) : style_->text();
    if (name.empty()) return;
    view_.exec(view::SetBlockFmt, Variant(name));
}

void CCommandRouter::navigate()
{
    // Nothing is sent while the view refuses Navigate; without an address box the frame's kept
    // address is sent.
    if (!view_.isEnabled(view::Navigate)) return;
    std::string text = addressBox_ ? addressBox_->text() : frame_.keptAddress();
    view_.exec(view::Navigate, Variant(text));
}

void CCommandRouter::updateControls()
{
    updateStyle();
    updateFont();
    updateSize();
    updateAddress();
}

void CCommandRouter::updateFont()
{
    if (!font_) return;
    if (!view_.isEnabled(view::GetFontName)) {
        disableCombo(font_);
        return;
    }
    if (!font_->isEnabled()) font_->setEnabled(true);
    // The family list is loaded on the first enabled refresh, and only when fontFamilies_ is set.
    if (font_->count() == 0 && fontFamilies_) font_->setItems(fontFamilies_());
    // While the user is typing, the combo is left alone, so refreshes do not overwrite the edit.
    if (font_->isBeingEdited()) return;
    std::string name = textOf(view_.execQuietly(view::GetFontName));
    // An empty name, or one already shown, leaves the combo untouched.
    if (!name.empty() && name != font_->text()) showInCombo(*font_, name);
}

void CCommandRouter::updateSize()
{
    if (!size_) return;
    if (!view_.isEnabled(view::GetFontSize)) {
        disableCombo(size_);
        return;
    }
    if (!size_->isEnabled()) size_->setEnabled(true);
    if (size_->count() == 0) size_->setItems(fontSizeItems());
    if (size_->isBeingEdited()) return;
    Variant v = view_.execQuietly(view::GetFontSize).dereferenced();
    // An empty, null or non-integer size leaves the combo as it is.
    if (v.isEmpty() || v.isNull() || v.changeType(VT_I4) != S_OK) return;
    int size = v.lVal();
    // Sizes below 1 are ignored, and no change is needed when the size equals the leading number
    // of the current text, such as 3 against "3 (12pt)".
    if (size < 1 || size == leadingNumber(size_->text())) return;
    // A size beyond the list, such as 9 with seven items, is shown as plain text; any other size
    // selects item size - 1.
    if (size > size_->count())
        size_->setText(std::to_string(size));
    else
        size_->setCurrentIndex(size - 1);
}

void CCommandRouter::updateStyle()
{
    if (!style_) return;
    Variant current;
    if (view_.isEnabled(view::GetBlockFmt)) current = view_.execQuietly(view::GetBlockFmt).dereferenced();
    // Anything other than a text disables the combo, including the empty variant left when
    // GetBlockFmt is disabled.
    if (current.vt() != VT_BSTR) {
        disableCombo(style_);
        return;
    }
    if (!style_->isEnabled()) style_->setEnabled(true);
    // The names are requested only while the combo is empty, by handing the view a names object to
    // fill.
    if (style_->count() == 0) {
        ComPtr<IDEGetBlockFmtNamesParam> names = createBlockFormatNames();
        Variant out = view_.execQuietly(view::GetBlockFmtNames, Variant(static_cast<IDispatch*>(names.get())));
        Variant filled;
        names->get_Names(&filled);
        std::vector<std::string> items = textsOf(filled);
        // When the object stays empty, the command's direct result is tried instead.
        if (items.empty()) items = textsOf(out);
        if (!items.empty()) style_->setItems(items);
    }
    if (style_->isBeingEdited()) return;
    std::string name = current.bstrVal().toUtf8();
    if (!name.empty() && name != style_->text()) showInCombo(*style_, name);
}

void CCommandRouter::updateAddress()
{
    if (!addressBox_) return;
    // With Navigate disabled, the box is emptied and disabled.
    if (!view_.isEnabled(view::Navigate)) {
        if (!addressBox_->text().empty()) addressBox_->setText("");
        if (addressBox_->isEnabled()) addressBox_->setEnabled(false);
        return;
    }
    if (!addressBox_->isEnabled()) addressBox_->setEnabled(true);
    std::string kept = frame_.keptAddress();
    // After the frame marks its address as changed, takeAddress consumes that change and the box
    // is overwritten. Otherwise the box is brought back in step only while the view has focus, so
    // text typed into the box survives refreshes.
    if (frame_.addressChanged()) {
        frame_.takeAddress();
        addressBox_->setText(kept);
    } else if (view_.hasFocus() && addressBox_->text() != kept) {
        addressBox_->setText(kept);
    }
}

}  // namespace zv::shell
