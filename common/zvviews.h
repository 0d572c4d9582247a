#pragma once
// The view controls that live beside the engine (library ZVViews): the page
// view ZVView with its events and command numbers, the messages view
// ZVTasksViewCtrl and the code files view CodeFilesViewCtrl. Every control
// also implements IControlWindow (platform/control/controlwindow.h) and is
// handed the engine's application object before use.

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

ZV_GUID(LIBID_ZVViewsLib, "{88E04982-F490-445E-B48A-E1F6E59F49DB}");
ZV_GUID(CLSID_ZVView, "{6BC5820F-33D6-4CB9-969F-74833031712A}");
ZV_GUID(CLSID_ZVTasksViewCtrl, "{0EED7EFF-B661-459B-B1B0-38891C0DFD2B}");
ZV_GUID(CLSID_CodeFilesViewCtrl, "{F6222552-6EC7-4A17-BEAD-22DA38209686}");
// The parameter object of DECMD_GETBLOCKFMTNAMES ("ZVViews.DEGetBlockFmtNamesParam").
ZV_GUID(CLSID_DEGetBlockFmtNamesParam, "{9F48E871-D86A-4FA2-8F11-BBB9ABB4D916}");

// --- command numbers ---------------------------------------------------------

// The editing commands, under their published DECMD_ names and numbers.
enum ZVEditCommand : int32_t {
    DECMD_BOLD = 5000,
    DECMD_COPY = 5002,
    DECMD_CUT = 5003,
    DECMD_DELETE = 5004,
    DECMD_DELETECELLS = 5005,
    DECMD_DELETECOLS = 5006,
    DECMD_DELETEROWS = 5007,
    DECMD_FINDTEXT = 5008,
    DECMD_FONT = 5009,
    DECMD_GETBACKCOLOR = 5010,
    DECMD_GETBLOCKFMT = 5011,
    DECMD_GETBLOCKFMTNAMES = 5012,
    DECMD_GETFONTNAME = 5013,
    DECMD_GETFONTSIZE = 5014,
    DECMD_GETFORECOLOR = 5015,
    DECMD_HYPERLINK = 5016,
    DECMD_IMAGE = 5017,
    DECMD_INDENT = 5018,
    DECMD_INSERTCELL = 5019,
    DECMD_INSERTCOL = 5020,
    DECMD_INSERTROW = 5021,
    DECMD_INSERTTABLE = 5022,
    DECMD_ITALIC = 5023,
    DECMD_JUSTIFYCENTER = 5024,
    DECMD_JUSTIFYLEFT = 5025,
    DECMD_JUSTIFYRIGHT = 5026,
    DECMD_LOCK_ELEMENT = 5027,
    DECMD_MAKE_ABSOLUTE = 5028,
    DECMD_MERGECELLS = 5029,
    DECMD_ORDERLIST = 5030,
    DECMD_OUTDENT = 5031,
    DECMD_PASTE = 5032,
    DECMD_REDO = 5033,
    DECMD_REMOVEFORMAT = 5034,
    DECMD_SELECTALL = 5035,
    DECMD_SEND_BACKWARD = 5036,
    DECMD_BRING_FORWARD = 5037,
    DECMD_SEND_BELOW_TEXT = 5038,
    DECMD_BRING_ABOVE_TEXT = 5039,
    DECMD_SEND_TO_BACK = 5040,
    DECMD_BRING_TO_FRONT = 5041,
    DECMD_SETBACKCOLOR = 5042,
    DECMD_SETBLOCKFMT = 5043,
    DECMD_SETFONTNAME = 5044,
    DECMD_SETFONTSIZE = 5045,
    DECMD_SETFORECOLOR = 5046,
    DECMD_SPLITCELL = 5047,
    DECMD_UNDERLINE = 5048,
    DECMD_UNDO = 5049,
    DECMD_UNLINK = 5050,
    DECMD_UNORDERLIST = 5051,
    DECMD_PROPERTIES = 5052,
};

// The view's own commands.
enum ZVViewCommand : int32_t {
    VIEWCMD_REPLACE = 5053,
    VIEWCMD_GOTO = 5054,
    VIEWCMD_GETURL = 5055,
    VIEWCMD_STOP = 5056,
    VIEWCMD_NAVIGATE = 5057,
    VIEWCMD_REFRESH = 5058,
    VIEWCMD_BACK = 5059,
    VIEWCMD_FORWARD = 5060,
    VIEWCMD_SHOWBORDERS = 5061,
    VIEWCMD_REVEALTAGS = 5062,
    VIEWCMD_SNAPTOGRID = 5064,
    VIEWCMD_READONLY = 5065,
    VIEWCMD_OVERTYPE = 5066,
    VIEWCMD_SAVE = 5067,
    VIEWCMD_FINDNEXT = 5070,
    VIEWCMD_F10 = 5071,
};

