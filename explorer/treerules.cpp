/*
 * Pure rules for the project tree that touch neither the tree nor the engine. They classify
 * command ids, choose a menu kind for a node kind, build each menu's entry list from a MenuState,
 * and derive names and paths for renames. CTreeCtrlEx uses isPageName, renamedPath and
 * lastComponent when editing labels and creating folders, and menuEntries to build its context
 * menus.
 */
#include "treerules.h"

#include <algorithm>

#include <QDir>

namespace zv::explorer {

// ID_DELETE_KEY is grouped with the menu delete commands, so the Delete key and the menu items
// count as the same kind of command.
bool isDeleteCommand(int id)
{
    return id == ID_PAGE_DELETE || id == ID_DELETE || id == ID_CONNECTION_DELETE || id == ID_FOLDER_DELETE ||
           id == ID_DELETE_KEY;
}

bool isRenameCommand(int id)
{
    return id == ID_RENAME || id == ID_CONNECTION_RENAME || id == ID_PAGE_RENAME || id == ID_FOLDER_RENAME;
}

MenuKind menuKindFor(int nodeKind, bool pageFileExists)
{
    switch (nodeKind) {
    case kNodeProject: return kMenuProject;
    case kNodePage: return kMenuPage;
    case kNodeConnections: return kMenuConnections;
    case kNodeCommonFiles: return kMenuCommonFiles;
    case kNodePages: return kMenuPages;
    case kNodeConnection: return kMenuConnection;
    case kNodeComponent: return kMenuComponent;
    case kNodeFolder: return kMenuFolder;
    // A node of no known kind gets the page menu when its page file exists, and the default menu
    // otherwise.
    default: return pageFileExists ? kMenuPage : kMenuDefault;
    }
}

std::vector<MenuEntry> menuEntries(MenuKind kind, const MenuState& s)
{
    // An entry with id 0 and empty keys is a separator bar. Other entries carry the command id,
    // the translation key, the English fallback text and an optional icon.
    const MenuEntry bar{0, "", "", kIconNone};
    const MenuEntry properties{ID_PROPERTIES, "PE_Properties", "Properties", kIconProperties};
    std::vector<MenuEntry> m;
    switch (kind) {
    case kMenuDefault:
        m = {{ID_DEFAULT_OPEN, "PE_Open", "Open", kIconOpen},
             {ID_RENAME, "PE_Rename", "Rename"},
             {ID_DELETE, "PE_Delete", "Delete", kIconDelete},
             bar,
             properties,
             bar,
             {ID_DEFAULT_REFRESH, "PE_Refresh", "Refresh"}};
        break;
    case kMenuProject:
        m = {{ID_PROJECT_SETTINGS, "PE_Settings", "Settings", kIconSettings},
             {ID_CHANGE_THEME, "PE_Change_Theme", "Change Theme"},
             {ID_GENERATE, "PE_Generate", "Generate"},
             {ID_PROJECT_PUBLISH, "PE_Publish", "Publish", kIconPublishProject},
             bar,
             {ID_RENAME, "PE_Rename", "Rename"},
             bar,
             properties,
             {ID_PROJECT_REFRESH, "PE_Refresh", "Refresh"}};
        break;
    case kMenuPage:
        m = {{ID_PAGE_OPEN, "PE_Open", "Open", kIconOpen},
             {ID_GENERATE, "PE_Generate", "Generate"},
             {ID_PAGE_PUBLISH, "PE_Publish", "Publish", kIconPublishPage},
             bar,
             {ID_PAGE_EDIT, "PE_Edit_Page", "Edit"},
             {ID_PAGE_RENAME, "PE_Rename", "Rename"},
             {ID_PAGE_DELETE, "PE_Delete", "Delete", kIconDelete}};
        // Close appears only while the page is shown, and it sits before the final separator and
        // Properties.
        if (s.pageShown) m.push_back({ID_PAGE_CLOSE, "PE_Close", "Close"});
        m.push_back(bar);
        m.push_back(properties);
        break;
    case kMenuConnections: m = {{ID_NEW_CONNECTION, "PE_NewConnection", "New Connection"}}; break;
    case kMenuCommonFiles:
        m = {{ID_COMMON_OPEN, "PE_Open", "Open", kIconOpen},
             {ID_COMMON_GENERATE, "PE_Generate", "Generate"},
             {ID_COMMON_PUBLISH, "PE_Publish", "Publish"}};
        if (s.commonFilesOpen) m.push_back({ID_COMMON_CLOSE, "PE_Close", "Close"});
        break;
    case kMenuPages:
        m = {{ID_PAGES_NEWPAGE, "PE_NewPage", "New Page"}, {ID_PAGES_NEWFOLDER, "PE_NewFolder", "New Folder"}};
        break;
    case kMenuConnection:
        m = {{ID_CONNECTION_EDIT, "PE_Edit", "Edit"},
             {ID_CONNECTION_RENAME, "PE_Rename", "Rename"},
             {ID_CONNECTION_DELETE, "PE_Delete", "Delete", kIconDelete},
             bar,
             {ID_CONNECTION_REFRESH, "PE_Refresh", "Refresh"},
             properties};
        break;
    case kMenuComponent:
        // Edit... and the "Change to" entry with id -1 come first, and only when the state allows
        // them. The fixed rename, clipboard, delete and properties entries follow.
        if (s.editDialog) m.push_back({ID_EDIT_DIALOG, "PE_EditDlg", "Edit..."});
        if (s.changeTo) m.push_back({-1, "PE_Changeto", "Change to"});
        m.insert(m.end(), {{ID_RENAME, "PE_Rename", "Rename"},
                           bar,
                           {ID_COPY, "PE_Copy", "Copy", kIconCopy},
                           {ID_CUT, "PE_Cut", "Cut", kIconCut},
                           {ID_DELETE, "PE_Delete", "Delete", kIconDelete},
                           bar,
                           properties});
        break;
    case kMenuFolder:
        m = {{ID_FOLDER_NEWPAGE, "PE_NewPage", "New Page"},
             {ID_FOLDER_NEWFOLDER, "PE_NewFolder", "New Folder"},
             bar,
             {ID_FOLDER_DELETE, "PE_Delete", "Delete", kIconDelete},
             {ID_FOLDER_RENAME, "PE_Rename", "Rename"},
             bar,
             {ID_FOLDER_REFRESH, "PE_Refresh", "Refresh"}};
        break;
    }
    return m;
}

QString lastComponent(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    int slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

// Both paths are compared textually after cleanPath, so "a//b/./c/" equals "a/b/c". The comparison
// is case-sensitive, and the file system is not consulted.
bool samePath(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

bool isPageName(const QString& name)
{
    // Only ASCII letters count as letters. "Page_2" passes, while "2Page", "My Page" and an empty
    // name fail.
    auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (name.isEmpty() || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](QChar c) { return letter(c) || (c >= u'0' && c <= u'9') || c == u'_'; });
}

QString renamedPath(const QString& oldPath, const QString& text, bool page)
{
    // Text that is only whitespace is refused, but text with leading or trailing spaces is
    // otherwise kept as typed.
    if (text.trimmed().isEmpty() || text == QLatin1String(".") || text == QLatin1String("..") ||
        text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QChar(0)))
        return {};
    QString p = oldPath;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    int slash = p.lastIndexOf(QLatin1Char('/'));
    // A path with no slash comes back unchanged, whatever the text is.
    if (slash < 0) return oldPath;
    const QString folder = p.left(slash);
    // A folder takes the text as its whole name: "/p/Old/" with the text "New" gives "/p/New".
    if (!page) return folder + QLatin1Char('/') + text;
    const QString last = p.mid(slash + 1);
    int dot = last.lastIndexOf(QLatin1Char('.'));
    // The extension runs from the last dot of the old file name, so "a.b.htm" keeps ".htm"; a file
    // name with no dot gets no extension.
    return folder + QLatin1Char('/') + text + (dot < 0 ? QString() : last.mid(dot));
}

}  // namespace zv::explorer
