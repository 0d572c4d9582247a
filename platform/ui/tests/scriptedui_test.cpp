/*
 * Tests ScriptedUi, a UiServices that answers each box or dialog from a queue of pushed answers
 * and records the call, with its arguments and answer, for the test to inspect. An answer is taken
 * only by a call it fits. With an empty queue a call answers as if the user cancelled. An answer
 * that does not fit stays queued, while the call is cancelled and a problem is noted.
 * ScopedInstall sends free functions such as MessageBox to a given ScriptedUi and puts back the
 * previous services when it ends, and calls may come from several threads.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/scriptedui.h"

using namespace zv::ui;

namespace {

// Its address comes back unchanged as a call's owner and as the active window.
int owner;  // any address serves as a window handle

TEST(ScriptedUi, RecordsEveryCallInOrderAndAnswersFromTheQueue)
{
    ScriptedUi ui;
    ScopedInstall scope(&ui);
    // One answer per call below, pushed in the order the calls take them.
    ui.pushButton(IDYES);
    ui.pushPath("/home/u/site");
    ui.pushPath("/home/u/site/index.txt");
    ui.pushPath("/home/u/out");
    ui.pushColor(RGB(10, 20, 30));
    ui.pushFont({"Serif", 14, true, false});
    ui.pushPassword("pw");

    EXPECT_EQ(MessageBox(&owner, "Save changes?", "Zorvane", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(browseForFolder(&owner, "Please select a folder", "/home/u"), "/home/u/site");
    EXPECT_EQ(getOpenFileName(nullptr, {"Open", "/home/u/site", "", "Text (*.txt)|*.txt|", ""}),
              "/home/u/site/index.txt");
    EXPECT_EQ(getSaveFileName(nullptr, {"Save", "/home/u", "out", "", "txt"}), "/home/u/out");
    EXPECT_EQ(chooseColor(nullptr, RGB(1, 2, 3)), RGB(10, 20, 30));
    EXPECT_EQ(chooseFont(nullptr, {"Sans", 10, false, true}), (FontChoice{"Serif", 14, true, false}));
    EXPECT_EQ(askPassword(nullptr, "Password", "The password of Shop:"), "pw");
    // Every answer was taken and each fitted its call.
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ui.problems().empty());

    const UiCalls calls = ui.calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].kind, UiCallKind::MessageBox);
    EXPECT_EQ(calls[0].owner, &owner);
    EXPECT_EQ(calls[0].text, "Save changes?");
    EXPECT_EQ(calls[0].caption, "Zorvane");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[0].button, IDYES);
    // scripted marks an answer that came from the queue rather than the cancel default.
    EXPECT_TRUE(calls[0].scripted);
    EXPECT_EQ(calls[1].kind, UiCallKind::BrowseForFolder);
    EXPECT_EQ(calls[1].caption, "Please select a folder");
    EXPECT_EQ(calls[1].folder, "/home/u");
    EXPECT_EQ(calls[2].kind, UiCallKind::OpenFile);
    EXPECT_EQ(calls[2].filter, "Text (*.txt)|*.txt|");
    EXPECT_EQ(calls[3].kind, UiCallKind::SaveFile);
    EXPECT_EQ(calls[3].fileName, "out");
    EXPECT_EQ(calls[3].defaultExtension, "txt");
    EXPECT_EQ(calls[4].kind, UiCallKind::ChooseColor);
    EXPECT_EQ(calls[4].color, RGB(1, 2, 3));
    EXPECT_EQ(calls[5].kind, UiCallKind::ChooseFont);
    EXPECT_EQ(calls[5].font, (FontChoice{"Sans", 10, false, true}));
    EXPECT_EQ(calls[6].kind, UiCallKind::AskPassword);
    EXPECT_EQ(calls[6].caption, "Password");
    EXPECT_EQ(calls[6].text, "The password of Shop:");
}

// Not installed: the methods are called directly. Each box answers its cancel value and each
// dialog nullopt.
TEST(ScriptedUi, EmptyQueueCancels)
{
    ScriptedUi ui;
    struct Case {
        UINT type;
        int expected;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL, IDCANCEL},
                 {MB_YESNO, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL},
                 {MB_ABORTRETRYIGNORE, IDABORT},
                 {MB_RETRYCANCEL, IDCANCEL}};
    for (const Case& c : cases) EXPECT_EQ(ui.messageBox(nullptr, "t", "c", c.type), c.expected);
    EXPECT_EQ(ui.browseForFolder(nullptr, "t", ""), std::nullopt);
    EXPECT_EQ(ui.openFileName(nullptr, {}), std::nullopt);
    EXPECT_EQ(ui.saveFileName(nullptr, {}), std::nullopt);
    EXPECT_EQ(ui.chooseColor(nullptr, 0), std::nullopt);
    EXPECT_EQ(ui.chooseFont(nullptr, {}), std::nullopt);
    const UiCalls calls = ui.calls();
    // Six boxes and five dialogs make eleven calls, none of them scripted.
    ASSERT_EQ(calls.size(), std::size(cases) + 5);
    for (const UiCall& call : calls) EXPECT_FALSE(call.scripted);
    EXPECT_TRUE(ui.problems().empty());
}

TEST(ScriptedUi, PushedCancelFitsAnyCall)
{
    ScriptedUi ui;
    // A pushed cancel fits a box, which answers IDNO for Yes/No, and a dialog alike, and counts as
    // scripted.
    ui.pushCancel();
    ui.pushCancel();
    EXPECT_EQ(ui.messageBox(nullptr, "t", "c", MB_YESNO), IDNO);
    EXPECT_EQ(ui.chooseColor(nullptr, 0), std::nullopt);
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(ui.calls()[0].scripted);
    EXPECT_TRUE(ui.problems().empty());
}

// An answer the call cannot give means the code under test asked something else
// than the test expects: the call is cancelled, the answer waits, and the test
// can see why.
TEST(ScriptedUi, AnswerThatDoesNotFitIsKeptAndReported)
{
    ScriptedUi ui;
    ui.pushButton(IDYES);
    // IDYES is no button of an OK box: the box answers IDOK, and a problem names the text and the
    // answer.
    EXPECT_EQ(ui.messageBox(nullptr, "Done.", "Upload", MB_OK), IDOK);
    // The folder dialog cannot take a button either: it is cancelled, a second problem is noted,
    // and IDYES still waits for the Yes/No box after it.
    EXPECT_EQ(ui.browseForFolder(nullptr, "Pick", ""), std::nullopt);
    EXPECT_EQ(ui.pending(), 1u);
    EXPECT_EQ(ui.messageBox(nullptr, "Again?", "Upload", MB_YESNO), IDYES);
    EXPECT_EQ(ui.pending(), 0u);

    ui.pushPath("/tmp/x");
    // A path does not fit the colour dialog; the save dialog after it takes the path.
    EXPECT_EQ(ui.chooseColor(nullptr, 0), std::nullopt);
    EXPECT_EQ(ui.saveFileName(nullptr, {}), "/tmp/x");

    std::vector<std::string> problems = ui.problems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("\"Done.\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("IDYES"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("folder dialog"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("/tmp/x"), std::string::npos) << problems[2];
    const UiCalls calls = ui.calls();
    // Misfitting calls are recorded too, as unscripted, with the answer they actually gave.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_FALSE(calls[0].scripted);
    EXPECT_EQ(calls[0].button, IDOK);

    // clear empties both the record of calls and the problems.
    ui.clear();
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_TRUE(ui.problems().empty());
}

TEST(ScriptedUi, InstallRestoresThePreviousServices)
{
    ScriptedUi outer, inner;
    UiServices* before = current();
    {
        ScopedInstall a(&outer);
        {
            ScopedInstall b(&inner);
            EXPECT_EQ(current(), &inner);
            // Recorded by inner only, the services installed last.
            MessageBox(nullptr, "inner", "", MB_OK);
        }
        EXPECT_EQ(current(), &outer);
        // The active window is whatever setActiveWindow set, seen through both functions.
        outer.setActiveWindow(&owner);
        EXPECT_EQ(activeWindow(), &owner);
        EXPECT_EQ(GetActiveWindow(), &owner);
    }
    EXPECT_EQ(current(), before);
    EXPECT_EQ(inner.calls().size(), 1u);
    EXPECT_TRUE(outer.calls().empty());  // asking for the active window is not a call
}

TEST(ScriptedUi, CallsFromSeveralThreadsAreAllRecorded)
{
    ScriptedUi ui;
    // Four threads of 100 calls each take the 400 answers: every call must be recorded and every
    // answer taken exactly once.
    for (int i = 0; i < 400; ++i) ui.pushButton(IDOK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) EXPECT_EQ(ui.messageBox(nullptr, "t", "c", MB_OKCANCEL), IDOK);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(ui.calls().size(), 400u);
    EXPECT_EQ(ui.pending(), 0u);
}

}  // namespace
