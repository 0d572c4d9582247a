#pragma once
// The engine (library zvproject, class ZVOM.Application): class and interface
// identities, and the numbers that travel through its members and events.
// Include "common/zvom.h" rather than this file.

#include "platform/com/guid.h"
#include "platform/com/types.h"

ZV_GUID(CLSID_ZVOMApplication, "{CAFE3C10-3C51-49E0-853B-1E3239DE2D08}");
ZV_GUID(LIBID_ZVOMLib, "{BDAF2F97-4A02-4A77-AD00-BC18DA981C6E}");

// IZVProject::State.
enum ZVProjectState : int32_t {
    zvStateClosed = 1,    // no project
    zvStateOpen = 2,      // open, nothing changed since it was read or saved
    zvStateModified = 3,  // open, with changes not yet saved
    zvStateClosing = 9,   // inside Close, while the pages are closed
};

// IZVPage::Mode.
enum ZVPageMode : int32_t {
    zvModeHidden = 0,  // not shown
    zvModeDesign = 1,  // the visual design sheet
    zvModeHTML = 2,    // the HTML source sheet (also a design view: components can be inserted)
    zvModeCode = 3,    // the server code of the page
    zvModeBrowse = 5,  // the page as the web server shows it
};

// The change code of _IZorvaneEvents::ZVObjectChanged.
enum ZVChange : int32_t {
    zvChangeValues = 0,         // attribute values changed
    zvChangeRenamed = 1,        // the object's name changed
    zvChangeAdded = 2,          // the object was added under the parent
    zvChangeDeleted = 3,        // the object was deleted
    zvChangeEvents = 6,         // an event was added to or removed from the component
    zvChangeActionRemoved = 7,  // an action was removed from one of the component's events
    zvChangeActionAdded = 8,    // an action was added (fired inside IZVActions::Add)
    zvChangeActionsMoved = 10,  // actions were reordered or copied
    zvChangeRedefined = 12,     // the component's type changed
    zvChangeCaption = 14,       // the object's caption changed
};

// IZVApplication::Templates.
enum ZVTemplateKind : int32_t {
    zvTemplateProject = 1,
    zvTemplatePage = 2,
    zvTemplateExample = 4,
};

// IZVApplication::SetHostMode: 0 inside FrontPage, where the host owns the page
// documents and the engine asks it for them through the page events.
enum ZVHostMode : int32_t {
    zvHostFrontPage = 0,
    zvHostIDE = 1,
};

// IZVMessagesWindow::AddMessage kinds.
enum ZVMessageKind : int32_t {
    zvMessageInfo = 1,
    zvMessageWarning = 2,
    zvMessageError = 3,
};

// _IApplicationEvents::PageFileOperation modes.
enum ZVFileOperation : int32_t {
    zvFileRenamed = 0,  // a page (or folder) got a new name; file is the new path
    zvFileMoved = 1,    // a page (or folder) moved; file is the new path
    // A page (or folder) was deleted. A host that handles a page's delete removes the page from its
    // collection; one that leaves it shown kept it (its user cancelled), and nothing is deleted.
    zvFileDeleted = 2,
};

// _IPageEvents RefreshPageView / UpdatePageContent reasons.
enum ZVPageReason : int32_t {
    zvReasonCode = 1,     // the page's code was generated again
    zvReasonContent = 2,  // the page's HTML text changed
};
// RefreshPageView with zvReasonCode also tells the sheets that the code the page held for them was written.

// IZVPage::Update kinds beyond 0 (save when changed), 1 (save), 2 (mark changed), 3 (take the host's text);
// the page's held code (common/zvheldcode.h) has the others.
enum ZVPageUpdate : int32_t {
    zvUpdateCodeHeld = 4,   // refused: a sheet gives the page the code it holds (zvContentHeldCode)
    zvUpdateWriteCode = 5,  // writes the code the page holds for a sheet: S_FALSE when the user keeps the file
    // Before a host writes the page's document (its text taken into the page first, Update(3)): every other
    // file of the page (its page file, its held code, what an unsaved connection rename takes along) is checked
    // and written beside its target, so that a full disk refuses the save before the host writes. A read-only
    // one fails with the engine's text; one another program changed is asked about, and No answers S_FALSE.
    // No file is changed: the next Update(0), after the host wrote the document, puts them in place.
    zvUpdateCheckSave = 6,
    // The host's write of the document failed after zvUpdateCheckSave: the files written beside go.
    zvUpdateCancelSave = 9,
};

// IZVApplication::QueryClosePage flags.
enum ZVQueryClose : int32_t {
    // Ask about a changed page. A page whose document a host window shows is asked about by that host when
    // its window closes (which then asks here with zvQueryCloseHostSettled): the answer is S_OK, unasked.
    zvQueryCloseAsk = 0,
    zvQueryCloseSave = 1,         // save a changed page without asking
    zvQueryCloseDiscard = 2,      // the host asked about the page and was told No: take it back without asking
    zvQueryCloseHostSettled = 3,  // the host has settled the page's document: ask about what is left
};

// _IPropertiesWindowEvents ShowProperties kinds.
enum ZVPropertiesKind : int32_t {
    zvPropertiesData = 1,    // the Data and Events tabs: an engine object
    zvPropertiesFormat = 2,  // the Format tab: a tag helper
};
