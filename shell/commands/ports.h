#pragma once
// What the command router and the other shell parts need of the program around
// them: the application's services and engine objects, the page view, the frame
// and the toolbar controls. The frame implements these; tests give fakes.

#include <string>

#include "common/zvlang.h"
#include "common/zvom.h"
#include "common/zvoptions.h"
#include "platform/com/comerror.h"
#include "platform/com/variant.h"

namespace zv::shell {

// The application object's helpers and the engine objects it holds. The
// getters answer null before the engine starts and after it stops.
class IShellPort {
public:
    virtual ~IShellPort() = default;

    virtual IZVApplication* application() = 0;
    virtual IZVProject* project() = 0;
    virtual IZVPages* pages() = 0;
    virtual IOptionsData* options() = 0;
    virtual IZVTranslations* translations() = 0;

    // The common report of a caught COM error: the engine's last error text,
    // else the error's description, in an error box; else the code to the logger.
    virtual void reportComError(const ComError& error, int code) = 0;
    // A coded entry in the log under the module "Framework".
    virtual void traceCode(int level, int code) = 0;
    // Shows a dialog page of the components folder (relativePath begins with a
    // backslash) and answers its result; an empty VARIANT when it could not be shown.
    virtual Variant showDialogPage(const std::string& relativePath, const Variant& arg1,
                                   const Variant& arg2 = Variant()) = 0;
};

// The page view as the shell hosts it: the raw calls of its interface. A failed
// call leaves the thread's error info as the view set it.
class IViewPort {
public:
    virtual ~IViewPort() = default;

    // False while the view control is not there.
    virtual bool available() = 0;
    virtual HRESULT execCommand(LONG command, const Variant& in, Variant* out) = 0;
    virtual HRESULT queryStatus(LONG command, LONG* status) = 0;
    // S_OK: the page may go.
    virtual HRESULT canClose() = 0;
    virtual HRESULT closePage() = 0;
    // Makes the view the active window part.
    virtual HRESULT activate() = 0;
    // Whether the keyboard focus is inside the view.
    virtual bool hasFocus() = 0;
};

// The frame's own actions.
class IFramePort {
public:
    virtual ~IFramePort() = default;

    // The title with the project's name; an empty name gives the title without a project.
    virtual void updateTitle(const std::string& projectName) = 0;
    virtual bool paneShown(int pane) = 0;
    virtual void showPane(int pane, bool show) = 0;  // and recalculates the layout
    virtual bool toolBarShown(int toolBar) = 0;
    virtual void showToolBar(int toolBar, bool show) = 0;
    virtual bool statusBarShown() = 0;
    virtual void showStatusBar(bool show) = 0;  // redraws the frame and recalculates the layout
    virtual void customizeToolBars() = 0;
    virtual void closeFrame() = 0;
    // The window handle the engine gets for its boxes (ShowAbout).
    virtual LONG windowHandle() = 0;
    // Shows or ends the wait cursor while a project opens.
    virtual void setWaitCursor(bool on) = 0;
    // The page's address that the frame keeps (the view's 5055 after URLChanged
    // and PageWindowChanged), and whether it changed since the address box took it.
    virtual std::string keptAddress() = 0;
    virtual bool addressChanged() = 0;
    virtual void takeAddress() = 0;
};

// Opens an address in the user's browser or viewer. Callers check the address first.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool open(const std::string& address) = 0;
};

}  // namespace zv::shell
