/*
 * Serves the user interface of a program without one: each box or dialog writes one line to
 * standard error and answers as the user cancelling, a box with cancelButton for its type and a
 * dialog with nullopt. The owner handle is ignored.
 */
#include "platform/ui/consoleui.h"

#include <cstdio>

namespace zv::ui {

namespace {

// One write per line, so that lines of several threads do not interleave.
void writeLine(const std::string& line)
{
    std::string out = line + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    // Flushed so that the line shows at once, even when standard error is buffered.
    std::fflush(stderr);
}

void reportDialog(const char* what, const std::string& title)
{
    // "Open dialog" titled "Load" writes: Open dialog "Load": cancelled (no user interface); an
    // empty title drops the quoted part.
    writeLine(std::string(what) + (title.empty() ? "" : " \"" + title + "\"") + ": cancelled (no user interface)");
}

}  // namespace

int ConsoleUi::messageBox(void*, const std::string& text, const std::string& caption, UINT type)
{
    // An MB_YESNO box with caption "Save" and text "Overwrite?" writes "Save: Overwrite?" and
    // answers IDNO.
    writeLine((caption.empty() ? std::string("Error") : caption) + ": " + text);
    return cancelButton(type);
}

std::optional<std::string> ConsoleUi::browseForFolder(void*, const std::string& title, const std::string&)
{
    reportDialog("Folder dialog", title);
    return std::nullopt;
}

std::optional<std::string> ConsoleUi::openFileName(void*, const FileDialogOptions& options)
{
    reportDialog("Open dialog", options.title);
    return std::nullopt;
}

std::optional<std::string> ConsoleUi::saveFileName(void*, const FileDialogOptions& options)
{
    reportDialog("Save dialog", options.title);
    return std::nullopt;
}

std::optional<COLORREF> ConsoleUi::chooseColor(void*, COLORREF)
{
    // The colour and font dialogs have no title, so the empty one leaves the quotes out.
    reportDialog("Colour dialog", {});
    return std::nullopt;
}

std::optional<FontChoice> ConsoleUi::chooseFont(void*, const FontChoice&)
{
    reportDialog("Font dialog", {});
    return std::nullopt;
}

std::optional<std::string> ConsoleUi::askPassword(void*, const std::string& title, const std::string&)
{
    reportDialog("Password box", title);
    return std::nullopt;
}

}  // namespace zv::ui
