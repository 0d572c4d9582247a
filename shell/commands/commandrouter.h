#pragma once
// CCommandRouter: runs every command of the menus, toolbars and accelerators
// (commandtable.h) against the engine, the page view, the dialog pages or the
// frame, answers their enabled and checked states, runs the project sequences,
// sends the colours and the Formatting and Web Bar controls' values to the
// view and keeps those controls up to date.
//
// The frame creates one router, gives it its ports and the toolbar controls,
// adds it to its routers (ICommandRouter: onCommand for a triggered command,
// onUpdateCommand when it refreshes its actions) and calls updateControls()
// from its refresh timer. The frame keeps the page's address (IFramePort).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commandtable.h"
#include "controlports.h"
#include "ports.h"
#include "viewcalls.h"
#include "icommandrouter.h"
#include "platform/ui/dialogs.h"

namespace zv::shell {

// How a project sequence ended.
enum class ProjectOutcome {
    Opened,     // a project is open afterwards; the title has its name
    NotOpened,  // the engine answered other than S_OK; the title has no project
    Kept,       // the open project could not be closed (the page or the project was kept)
    Failed,     // an error was raised and reported
};

class CCommandRouter : public ICommandRouter {
public:
    CCommandRouter(IShellPort& shell, IFramePort& frame, IViewPort& view, IUrlOpener& opener);

    // The toolbar controls; any may be null (not created, or gone).
    void setControls(IComboView* style, IComboView* font, IComboView* size, IEditView* address);
    // The names of the display's font families, asked when the font box is filled.
    void setFontFamilies(std::function<std::vector<std::string>()> families) { fontFamilies_ = std::move(families); }
    // The program's own path, whose help file the Help command opens.
    void setProgramPath(std::string path) { programPath_ = std::move(path); }

    // ICommandRouter: true when the router knows the command (it ran it when enabled).
    bool onCommand(int command) override;
    // ICommandRouter: true when the router knows the command (state filled).
    bool onUpdateCommand(int command, CommandState& state) override;
    // The command's state; disabled and unchecked for commands the router does not know.
    CommandState state(int id);
    // Runs a command; false when the router does not know it or it is disabled.
    bool execute(int id);

    // The main part of a colour button (21449 text, 21450 background) sent its colour.
    void onColor(int id, COLORREF color);
    // A toolbar control notified the frame; only Enter (513) of the four controls acts.
    void onControlNotify(int control, int notification);
    // The selection of a combo box changed (the user picked an item).
    void onComboSelected(int control);
    // Brings the style, font and size boxes and the address box up to date with the view.
    void updateControls();
    // The status bar's OVR pane is lit while this holds.
    bool overtypeLit();
    // The colour dialog page for "More colors...": its result, or an empty VARIANT.
    Variant showColorDialog();

    // The project sequences, also used by the recent projects menu.
    ProjectOutcome newProject();
    ProjectOutcome openProject();
    // raised: when given, an error that OpenProjectFile raised is handed back here
    // unreported (the recent projects menu drops the entry first).
    ProjectOutcome openProjectFile(const std::string& path, std::optional<ComError>* raised = nullptr);
    // Closes the open project; true when none is open afterwards (the title then has no project).
    bool closeProject();

private:
    ProjectOutcome runProjectSequence(bool isNew, int errorCode, const std::function<HRESULT(IZVApplication*)>& call,
                                      std::optional<ComError>* raised = nullptr);
    bool isEnabled(const CommandRow& row);
    bool projectOpen();
    bool hasActivePage();
    void runEngine(const CommandRow& row);
    void runDialog(const CommandRow& row);
    void runView(const CommandRow& row);
    void runFrame(const CommandRow& row);
    void livePage();
    void setTitleFromProject(int errorCode);
    // Closes the project for New, Open or a recent project; false when it stays open.
    bool closeForNewProject(bool onlyWhenOpen, int errorCode);
    void sendFont();
    void sendSize(bool fromEnter);
    void sendStyle();
    void navigate();
    void updateFont();
    void updateSize();
    void updateStyle();
    void updateAddress();
    void report(const ComError& e, int code) { shell_.reportComError(e, code); }

    IShellPort& shell_;
    IFramePort& frame_;
    IUrlOpener& opener_;
    CViewCalls view_;
    IComboView* style_ = nullptr;
    IComboView* font_ = nullptr;
    IComboView* size_ = nullptr;
    IEditView* addressBox_ = nullptr;
    std::function<std::vector<std::string>()> fontFamilies_;
    std::string programPath_;
    bool stateReported_ = false;
};

// The font sizes the size box offers; item n (from 0) is size n + 1.
const std::vector<std::string>& fontSizeItems();
// The decimal number a text begins with (after blanks); 0 when none, as the size box compares.
int leadingNumber(std::string_view text);
// A size typed into the size box: the text must be a whole positive decimal number.
std::optional<int> typedSize(std::string_view text);

}  // namespace zv::shell
