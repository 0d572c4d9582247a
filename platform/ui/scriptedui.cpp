/*
 * Implements the user-interface services for tests from a queue of scripted answers. All shared
 * state is guarded by one mutex, so code under test may call from any thread. Each push method
 * appends an Answer. Each service method builds a UiCall and passes it to take, which pops the
 * front answer if it fits, records the call, and returns the answer or nullopt to cancel. The
 * readers calls, pending and problems return copies taken under the lock.
 */
#include "platform/ui/scriptedui.h"

namespace zv::ui {

void ScriptedUi::pushButton(int id)
{
    std::lock_guard lock(mutex_);
    // The fields follow Answer's order: kind, button, path, color, font.
    answers_.push_back({AnswerKind::Button, id, {}, 0, {}});
}

void ScriptedUi::pushPath(const std::string& path)
{
    std::lock_guard lock(mutex_);
    answers_.push_back({AnswerKind::Path, 0, path, 0, {}});
}

void ScriptedUi::pushColor(COLORREF color)
{
    std::lock_guard lock(mutex_);
    answers_.push_back({AnswerKind::Color, 0, {}, color, {}});
}

void ScriptedUi::pushFont(const FontChoice& font)
{
    std::lock_guard lock(mutex_);
    answers_.push_back({AnswerKind::Font, 0, {}, 0, font});
}

void ScriptedUi::pushPassword(const std::string& password)
{
    std::lock_guard lock(mutex_);
    answers_.push_back({AnswerKind::Password, 0, password, 0, {}});
}

void ScriptedUi::pushCancel()
{
    std::lock_guard lock(mutex_);
    answers_.push_back({AnswerKind::Cancel, 0, {}, 0, {}});
}

void ScriptedUi::setActiveWindow(void* window)
{
    std::lock_guard lock(mutex_);
    activeWindow_ = window;
}

UiCalls ScriptedUi::calls() const
{
    std::lock_guard lock(mutex_);
    // A copy, so the test can read it while other threads go on recording.
    return UiCalls(calls_);
}

size_t ScriptedUi::pending() const
{
    std::lock_guard lock(mutex_);
    return answers_.size();
}

std::vector<std::string> ScriptedUi::problems() const
{
    std::lock_guard lock(mutex_);
    return problems_;
}

void ScriptedUi::clear()
{
    std::lock_guard lock(mutex_);
    // The active window set with setActiveWindow is kept.
    answers_.clear();
    calls_.clear();
    problems_.clear();
}

std::string ScriptedUi::describe(const UiCall& call)
{
    switch (call.kind) {
    case UiCallKind::MessageBox: return "message box \"" + call.caption + "\": \"" + call.text + "\"";
    case UiCallKind::BrowseForFolder: return "folder dialog \"" + call.caption + "\"";
    case UiCallKind::OpenFile: return "open dialog \"" + call.caption + "\"";
    case UiCallKind::SaveFile: return "save dialog \"" + call.caption + "\"";
    case UiCallKind::ChooseColor: return "colour dialog";
    case UiCallKind::ChooseFont: return "font dialog";
    case UiCallKind::AskPassword: return "password box \"" + call.caption + "\"";
    }
    // Reached only for a kind value outside the enumeration.
    return "call";
}

std::optional<ScriptedUi::Answer> ScriptedUi::take(UiCall call, AnswerKind wanted)
{
    std::lock_guard lock(mutex_);
    std::optional<Answer> answer;
    if (!answers_.empty()) {
        const Answer& front = answers_.front();
        // A queued cancel fits every call. A button fits a box only if isBoxAnswer accepts it for
        // the box's flags.
        bool fits = front.kind == wanted || front.kind == AnswerKind::Cancel;
        if (fits && front.kind == AnswerKind::Button && !isBoxAnswer(call.type, front.button)) fits = false;
        if (fits) {
            // A cancel is used up but gives no answer, so the call cancels while still being
            // marked scripted.
            if (front.kind != AnswerKind::Cancel) answer = front;
            answers_.pop_front();
            call.scripted = true;
        } else {
            // A misfit stays at the front, so each later call that does not fit it is also
            // cancelled and noted. This goes on until a call of the fitting kind takes it or the
            // test clears the queue.
            std::string offered;
            switch (front.kind) {
            case AnswerKind::Button: offered = answerName(front.button); break;
            case AnswerKind::Path: offered = "the path \"" + front.path + "\""; break;
            case AnswerKind::Color: offered = "a colour"; break;
            case AnswerKind::Font: offered = "a font"; break;
            case AnswerKind::Password: offered = "a password"; break;
            // A cancel always fits, so it never gets here.
            case AnswerKind::Cancel: break;
            }
            problems_.push_back(describe(call) + " cannot answer " + offered + "; cancelled");
        }
    }
    // Every box records the button it answered: the scripted one, or else the cancelling button of
    // its flags.
    if (call.kind == UiCallKind::MessageBox) call.button = answer ? answer->button : cancelButton(call.type);
    // Recorded even when the queue is empty, so calls() lists every box and dialog shown.
    calls_.push_back(std::move(call));
    return answer;
}

int ScriptedUi::messageBox(void* owner, const std::string& text, const std::string& caption, UINT type)
{
    UiCall call;
    call.kind = UiCallKind::MessageBox;
    call.owner = owner;
    call.text = text;
    call.caption = caption;
    call.type = type;
    std::optional<Answer> a = take(std::move(call), AnswerKind::Button);
    return a ? a->button : cancelButton(type);
}

// Folder, open and save dialogs all take Path answers, so a pushed path answers whichever of them
// comes next.
std::optional<std::string> ScriptedUi::pathDialog(UiCall call)
{
    std::optional<Answer> a = take(std::move(call), AnswerKind::Path);
    if (!a) return std::nullopt;
    return a->path;
}

std::optional<std::string> ScriptedUi::browseForFolder(void* owner, const std::string& title,
                                                       const std::string& startFolder)
{
    UiCall call;
    call.kind = UiCallKind::BrowseForFolder;
    call.owner = owner;
    call.caption = title;
    call.folder = startFolder;
    return pathDialog(std::move(call));
}

// Copies the dialog options into the call so that tests can check them.
static UiCall fileCall(UiCallKind kind, void* owner, const FileDialogOptions& options)
{
    UiCall call;
    call.kind = kind;
    call.owner = owner;
    call.caption = options.title;
    call.folder = options.folder;
    call.fileName = options.fileName;
    call.filter = options.filter;
    call.defaultExtension = options.defaultExtension;
    return call;
}

std::optional<std::string> ScriptedUi::openFileName(void* owner, const FileDialogOptions& options)
{
    return pathDialog(fileCall(UiCallKind::OpenFile, owner, options));
}

std::optional<std::string> ScriptedUi::saveFileName(void* owner, const FileDialogOptions& options)
{
    return pathDialog(fileCall(UiCallKind::SaveFile, owner, options));
}

std::optional<COLORREF> ScriptedUi::chooseColor(void* owner, COLORREF initial)
{
    UiCall call;
    call.kind = UiCallKind::ChooseColor;
    call.owner = owner;
    call.color = initial;
    std::optional<Answer> a = take(std::move(call), AnswerKind::Color);
    if (!a) return std::nullopt;
    return a->color;
}

std::optional<FontChoice> ScriptedUi::chooseFont(void* owner, const FontChoice& initial)
{
    UiCall call;
    call.kind = UiCallKind::ChooseFont;
    call.owner = owner;
    call.font = initial;
    std::optional<Answer> a = take(std::move(call), AnswerKind::Font);
    if (!a) return std::nullopt;
    return a->font;
}

std::optional<std::string> ScriptedUi::askPassword(void* owner, const std::string& title, const std::string& prompt)
{
    UiCall call;
    call.kind = UiCallKind::AskPassword;
    call.owner = owner;
    call.caption = title;
    call.text = prompt;
    std::optional<Answer> a = take(std::move(call), AnswerKind::Password);
    if (!a) return std::nullopt;
    // Reads the path field, where pushPassword stores the password.
    return a->path;
}

void* ScriptedUi::activeWindow()
{
    // Not recorded, and it takes no answer from the queue.
    std::lock_guard lock(mutex_);
    return activeWindow_;
}

}  // namespace zv::ui
