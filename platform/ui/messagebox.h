#pragma once
// MessageBox with the Win32 flags and answers. Non-GUI code calls it through the
// installed user-interface services (uiservices.h): the Qt boxes in a Qt program,
// a scripted recorder in tests, standard error when neither is installed.

#include <string>
#include <vector>

#include "platform/com/types.h"

// Buttons (the low four bits).
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
// Default button (the first, second or third of the box).
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
// Modality and window placement.
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_MODEMASK = 0x3000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// Answers: the button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a box over owner (a window handle; null: the active window) and answers
// the button pressed. text and caption are UTF-8; an empty caption shows "Error".
int MessageBox(void* owner, const std::string& text, const std::string& caption, UINT type);

// The active window of this program as an owner for boxes and dialogs; null when none.
void* GetActiveWindow();

namespace zv::ui {

// The buttons of a box type, left to right. Unknown button codes show OK alone.
std::vector<int> boxButtons(UINT type);
// The button that closing the box without a choice gives: Cancel where the box
// has one, No for Yes/No, Abort for Abort/Retry/Ignore, OK for OK alone. Never a
// button that repeats an operation, so that an unattended program cannot loop.
int cancelButton(UINT type);
// The button that MB_DEFBUTTONn names; the first when the box has fewer.
int defaultButton(UINT type);
// Whether answer is one of the box's buttons.
bool isBoxAnswer(UINT type, int answer);
// "IDOK", "IDCANCEL", ... for messages; "ID?" for anything else.
const char* answerName(int answer);

}  // namespace zv::ui
