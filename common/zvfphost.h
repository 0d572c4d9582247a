#pragma once
// The object model of the add-in's host application: the add-in interface the
// host calls, command bars with their button events, the application with its
// webs, web windows, page windows and page documents, and the events the host
// fires. Windows are named by LONG handles that the host hands out; geometry is
// in screen pixels.

#include "platform/com/unknown.h"

// --- the add-in mechanism ---------------------------------------------------

struct IDTExtensibility2 : IDispatch {
    ZV_IID("{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}");
    ZV_BASE(IDispatch);
    // custom: the host's array of custom values (may be empty).
    virtual HRESULT OnConnection(IDispatch* application, LONG connectMode, IDispatch* addInInst, Variant* custom) = 0;
    virtual HRESULT OnDisconnection(LONG removeMode, Variant* custom) = 0;
    virtual HRESULT OnAddInsUpdate(Variant* custom) = 0;
    virtual HRESULT OnStartupComplete(Variant* custom) = 0;
    virtual HRESULT OnBeginShutdown(Variant* custom) = 0;

protected:
    ~IDTExtensibility2() = default;
};

// The host's record of a loaded add-in: its Object is what other code reaches.
struct COMAddIn : IDispatch {
    ZV_IID("{000C033A-0000-0000-C000-000000000046}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_ProgId(Bstr* pVal) = 0;
    virtual HRESULT get_Object(IDispatch** pVal) = 0;
    virtual HRESULT put_Object(IDispatch* newVal) = 0;

protected:
    ~COMAddIn() = default;
};

// --- command bars -----------------------------------------------------------

enum MsoControlType : LONG { msoControlButton = 1, msoControlPopup = 10 };
enum MsoBarPosition : LONG {
    msoBarLeft = 0,
    msoBarTop = 1,
    msoBarRight = 2,
    msoBarBottom = 3,
    msoBarFloating = 4,
    msoBarPopup = 5,
    msoBarMenuBar = 6
};
enum MsoBarType : LONG { msoBarTypeNormal = 0, msoBarTypeMenuBar = 1, msoBarTypePopup = 2 };
enum MsoButtonState : LONG { msoButtonUp = 0, msoButtonDown = -1, msoButtonMixed = 2 };

struct CommandBarControls;
struct CommandBar;

// One control; buttons and popups answer the members of their kind, the others
// E_NOTIMPL. A button is a connection-point container for _CommandBarButtonEvents.
struct CommandBarControl : IDispatch {
    ZV_IID("{000C0308-0000-0000-C000-000000000046}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Type(LONG* pVal) = 0;
    virtual HRESULT get_Id(LONG* pVal) = 0;  // the built-in command number, 1 for the add-ins' own
    virtual HRESULT get_Tag(Bstr* pVal) = 0;
    virtual HRESULT put_Tag(const Bstr& newVal) = 0;
    virtual HRESULT get_Caption(Bstr* pVal) = 0;
    virtual HRESULT put_Caption(const Bstr& newVal) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_BeginGroup(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_BeginGroup(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_TooltipText(Bstr* pVal) = 0;
    virtual HRESULT put_TooltipText(const Bstr& newVal) = 0;
    virtual HRESULT get_Parameter(Bstr* pVal) = 0;
    virtual HRESULT put_Parameter(const Bstr& newVal) = 0;
    virtual HRESULT get_Parent(CommandBar** pVal) = 0;  // the bar that holds it (a popup's own bar for items)
    virtual HRESULT Execute() = 0;
    virtual HRESULT Delete() = 0;
    // Buttons.
    virtual HRESULT get_State(LONG* pVal) = 0;
    virtual HRESULT put_State(LONG newVal) = 0;
    virtual HRESULT get_FaceId(LONG* pVal) = 0;
    virtual HRESULT put_FaceId(LONG newVal) = 0;
    // The face as an image (PNG bytes); set directly, never through the clipboard.
    virtual HRESULT SetFaceImage(const Bstr& pngBase64) = 0;
    virtual HRESULT get_HasFaceImage(VARIANT_BOOL* pVal) = 0;
    // Popups.
    virtual HRESULT get_Controls(CommandBarControls** pVal) = 0;

protected:
    ~CommandBarControl() = default;
};
using CommandBarButton = CommandBarControl;
using CommandBarPopup = CommandBarControl;

struct CommandBarControls : IDispatch {
    ZV_IID("{000C0306-0000-0000-C000-000000000046}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(LONG index, CommandBarControl** pVal) = 0;  // from 1
    // before: 1-based position to insert before, 0 to append.
    virtual HRESULT Add(LONG type, LONG id, LONG before, VARIANT_BOOL temporary, CommandBarControl** pVal) = 0;

protected:
    ~CommandBarControls() = default;
};

struct CommandBar : IDispatch {
    ZV_IID("{000C0304-0000-0000-C000-000000000046}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Name(Bstr* pVal) = 0;
    virtual HRESULT get_Type(LONG* pVal) = 0;
    virtual HRESULT get_BuiltIn(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Position(LONG* pVal) = 0;
    virtual HRESULT put_Position(LONG newVal) = 0;
    virtual HRESULT get_RowIndex(LONG* pVal) = 0;
    virtual HRESULT put_RowIndex(LONG newVal) = 0;
    virtual HRESULT get_Left(LONG* pVal) = 0;
    virtual HRESULT put_Left(LONG newVal) = 0;
    virtual HRESULT get_Top(LONG* pVal) = 0;
    virtual HRESULT put_Top(LONG newVal) = 0;
    virtual HRESULT get_Width(LONG* pVal) = 0;
    virtual HRESULT get_Protection(LONG* pVal) = 0;
    virtual HRESULT put_Protection(LONG newVal) = 0;
    virtual HRESULT get_Controls(CommandBarControls** pVal) = 0;
    // The first control of this bar with type (0: any), id (0: any) and tag (empty:
    // any), searching popups too when recursive; S_FALSE and null when none.
    virtual HRESULT FindControl(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly, VARIANT_BOOL recursive,
                                CommandBarControl** pVal) = 0;
    virtual HRESULT Delete() = 0;

protected:
    ~CommandBar() = default;
};

struct CommandBars : IDispatch {
    ZV_IID("{000C0302-0000-0000-C000-000000000046}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(LONG index, CommandBar** pVal) = 0;  // from 1
    // DISP_E_BADINDEX when no bar has that name (without regard to case).
    virtual HRESULT get_ItemByName(const Bstr& name, CommandBar** pVal) = 0;
    // position -1: not given.
    virtual HRESULT Add(const Bstr& name, LONG position, VARIANT_BOOL menuBar, VARIANT_BOOL temporary,
                        CommandBar** pVal) = 0;
    // Every control of every bar (popups searched too) with type (0: any), id (0: any)
    // and tag (empty: any). E_FAIL and null when none matches.
    virtual HRESULT FindControls(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly,
                                 CommandBarControls** pVal) = 0;
    virtual HRESULT FindControl(LONG type, LONG id, const Bstr& tag, VARIANT_BOOL visibleOnly,
                                CommandBarControl** pVal) = 0;

protected:
    ~CommandBars() = default;
};

// Outgoing interface of every button: Click(button, VARIANT_BOOL* cancelDefault).
// A click is reported to the connections of every button that carries its tag.
struct _CommandBarButtonEvents : IDispatch {
    ZV_IID("{000C0351-0000-0000-C000-000000000046}");
    ZV_BASE(IDispatch);

protected:
    ~_CommandBarButtonEvents() = default;
};
inline constexpr DISPID DISPID_CommandBarButton_Click = 1;

// --- the application --------------------------------------------------------

struct IHostWeb;
struct IHostWebs;
struct IHostWebWindow;
struct IHostWebWindows;
struct IHostPageWindow;
struct IHostPageWindows;
struct IHostPageDocument;
struct IHostSourceView;
struct IHostElement;

// View modes of a page window.
enum HostViewMode : LONG { hostViewNormal = 1, hostViewHtml = 2, hostViewPreview = 8 };

struct IHostApplication : IDispatch {
    ZV_IID("{04DF1014-7007-11D1-83BC-006097ABE675}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Version(Bstr* pVal) = 0;
    virtual HRESULT get_CommandBars(CommandBars** pVal) = 0;
    virtual HRESULT get_Webs(IHostWebs** pVal) = 0;
    virtual HRESULT get_WebWindows(IHostWebWindows** pVal) = 0;
    virtual HRESULT get_ActiveWeb(IHostWeb** pVal) = 0;                // null when none
    virtual HRESULT get_ActiveWebWindow(IHostWebWindow** pVal) = 0;    // null when none
    virtual HRESULT get_ActivePageWindow(IHostPageWindow** pVal) = 0;  // null when none
    // The host's main windows, in the order the system lists them; index from 0.
    virtual HRESULT get_MainWindowCount(LONG* pVal) = 0;
    virtual HRESULT get_MainWindow(LONG index, LONG* handle) = 0;
    virtual HRESULT get_ActiveWindowHandle(LONG* pVal) = 0;
    // Facts of any window the host knows (its main windows): whether it exists,
    // its title, rectangle, maximized state; and the QWidget* behind it.
    virtual HRESULT IsWindow(LONG handle, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT GetWindowTitle(LONG handle, Bstr* pVal) = 0;
    virtual HRESULT GetWindowRect(LONG handle, LONG* left, LONG* top, LONG* right, LONG* bottom) = 0;
    virtual HRESULT MoveWindow(LONG handle, LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT IsZoomed(LONG handle, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT RestoreWindow(LONG handle) = 0;
    virtual HRESULT GetWindowWidget(LONG handle, void** widget) = 0;

protected:
    ~IHostApplication() = default;
};

// Outgoing interface of the application. Object arguments travel as
// VT_DISPATCH|VT_BYREF, flags as VT_BOOL|VT_BYREF. The before-save event's arguments: the page
// window, its Save As flag, its cancel flag and the file the save writes (VT_BSTR).
struct IHostApplicationEvents : IDispatch {
    ZV_IID("{F5D15700-E9D8-11D1-B0DF-00C04FA30A8B}");
    ZV_BASE(IDispatch);

protected:
    ~IHostApplicationEvents() = default;
};
enum HostAppEvent : DISPID {
    hostEvWebNew = 1,
    hostEvWebOpen = 2,
    hostEvWebClose = 3,
    hostEvPageNew = 6,
    hostEvPageOpen = 7,
    hostEvPageClose = 8,
    hostEvBeforePageSave = 9,
    hostEvAfterPageSave = 10,
    hostEvWindowActivate = 11,
    hostEvWindowDeactivate = 12
};

struct IHostWebs : IDispatch {
    ZV_IID("{AAAA22E0-C834-11D1-83D4-006097ABE675}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(LONG index, IHostWeb** pVal) = 0;  // from 0
    // Opens the existing disk web at folder (fails when the folder is not one).
    virtual HRESULT Open(const Bstr& folder, const Bstr& user, const Bstr& password, IHostWeb** pVal) = 0;
    // Makes folder a disk web (creating the folder) and opens it.
    virtual HRESULT Add(const Bstr& folder, const Bstr& user, const Bstr& password, IHostWeb** pVal) = 0;

protected:
    ~IHostWebs() = default;
};

struct IHostWeb : IDispatch {
    ZV_IID("{95B21741-CA4A-11D1-83D5-006097ABE675}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Url(Bstr* pVal) = 0;
    virtual HRESULT get_WebWindow(IHostWebWindow** pVal) = 0;
    virtual HRESULT Activate() = 0;  // shows the web's window and activates it
    virtual HRESULT Close() = 0;     // asks the add-ins first (event 3); S_FALSE when they kept it open
    virtual HRESULT Refresh() = 0;

protected:
    ~IHostWeb() = default;
};

struct IHostWebWindows : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B11}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(LONG index, IHostWebWindow** pVal) = 0;  // from 0

protected:
    ~IHostWebWindows() = default;
};

struct IHostWebWindow : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B12}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Web(IHostWeb** pVal) = 0;
    virtual HRESULT get_PageWindows(IHostPageWindows** pVal) = 0;
    virtual HRESULT get_Handle(LONG* pVal) = 0;
    virtual HRESULT Activate() = 0;

protected:
    ~IHostWebWindow() = default;
};

struct IHostPageWindows : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B13}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT get_Item(LONG index, IHostPageWindow** pVal) = 0;  // from 0
    virtual HRESULT Add(const Bstr& file, IHostPageWindow** pVal) = 0;

protected:
    ~IHostPageWindows() = default;
};

struct IHostPageWindow : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B14}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Document(IHostPageDocument** pVal) = 0;
    virtual HRESULT get_Web(IHostWeb** pVal) = 0;
    virtual HRESULT get_File(Bstr* pVal) = 0;
    virtual HRESULT get_ViewMode(LONG* pVal) = 0;
    virtual HRESULT put_ViewMode(LONG newVal) = 0;
    virtual HRESULT Save(VARIANT_BOOL force) = 0;
    virtual HRESULT Close(VARIANT_BOOL force) = 0;
    virtual HRESULT Activate() = 0;
    // A command for the browser of the preview (2282 back, 2283 forward, 6042
    // refresh); E_FAIL while the window does not show its preview.
    virtual HRESULT PreviewCommand(LONG command) = 0;
    // Saves the document under name (a path); fails when the file exists unless overwrite.
    virtual HRESULT SaveAs(const Bstr& name, VARIANT_BOOL overwrite) = 0;
    // The web file's move: the window's file goes to destination on disk and the
    // window follows it. updateLinks is accepted and ignored.
    virtual HRESULT MoveFile(const Bstr& destination, VARIANT_BOOL updateLinks, VARIANT_BOOL overwrite) = 0;
    // The HTML source view while the window shows it (view mode 2), else null.
    // Each visit of that view is a new object; leaving it destroys the old one.
    virtual HRESULT get_SourceView(IHostSourceView** pVal) = 0;
    // The window shows text its file does not hold. A window closes only after the host
    // has asked its user about such text, so one still dirty then was answered No.
    virtual HRESULT get_IsDirty(VARIANT_BOOL* pVal) = 0;

protected:
    ~IHostPageWindow() = default;
};

// A page document: its HTML text and location. A connection-point container for
// HTMLDocumentEvents (onmouseup -607, onkeyup -604).
struct IHostPageDocument : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B15}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Location(Bstr* pVal) = 0;  // "file:..." or "unsaved:..."
    virtual HRESULT get_Html(Bstr* pVal) = 0;
    virtual HRESULT put_Html(const Bstr& newVal) = 0;
    virtual HRESULT get_LastKeyCode(LONG* pVal) = 0;  // of the current event
    // An undo unit over the document's changes; rolling it back restores the text.
    virtual HRESULT BeginTransaction(const Bstr& name, LONG* transaction) = 0;
    virtual HRESULT RollbackTransaction(LONG transaction) = 0;
    // The caret as an offset into the HTML text, the tag name of the selected
    // element as the document reports it, and pasting markup at the caret.
    virtual HRESULT get_Caret(LONG* pVal) = 0;
    virtual HRESULT get_SelectedTagName(Bstr* pVal) = 0;
    virtual HRESULT PasteAtCaret(const Bstr& html) = 0;
    // The selection's parent element and the document's active element; null when
    // the document keeps no element tree for its selection.
    virtual HRESULT get_SelectionParent(IHostElement** pVal) = 0;
    virtual HRESULT get_ActiveElement(IHostElement** pVal) = 0;
    // The selection's markup, and narrowing it: its start moves forward by leading
    // units and its end back by trailing units, where a unit is one character of
    // text, one entity or one comment (tags and line breaks, tabs and blanks
    // between them are passed without counting). The narrowed range becomes the
    // selection; the caret is its start.
    virtual HRESULT get_SelectionHtml(Bstr* pVal) = 0;
    virtual HRESULT NarrowSelection(LONG leading, LONG trailing) = 0;

protected:
    ~IHostPageDocument() = default;
};

// An element of a page document, as far as the selection rules need one.
struct IHostElement : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B16}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_TagName(Bstr* pVal) = 0;  // as the document reports it
    virtual HRESULT get_OuterHtml(Bstr* pVal) = 0;
    virtual HRESULT get_ParentElement(IHostElement** pVal) = 0;  // null at the top
    virtual HRESULT get_ChildCount(LONG* pVal) = 0;
    virtual HRESULT get_Child(LONG index, IHostElement** pVal) = 0;           // from 0
    virtual HRESULT Contains(IHostElement* element, VARIANT_BOOL* pVal) = 0;  // itself included
    // Whether the element's own text range equals the document's selection.
    virtual HRESULT get_CoversSelection(VARIANT_BOOL* pVal) = 0;

protected:
    ~IHostElement() = default;
};

// The HTML source view of a page window: an edit control whose text has CR LF
// line breaks while its character indices count a line break as one character.
// A connection-point container for IHostSourceViewEvents.
struct IHostSourceView : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B17}");
    ZV_BASE(IDispatch);
    virtual HRESULT get_Alive(VARIANT_BOOL* pVal) = 0;  // false once the view was left
    virtual HRESULT get_Text(Bstr* pVal) = 0;
    virtual HRESULT put_Text(const Bstr& newVal) = 0;
    virtual HRESULT ReplaceSelection(const Bstr& text, VARIANT_BOOL canUndo) = 0;
    virtual HRESULT GetSelection(LONG* start, LONG* end) = 0;
    virtual HRESULT LineFromChar(LONG index, LONG* line) = 0;

protected:
    ~IHostSourceView() = default;
};

struct IHostSourceViewEvents : IDispatch {
    ZV_IID("{3E9F5E7C-0A3B-4F8B-9C51-2D1C7A0E4B18}");
    ZV_BASE(IDispatch);

protected:
    ~IHostSourceViewEvents() = default;
};
// Destroyed(): the view goes away; KeyUp(keyCode) and ButtonUp(button 1 left, 2 right, 3 middle).
enum HostSourceViewEvent : DISPID { hostSvDestroyed = 1, hostSvKeyUp = 2, hostSvButtonUp = 3 };

struct HTMLDocumentEvents : IDispatch {
    ZV_IID("{3050F260-98B5-11CF-BB82-00AA00BDCE0B}");
    ZV_BASE(IDispatch);

protected:
    ~HTMLDocumentEvents() = default;
};
inline constexpr DISPID DISPID_HTMLDOCUMENTEVENTS_ONMOUSEUP = -607;
inline constexpr DISPID DISPID_HTMLDOCUMENTEVENTS_ONKEYUP = -604;

// The registry key under which the host finds its add-ins (HKEY_CURRENT_USER).
inline constexpr const char* kHostAddinsKey = "Software\\Microsoft\\Office\\FrontPage\\Addins";
