#pragma once
// How the frame's commands reach whoever handles them. The frame asks each
// router in turn; the first that knows a command runs it or says its state.

namespace zv::shell {

struct CommandState {
    bool enabled = false;
    bool checked = false;
};

class ICommandRouter {
public:
    virtual ~ICommandRouter() = default;
    // True when this router handles the command (it has run it).
    virtual bool onCommand(int command) = 0;
    // True when this router handles the command (state is filled).
    virtual bool onUpdateCommand(int command, CommandState& state) = 0;
};

}  // namespace zv::shell