// IZVView::QueryStatus answers.
enum ZVCommandStatus : int32_t {
    DECMDF_NOTSUPPORTED = 0,
    DECMDF_DISABLED = 1,
    DECMDF_ENABLED = 3,
    DECMDF_LATCHED = 7,   // enabled and checked
    DECMDF_NINCHED = 11,  // enabled, the selection is mixed
};

// IZVView::ExecCommand's option; callers always pass DECMDEXECOPT_DODEFAULT.
enum ZVCommandOption : int32_t {
    DECMDEXECOPT_DODEFAULT = 0,
    DECMDEXECOPT_PROMPTUSER = 1,
    DECMDEXECOPT_DONTPROMPTUSER = 2,
};

// ExecCommand of a command that is not supported, or not enabled now.
inline constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100);
inline constexpr HRESULT OLECMDERR_E_DISABLED = static_cast<HRESULT>(0x80040101);

constexpr bool zvViewStatusEnabled(LONG status)
{
    return status == DECMDF_ENABLED || status == DECMDF_LATCHED || status == DECMDF_NINCHED;
}
constexpr bool zvViewStatusChecked(LONG status) { return status == DECMDF_LATCHED; }

// What a command takes and gives through ExecCommand's in and out VARIANTs.
enum ZVViewCommandArg : int32_t {
    zvArgNone = 0,        // nothing in, nothing out
    zvArgOutText = 1,     // out: VT_BSTR
    zvArgOutNumber = 2,   // out: VT_I4 (VT_EMPTY when unknown)
    zvArgInText = 3,      // in: text
    zvArgInNumber = 4,    // in: a number (or its text)
    zvArgInBool = 5,      // in: VARIANT_BOOL (missing: the opposite of the checked state)
    zvArgInObject = 6,    // in: the DEGetBlockFmtNamesParam object (missing: out gets the names array)
    zvArgStatusOnly = 7,  // QueryStatus only; ExecCommand does nothing
};

constexpr ZVViewCommandArg zvViewCommandArg(LONG command)
{
    switch (command) {
    case DECMD_GETBACKCOLOR:
    case DECMD_GETFORECOLOR:
    case DECMD_GETBLOCKFMT:
    case DECMD_GETFONTNAME:
    case VIEWCMD_GETURL: return zvArgOutText;
    case DECMD_GETFONTSIZE: return zvArgOutNumber;
    case DECMD_SETBACKCOLOR:
    case DECMD_SETFORECOLOR:
    case DECMD_SETBLOCKFMT:
    case DECMD_SETFONTNAME:
    case DECMD_HYPERLINK:
    case DECMD_IMAGE:
    case VIEWCMD_NAVIGATE: return zvArgInText;
    case DECMD_SETFONTSIZE:
    case VIEWCMD_F10: return zvArgInNumber;
    case VIEWCMD_SHOWBORDERS:
    case VIEWCMD_REVEALTAGS:
    case VIEWCMD_SNAPTOGRID: return zvArgInBool;
    case DECMD_GETBLOCKFMTNAMES: return zvArgInObject;
    case DECMD_INSERTTABLE:
    case VIEWCMD_READONLY:
    case VIEWCMD_OVERTYPE: return zvArgStatusOnly;
    default: return zvArgNone;
    }
}

// The sheets of the page view; the numbers are the page's modes (IZVPage::Mode).
enum ZVViewSheet : int32_t {
    zvSheetNone = 0,  // no page is shown
    zvSheetDesign = 1,
    zvSheetHTML = 2,
    zvSheetCode = 3,
    zvSheetBrowse = 5,
};

// --- the page view ----------------------------------------------------------

struct IZVView : IDispatch {
    ZV_IID("{13F561F8-EB1B-4F9C-8937-B9894E358A95}");
    ZV_BASE(IDispatch);
    // The engine's application object (IZVApplication); null detaches the view.
    virtual HRESULT SetApplication(IUnknown* application) = 0;
    // Gives the keyboard focus to the shown sheet (the shell passes 1).
    virtual HRESULT Activate(LONG how) = 0;
    // Closes the shown page, asking the engine whether it may go (S_FALSE: kept).
    virtual HRESULT ClosePage() = 0;
    virtual HRESULT ExecCommand(LONG command, LONG option, const Variant& in, Variant* out) = 0;
    virtual HRESULT QueryStatus(LONG command, LONG* status) = 0;
    // S_OK: the edits of every sheet are in the engine's pages, which may go now.
    virtual HRESULT CanClose() = 0;

protected:
    ~IZVView() = default;
};

// Outgoing: the shown page or sheet changed, or the browse sheet's address.
struct _IDesignViewEvents : IDispatch {
    ZV_IID("{47AB0E0C-1EC4-484C-8FA3-1AFFBB7E04C0}");
    ZV_BASE(IDispatch);
};

namespace zv::views::dispid {
enum : DISPID {
    // _IDesignViewEvents
    PageWindowChanged = 1,  // (long window, IDispatch page): window 0 and page null when none is shown
    PageSheetChanged = 2,   // (long sheet): a ZVViewSheet
    URLChanged = 4,         // (BSTR address)
};
}  // namespace zv::views::dispid

