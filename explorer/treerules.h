#pragma once
// The project tree's rules that need no screen and no engine: node kinds, the
// menu of each node, command numbers and the path a renamed node gets.

#include <optional>
#include <vector>

#include <QString>

namespace zv::explorer {

// The kind every node carries.
enum NodeKind : int {
    kNodeNone = 0,
    kNodeProject = 1,
    kNodePages = 2,
    kNodeConnections = 3,
    kNodePage = 4,
    kNodePagePlaceholder = 5,
    kNodeConnection = 6,
    kNodeFolder = 7,
    kNodeFolderPlaceholder = 8,
    kNodeCommonFiles = 9,
    kNodeComponent = 10,
    kNodeComponentPlaceholder = 11,
};

enum MenuKind : int {
    kMenuDefault = 0,
    kMenuProject = 1,
    kMenuPage = 2,
    kMenuConnections = 3,
    kMenuCommonFiles = 7,
    kMenuPages = 8,
    kMenuConnection = 9,
    kMenuComponent = 10,
    kMenuFolder = 11,
};

// Commands of the tree's menus.
enum TreeCommand : int {
    ID_GENERATE = 1021,
    ID_PROPERTIES = 1022,
    ID_PAGE_OPEN = 1023,
    ID_NEWPAGE_ROOT = 1025,
    ID_PAGE_DELETE = 1027,
    ID_DEFAULT_OPEN = 32769,
    ID_RENAME = 32770,
    ID_DELETE = 32771,
    ID_COMMON_OPEN = 32773,
    ID_COMMON_CLOSE = 32774,
    ID_COMMON_GENERATE = 32775,
    ID_PAGES_NEWPAGE = 32776,
    ID_DEFAULT_REFRESH = 32777,
    ID_PROJECT_REFRESH = 32778,
    ID_CONNECTION_RENAME = 32782,
    ID_CONNECTION_DELETE = 32783,
    ID_CONNECTION_REFRESH = 32784,
    ID_PAGE_RENAME = 32785,
    ID_PAGES_NEWFOLDER = 32786,
    ID_FOLDER_NEWPAGE = 32787,
    ID_FOLDER_NEWFOLDER = 32788,
    ID_FOLDER_REFRESH = 32789,
    ID_FOLDER_RENAME = 32790,
    ID_FOLDER_DELETE = 32791,
    ID_CONNECTION_EDIT = 32792,
    ID_PROJECT_SETTINGS = 32793,
    ID_PAGE_PUBLISH = 32794,
    ID_PROJECT_PUBLISH = 32795,
    ID_PAGE_CLOSE = 32797,
    ID_PAGE_EDIT = 32798,
    ID_COPY = 32800,
    ID_CUT = 32802,
    ID_COMMON_PUBLISH = 32804,
    ID_CHANGE_THEME = 32805,
    ID_NEW_CONNECTION = 34963,
    ID_DELETE_KEY = 34965,
    ID_EDIT_DIALOG = 7900,
    ID_CHANGE_TO_FIRST = 7778,  // the Change to entries: 7777 + the entry's number from 1
};

bool isDeleteCommand(int id);
bool isRenameCommand(int id);

// The menu for a node kind; pageFileExists: the node path names a .htm, .html or .zvp file.
MenuKind menuKindFor(int nodeKind, bool pageFileExists);

// Icons of menu entries (0: none).
enum MenuIcon : int {
    kIconNone = 0,
    kIconOpen = 220,
    kIconDelete = 221,
    kIconSettings = 222,
    kIconPublishProject = 223,
    kIconProperties = 225,
    kIconPublishPage = 226,
    kIconCut = 229,
    kIconCopy = 230,
};

struct MenuEntry {
    int id = 0;            // 0: a separator; -1: the Change to submenu
    const char* key = "";  // translation key
    const char* english = "";
    int icon = kIconNone;
};

// What decides the optional entries.
struct MenuState {
    bool pageShown = false;        // Page: Close
    bool commonFilesOpen = false;  // CommonFiles: Close
    bool editDialog = false;       // Component: the edit dialog entry
    bool changeTo = false;         // Component: the Change to submenu has entries
};

std::vector<MenuEntry> menuEntries(MenuKind kind, const MenuState& state);

// The path of a folder or page whose label becomes text: the old path's folder
// joined with text (a page keeps its old extension). Empty when text is not a
// plain name (separators, "." or "..", blank), so that no rename leaves the folder.
QString renamedPath(const QString& oldPath, const QString& text, bool page);
// A page name as the New Page dialog takes it: an ASCII letter first, then letters,
// digits and underscores (no blanks around it).
bool isPageName(const QString& name);

// The last component of a path, trailing separators ignored.
QString lastComponent(const QString& path);
// Paths compared as the file system names them, trailing separators ignored.
bool samePath(const QString& a, const QString& b);

}  // namespace zv::explorer
