/*
 * Answers the worker's questions through a single handshake: show blocks the worker, and the
 * dialog thread replies with answer. Ids make late replies to an earlier question be ignored, and
 * after cancelAll every show returns the box's cancelling button at once.
 */
#include "dialogboxes.h"

#include "platform/ui/messagebox.h"

namespace zv::uploader {

int DialogBoxes::show(const std::string& text, const std::string& caption, UINT type)
{
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return zv::ui::cancelButton(type);
        id = ++nextId_;
        pending_ = id;
        hasAnswer_ = false;
    }
    // present_ runs outside the lock, so the dialog thread can call answer or isPending meanwhile.
    present_(id, text, caption, type);
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return hasAnswer_ || cancelled_; });
    int button = hasAnswer_ ? answer_ : zv::ui::cancelButton(type);
    pending_ = 0;
    hasAnswer_ = false;
    return button;
}

bool DialogBoxes::isPending(uint64_t id) const
{
    std::lock_guard lock(mutex_);
    return pending_ == id && !cancelled_;
}

void DialogBoxes::answer(uint64_t id, int button)
{
    std::lock_guard lock(mutex_);
    if (pending_ != id || cancelled_) return;
    answer_ = button;
    hasAnswer_ = true;
    answered_.notify_all();
}

void DialogBoxes::cancelAll()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    answered_.notify_all();
}

}  // namespace zv::uploader
