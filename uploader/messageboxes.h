#pragma once
// How the worker asks the user something (retry or cancel, or tells an error).
// The worker never touches widgets: the dialog answers these on its own thread
// through the platform's user-interface services, and answers Cancel by itself
// once the upload is being cancelled, so that a pending question never holds
// the cancel path.

#include <string>

#include "platform/com/types.h"

namespace zv::uploader {

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // A box with the MB_ flags of type; answers the button (IDRETRY, IDCANCEL, ...).
    virtual int show(const std::string& text, const std::string& caption, UINT type) = 0;
};

// Shows the box right away on the calling thread through the installed
// user-interface services (a program without a dialog, and tests).
class DirectMessageBoxes : public IMessageBoxes {
public:
    int show(const std::string& text, const std::string& caption, UINT type) override;
};

}  // namespace zv::uploader
