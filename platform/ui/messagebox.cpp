/*
 * Answers questions about a Win32 MessageBox type without showing a box: boxButtons turns its
 * button bits into the list of buttons, and the other functions search or index that list.
 */
#include "platform/ui/messagebox.h"

#include <algorithm>

namespace zv::ui {

std::vector<int> boxButtons(UINT type)
{
    // Only the low four bits count; icon, default button and modality bits are ignored here.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int cancelButton(UINT type)
{
    std::vector<int> buttons = boxButtons(type);
    // Cancel wins over No and Abort, so MB_YESNOCANCEL answers IDCANCEL, and MB_RETRYCANCEL
    // answers IDCANCEL, never IDRETRY.
    for (int id : {IDCANCEL, IDNO, IDABORT})
        if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) return id;
    return IDOK;
}

int defaultButton(UINT type)
{
    std::vector<int> buttons = boxButtons(type);
    // MB_DEFBUTTON2 is 0x0100, giving index 1; MB_YESNO | MB_DEFBUTTON3 gives index 2, past its
    // two buttons, so IDYES. boxButtons never answers an empty list, so front() always has a
    // button.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

bool isBoxAnswer(UINT type, int answer)
{
    std::vector<int> buttons = boxButtons(type);
    return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

const char* answerName(int answer)
{
    switch (answer) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    default: return "ID?";
    }
}

}  // namespace zv::ui
