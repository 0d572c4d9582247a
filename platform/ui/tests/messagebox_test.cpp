// The box rules every implementation shares, and the console fallback that
// answers when no user interface is installed.

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/ui/consoleui.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/uiservices.h"

using namespace zv::ui;

namespace {

// Each row pairs a box type with the buttons boxButtons must list, in that order, and the one
// answer both cancelButton and the console fallback give: without a Cancel button that is IDNO for
// Yes/No, IDABORT for Abort/Retry/Ignore and IDOK for OK alone.
struct BoxCase {
    const char* name;
    UINT type;
    std::vector<int> buttons;
    int cancel;  // what closing the box (and the console fallback) answers
};

const BoxCase kBoxes[] = {
    {"ok", MB_OK, {IDOK}, IDOK},
    {"okcancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
    {"abortretryignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
    {"yesnocancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
    {"yesno", MB_YESNO, {IDYES, IDNO}, IDNO},
    {"retrycancel", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
    // Icons, default button and modality never change the buttons.
    {"yesno+flags",
     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND,
     {IDYES, IDNO},
     IDNO},
    {"ok+error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL, {IDOK}, IDOK},
    // A button code the box does not know shows OK alone.
    {"unknown buttons", 0x7 | MB_ICONWARNING, {IDOK}, IDOK},
};

class BoxRules : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxRules, ButtonsAndCancelAnswer)
{
    const BoxCase& c = GetParam();
    EXPECT_EQ(boxButtons(c.type), c.buttons);
    EXPECT_EQ(cancelButton(c.type), c.cancel);
    // isBoxAnswer is checked for all seven answer ids, not just the row's buttons: it must hold
    // exactly for ids in the row's list, so IDCANCEL is no answer of an MB_YESNO box; answerName
    // labels the failing id.
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
        EXPECT_EQ(isBoxAnswer(c.type, id), std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end())
            << answerName(id);
}

TEST_P(BoxRules, ConsoleWritesTheBoxAndAnswersTheCancellingButton)
{
    const BoxCase& c = GetParam();
    // The console writes one "caption: text" line to stderr whatever the type, and answers the
    // row's cancel value.
    ConsoleUi console;
    testing::internal::CaptureStderr();
    int answer = console.messageBox(nullptr, "Save changes?", "Zorvane", c.type);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zorvane: Save changes?\n");
    EXPECT_EQ(answer, c.cancel) << answerName(answer);
}

INSTANTIATE_TEST_SUITE_P(Types, BoxRules, testing::ValuesIn(kBoxes), [](const testing::TestParamInfo<BoxCase>& i) {
    // Parameter names may hold only letters, digits and underscores, so others become '_':
    // "yesno+flags" runs as Types/BoxRules.ButtonsAndCancelAnswer/yesno_flags. The cast keeps
    // isalnum away from negative char values.
    std::string n = i.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(BoxRules, DefaultButton)
{
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONSTOP, IDRETRY},
        // Beyond the box's buttons: the first.
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_OK | MB_DEFBUTTON2, IDOK},
    };
    // MB_DEFBUTTONn picks the nth button in boxButtons' order, so Yes/No/Cancel with DEFBUTTON2
    // gives IDNO; std::hex prints a failing type as readable flags.
    for (const Case& c : cases) EXPECT_EQ(defaultButton(c.type), c.expected) << std::hex << c.type;
}

TEST(ConsoleFallback, AnswersWhenNothingIsInstalled)
{
    // install returns the services it replaces; null means none were installed, so the free
    // functions below fall back to the console.
    ASSERT_EQ(install(nullptr), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Overwrite the file?", "Save", MB_YESNO | MB_ICONQUESTION), IDNO);
    // Without a caption a box shows the system's default one.
    EXPECT_EQ(MessageBox(nullptr, "", "", MB_OK | MB_ICONERROR), IDOK);
    // Each box adds one line; the empty caption shows as "Error", giving "Error: " followed by the
    // empty text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Save: Overwrite the file?\nError: \n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(browseForFolder(nullptr, "Please select a folder", "/tmp"), std::nullopt);
    EXPECT_EQ(getOpenFileName(nullptr, {"Open", "/tmp", "", "Text (*.txt)|*.txt|", ""}), std::nullopt);
    EXPECT_EQ(getSaveFileName(nullptr, {"Save", "/tmp", "a.txt", "", "txt"}), std::nullopt);
    EXPECT_EQ(chooseColor(nullptr, RGB(1, 2, 3)), std::nullopt);
    EXPECT_EQ(chooseFont(nullptr, {"Sans", 10, false, false}), std::nullopt);
    std::string err = testing::internal::GetCapturedStderr();
    // Only the folder dialog's line is checked word for word; every dialog must answer nullopt, as
    // if cancelled.
    EXPECT_NE(err.find("Folder dialog \"Please select a folder\": cancelled"), std::string::npos) << err;
    EXPECT_EQ(activeWindow(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// COLORREF keeps red in the low byte.
static_assert(RGB(0x12, 0x34, 0x56) == 0x00563412u);
// The channel getters read back what RGB packed, checked at compile time.
static_assert(GetRValue(0x00563412u) == 0x12 && GetGValue(0x00563412u) == 0x34 && GetBValue(0x00563412u) == 0x56);

}  // namespace
