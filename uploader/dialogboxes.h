#pragma once
// The worker's questions, answered on the dialog's thread. The worker waits for
// the answer or for the upload to be cancelled, whichever comes first: once
// cancelled, every pending and later question is answered with the box's
// cancelling button, so the cancel path never waits on a question.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "messageboxes.h"

namespace zv::uploader {

class DialogBoxes : public IMessageBoxes {
public:
    // present(id, text, caption, type) is called on the worker's thread and must
    // get the box shown on the dialog's thread, which then calls answer(id, ...).
    using PresentFn = std::function<void(uint64_t id, std::string text, std::string caption, UINT type)>;
    explicit DialogBoxes(PresentFn present) : present_(std::move(present)) {}

    int show(const std::string& text, const std::string& caption, UINT type) override;

    // Whether question id still waits for its answer (a cancelled one does not).
    bool isPending(uint64_t id) const;
    void answer(uint64_t id, int button);
    void cancelAll();

private:
    PresentFn present_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    uint64_t nextId_ = 0;
    uint64_t pending_ = 0;
    bool hasAnswer_ = false;
    int answer_ = 0;
    bool cancelled_ = false;
};

}  // namespace zv::uploader
