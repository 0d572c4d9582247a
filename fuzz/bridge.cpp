// The script bridge's JSON messages: requests as a page's script could send
// them ("\n--\n" between them) to a bridge that has handed the script one
// object (handle 1) and creates no classes.

#include <QString>

#include "fuzztarget.h"
#include "platform/scriptbridge/scriptbridge.h"
#include "platform/com/tests/activation/remotesampleobject.h"

ZV_FUZZ_TARGET(bridge)
{
    zv::ScriptBridge::Options options;
    options.allowCreate = false;
    zv::ScriptBridge bridge(options);
    ComPtr<CRemoteSample> sample = CRemoteSample::create();
    (void)bridge.encodeValue(Variant(static_cast<IDispatch*>(sample.get())));
    std::string_view input = zv::fuzz::bytes(data, size);
    for (int i = 0; i < 64 && !input.empty(); ++i) {
        size_t at = input.find("\n--\n");
        std::string_view request = input.substr(0, at);
        input = at == std::string_view::npos ? std::string_view() : input.substr(at + 4);
        const QString reply = bridge.handleMessage(QString::fromUtf8(request.data(), qsizetype(request.size())));
        ZV_FUZZ_CHECK(!reply.isEmpty());
        Variant value;
        (void)bridge.decodeValue(QString::fromUtf8(request.data(), qsizetype(request.size())), &value);
    }
    bridge.close();
    return 0;
}
