#pragma once
// User-interface services for tests: every box and dialog is recorded in order
// and answered from a queue the test fills. An empty queue answers the
// cancelling button (or cancels the dialog). An answer that the call cannot give
// (IDYES to an OK box, a path to a box) is not used: the call is cancelled, the
// answer stays in the queue and the mismatch is noted in problems().
//
//   zv::ui::ScriptedUi ui;
//   zv::ui::ScopedInstall scope(&ui);
//   ui.pushButton(IDYES);
//   ui.pushPath("/tmp/out.txt");
//   ... code under test ...
//   ASSERT_EQ(ui.calls().size(), 2u);
//   EXPECT_EQ(ui.calls()[0].type, MB_YESNO | MB_ICONQUESTION);

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ui/uiservices.h"

namespace zv::ui {

enum class UiCallKind { MessageBox, BrowseForFolder, OpenFile, SaveFile, ChooseColor, ChooseFont, AskPassword };

struct UiCall {
    UiCallKind kind = UiCallKind::MessageBox;
    void* owner = nullptr;
    std::string text;      // the box's text
    std::string caption;   // the box's caption or the dialog's title (the password box: its prompt in text)
    UINT type = 0;         // the box's MB_ flags
    std::string folder;    // start folder (folder, open and save dialogs)
    std::string fileName;  // open and save dialogs
    std::string filter;
    std::string defaultExtension;
    COLORREF color = 0;     // initial colour
    FontChoice font;        // initial font
    bool scripted = false;  // answered from the queue (false: cancelled)
    int button = 0;         // the box's answer
};

// The calls recorded up to a moment. An element is handed out as a copy, so that a reference taken
// from a snapshot that is gone at once (ui.calls().back().text) holds that copy alive instead of
// pointing into freed memory; a loop over a snapshot reads the snapshot itself.
class UiCalls {
public:
    UiCalls() = default;
    explicit UiCalls(std::vector<UiCall> calls) : calls_(std::move(calls)) {}

    size_t size() const { return calls_.size(); }
    bool empty() const { return calls_.empty(); }
    UiCall operator[](size_t i) const { return calls_[i]; }
    UiCall front() const { return calls_.front(); }
    UiCall back() const { return calls_.back(); }
    std::vector<UiCall>::const_iterator begin() const { return calls_.begin(); }
    std::vector<UiCall>::const_iterator end() const { return calls_.end(); }

private:
    std::vector<UiCall> calls_;
};

class ScriptedUi : public UiServices {
public:
    // The answer for the next box: one of its buttons.
    void pushButton(int id);
    // The answer for the next folder, open or save dialog.
    void pushPath(const std::string& path);
    void pushColor(COLORREF color);
    void pushFont(const FontChoice& font);
    // The answer for the next password box.
    void pushPassword(const std::string& password);
    // Cancels the next call of any kind (the cancelling button of a box).
    void pushCancel();

    // What the next activeWindow() answers (not recorded: it asks the user nothing).
    void setActiveWindow(void* window);

    UiCalls calls() const;
    // Answers pushed but not yet used.
    size_t pending() const;
    // Answers that did not fit the call they were offered to, one line each.
    std::vector<std::string> problems() const;
    // Forgets calls, answers and problems.
    void clear();

    int messageBox(void* owner, const std::string& text, const std::string& caption, UINT type) override;
    std::optional<std::string> browseForFolder(void* owner, const std::string& title,
                                               const std::string& startFolder) override;
    std::optional<std::string> openFileName(void* owner, const FileDialogOptions& options) override;
    std::optional<std::string> saveFileName(void* owner, const FileDialogOptions& options) override;
    std::optional<COLORREF> chooseColor(void* owner, COLORREF initial) override;
    std::optional<FontChoice> chooseFont(void* owner, const FontChoice& initial) override;
    std::optional<std::string> askPassword(void* owner, const std::string& title, const std::string& prompt) override;
    void* activeWindow() override;

private:
    enum class AnswerKind { Button, Path, Color, Font, Password, Cancel };
    struct Answer {
        AnswerKind kind = AnswerKind::Cancel;
        int button = 0;
        std::string path;
        COLORREF color = 0;
        FontChoice font;
    };

    // Takes the front answer when it fits call (records the call either way);
    // nullopt when the call is to be cancelled.
    std::optional<Answer> take(UiCall call, AnswerKind wanted);
    std::optional<std::string> pathDialog(UiCall call);
    static std::string describe(const UiCall& call);

    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<UiCall> calls_;
    std::vector<std::string> problems_;
    void* activeWindow_ = nullptr;
};

}  // namespace zv::ui
