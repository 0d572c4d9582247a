#pragma once
// Opens addresses in the user's browser with xdg-open, started directly (no
// shell) with the address as its one argument.

#include "shell/commands/ports.h"

namespace zv::shell {

class CXdgUrlOpener : public IUrlOpener {
public:
    // program: the opener to start; tests name a recording stand-in.
    explicit CXdgUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    bool open(const std::string& address) override;

private:
    std::string program_;
};

}  // namespace zv::shell
