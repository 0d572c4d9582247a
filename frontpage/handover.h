#pragma once
// The web wizard's hand-over: the "wiz%d.inf" file it leaves in a new web's
// folder, named after the CRC-16 of the web's URL.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/types.h"

namespace zv::frontpage {

struct Handover {
    std::u16string webUrl;
    std::string file;  // the hand-over file, deleted once the project exists
    LONG ownerWindow = 0;
    std::u16string script;
};

// The CRC of a URL as the wizard computes it (seed 0xFFFF over its UTF-8 bytes).
uint16_t UrlCrc(const std::u16string& url);

// The first web (in the host's order) whose URL has crc, is a disk web and has a
// hand-over file naming it; nullopt when none, or when that file's window or
// script is missing. isWindow tells whether a window handle exists.
std::optional<Handover> FindHandover(const std::vector<std::u16string>& webUrls, uint16_t crc,
                                     const std::function<bool(LONG)>& isWindow);

// The proposed project name of a web: its folder's last part.
std::u16string ProposedProjectName(const std::u16string& webUrl);

}  // namespace zv::frontpage
