// The uploader: its command line read into settings, and a run of progress
// records (as a worker could post them, any values) applied to the progress
// model. The input is the command line, then ("\n--\n") the records: each 26
// bytes of kind, three 64-bit numbers and the lengths of two texts taken from
// what follows.

#include <cstring>

#include "commandline.h"
#include "fuzztarget.h"
#include "progressmodel.h"

ZV_FUZZ_TARGET(uploader)
{
    std::string_view parts[2];
    zv::fuzz::split(zv::fuzz::bytes(data, size), parts);
    zv::uploader::UploadSettings settings = zv::uploader::parseCommandLine(parts[0]);
    (void)settings;
    (void)zv::uploader::parseServer(parts[0], zv::uploader::switchValue(parts[0], 'P'));

    zv::uploader::UploadTexts texts;
    zv::uploader::ProgressModel model(texts);
    std::string_view in = parts[1];
    int64_t now = 0;
    while (in.size() >= 26 && !model.finished()) {
        zv::uploader::ProgressRecord r;
        uint8_t kind = static_cast<uint8_t>(in[0]);
        r.kind = kind % 8;
        std::memcpy(&r.a, in.data() + 1, 8);
        std::memcpy(&r.b, in.data() + 9, 8);
        std::memcpy(&r.c, in.data() + 17, 8);
        const size_t l1 = static_cast<uint8_t>(in[25]) % 32;
        in.remove_prefix(26);
        r.text1 = std::string(in.substr(0, l1));
        in.remove_prefix(std::min(l1, in.size()));
        now += kind >> 4;
        model.apply(r, now, (kind & 8) != 0);
        (void)model.timeText(r.a, r.b, r.c);
    }
    return 0;
}
