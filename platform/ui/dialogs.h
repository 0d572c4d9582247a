#pragma once
// The common dialogs: folder browser, open and save file, colour and font. Each
// answers the user's choice or nullopt when cancelled (or when no user interface
// is installed). owner is a window handle; null means the active window.

#include <optional>
#include <string>

#include "platform/com/types.h"

// A colour as 0x00BBGGRR.
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

namespace zv::ui {

struct FileDialogOptions {
    std::string title;             // empty: the dialog's own title
    std::string folder;            // start folder; empty: the current folder
    std::string fileName;          // proposed name
    std::string filter;            // "Text (*.txt)|*.txt|All files (*.*)|*.*|"; empty: every file
    std::string defaultExtension;  // "txt": added to a saved name that has no extension
};

struct FontChoice {
    std::string face;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

std::optional<std::string> browseForFolder(void* owner, const std::string& title, const std::string& startFolder);
// The chosen file's full path. Open asks for an existing file; save confirms overwriting.
std::optional<std::string> getOpenFileName(void* owner, const FileDialogOptions& options);
std::optional<std::string> getSaveFileName(void* owner, const FileDialogOptions& options);
std::optional<COLORREF> chooseColor(void* owner, COLORREF initial);
std::optional<FontChoice> chooseFont(void* owner, const FontChoice& initial);
// A password typed into a box that does not show it; nullopt when cancelled.
std::optional<std::string> askPassword(void* owner, const std::string& title, const std::string& prompt);
// The active window of this program; null when none.
void* activeWindow();

}  // namespace zv::ui