// --- the messages view --------------------------------------------------------

struct IZVTasksViewCtrl : IDispatch {
    ZV_IID("{0EBBD433-15B0-424B-B450-1B5A5CFE7A8C}");
    ZV_BASE(IDispatch);
    // The engine's application object; the view lists its messages window's messages.
    virtual HRESULT SetApplication(IUnknown* application) = 0;

protected:
    ~IZVTasksViewCtrl() = default;
};

// --- the code files view ----------------------------------------------------

struct IBaseView : IDispatch {
    ZV_IID("{CFF7FD57-BCA8-4EAF-94BD-37693ACCBA86}");
    ZV_BASE(IDispatch);
    virtual HRESULT Show(BOOL show) = 0;

protected:
    ~IBaseView() = default;
};

struct ICodeFilesView : IBaseView {
    ZV_IID("{E3E80DBD-EF47-47E7-AED8-11D69D7FE690}");
    ZV_BASE(IBaseView);
    // Null detaches the view from the engine.
    virtual HRESULT SetApplication(IUnknown* application) = 0;
    // Drops the object and its files; edits not yet written back are lost.
    virtual HRESULT Close() = 0;
    // The page (IZVPage) or the project (IZVProject, for its common files).
    virtual HRESULT SetObject(IUnknown* object) = 0;
    // Writes every changed file back (a page's own code file through the page).
    virtual HRESULT UpdateObject() = 0;
    // Reads the files of the object; a file with unsaved edits keeps them.
    virtual HRESULT LoadContent() = 0;

protected:
    ~ICodeFilesView() = default;
};

// --- the parameter of DECMD_GETBLOCKFMTNAMES ---------------------------------

struct IDEGetBlockFmtNamesParam : IDispatch {
    ZV_IID("{8C52A4CF-D192-418F-B7AB-5B231D329997}");
    ZV_BASE(IDispatch);
    // A one-dimensional array of BSTR (VT_ARRAY | VT_BSTR).
    virtual HRESULT get_Names(Variant* pVal) = 0;
    virtual HRESULT put_Names(const Variant& newVal) = 0;

protected:
    ~IDEGetBlockFmtNamesParam() = default;
};

// --- dispatch tables ----------------------------------------------------------

// clang-format off
ZV_DISPATCH_TABLE(IZVView)
{
    using I = IZVView;
    static const DispatchTable t(uuidof<I>(), "IZVView", {
        dispMethod<&I::SetApplication>(1, "SetApplication", {"application"}),
        dispMethod<&I::Activate>(2, "Activate", {"how"}),
        dispMethod<&I::ClosePage>(3, "ClosePage"),
        dispMethod<&I::ExecCommand>(4, "ExecCommand",
                                    {"command", ParamSpec("option", Variant(int32_t(0))), ParamSpec::opt("in")}),
        dispMethod<&I::QueryStatus>(5, "QueryStatus", {"command"}),
        dispMethod<&I::CanClose>(6, "CanClose"),
    });
    return t;
}

ZV_DISPATCH_TABLE(_IDesignViewEvents)
{
    static const DispatchTable t(uuidof<_IDesignViewEvents>(), "_IDesignViewEvents", {
        dispEvent(1, "PageWindowChanged", {{"window", VT_I4}, {"page", VT_DISPATCH}}),
        dispEvent(2, "PageSheetChanged", {{"sheet", VT_I4}}),
        dispEvent(4, "URLChanged", {{"address", VT_BSTR}}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IZVTasksViewCtrl)
{
    using I = IZVTasksViewCtrl;
    static const DispatchTable t(uuidof<I>(), "IZVTasksViewCtrl", {
        dispMethod<&I::SetApplication>(3, "SetApplication", {"application"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(IBaseView)
{
    using I = IBaseView;
    static const DispatchTable t(uuidof<I>(), "IBaseView", {
        dispMethod<&I::Show>(1, "Show", {"show"}),
    });
    return t;
}

ZV_DISPATCH_TABLE(ICodeFilesView)
{
    using I = ICodeFilesView;
    static const DispatchTable t(uuidof<I>(), "ICodeFilesView", {
        dispMethod<&I::SetApplication>(2, "SetApplication", {"application"}),
        dispMethod<&I::Close>(3, "Close"),
        dispMethod<&I::SetObject>(4, "SetObject", {"object"}),
        dispMethod<&I::UpdateObject>(5, "UpdateObject"),
        dispMethod<&I::LoadContent>(6, "LoadContent"),
    }, &DispatchTableOf<IBaseView>::get(), &dispUpcast<ICodeFilesView, IBaseView>);
    return t;
}

ZV_DISPATCH_TABLE(IDEGetBlockFmtNamesParam)
{
    using I = IDEGetBlockFmtNamesParam;
    static const DispatchTable t(uuidof<I>(), "IDEGetBlockFmtNamesParam", {
        dispGet<&I::get_Names>(1, "Names"),
        dispPut<&I::put_Names>(1, "Names", {"newVal"}),
    });
    return t;
}
// clang-format on
