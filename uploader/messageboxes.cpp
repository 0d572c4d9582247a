/*
 * Shows each box at once on the calling thread, passing text, caption and flags unchanged.
 */
#include "messageboxes.h"

#include "platform/ui/messagebox.h"

namespace zv::uploader {

int DirectMessageBoxes::show(const std::string& text, const std::string& caption, UINT type)
{
    return ::MessageBox(nullptr, text, caption, type);
}

}  // namespace zv::uploader
