#pragma once
// The script bridge: lets JavaScript use IDispatch objects synchronously. A
// JS shim (shimSource) turns property reads, writes and calls on proxies into
// JSON requests; ScriptBridge answers each with a JSON reply after calling
// IDispatch::Invoke. Transports only carry the texts: the script engine calls
// handleMessage from a native function, dialog pages from prompt(). The
// message format is described in messageformat.md beside this header.
//
//   zv::ScriptBridge bridge;                       // one per engine or page
//   bridge.setHost(&myTransport);                  // for calls into the script
//   QString reply = bridge.handleMessage(request); // for each request
//   bridge.close();                                // before the engine goes

#include <QString>
#include <memory>

#include "platform/com/unknown.h"

namespace zv {

// What a transport offers the bridge for calls from native code into the
// script (JS functions and objects handed to native code).
class ScriptBridgeHost {
public:
    virtual ~ScriptBridgeHost() = default;
    // Delivers a request to the shim's receive() and answers its reply; an
    // empty string when the transport cannot wait for a reply (the request is
    // still delivered, and the call answers S_OK with no result), or
    // {"ok":true,"queued":true} when the script is waiting for a call of its own
    // and the request runs as soon as that call returns to it (the call answers
    // kScriptCallQueued with no result).
    virtual QString sendToScript(const QString& request) = 0;
};

class ScriptBridge {
public:
    struct Options {
        // `new ActiveXObject(progid)`: only classes registered as creatable from
        // pages are ever created; false refuses every class.
        bool allowCreate = true;
    };

    ScriptBridge();
    explicit ScriptBridge(Options options);
    ~ScriptBridge();  // closes
    ScriptBridge(const ScriptBridge&) = delete;
    ScriptBridge& operator=(const ScriptBridge&) = delete;

    // The shim: one JS function expression, (function (global, send) {...}).
    static QString shimSource();

    // Not owned; null: native code can no longer call into the script.
    void setHost(ScriptBridgeHost* host);

    // One request in, one reply out. Never throws; a malformed request gets an
    // error reply.
    QString handleMessage(const QString& request);

    // A value in the message format (for the shim's wrap), taking handles for
    // the objects it holds; and back from the format (for the shim's unwrap).
    QString encodeValue(const Variant& value);
    HRESULT decodeValue(const QString& json, Variant* value);

    // Releases every object the script was given and disconnects the native
    // wrappers of script objects (their calls fail with RPC_E_DISCONNECTED).
    // Further requests fail. Called before the engine or page goes away.
    void close();
    bool isClosed() const;

    // Objects the script holds handles to (for tests and diagnostics).
    size_t handleCount() const;

    class Core;

private:
    std::shared_ptr<Core> core_;
};

// A call into the script that runs as soon as the script's own call, which is
// being answered, returns to it. Native code that answers this code as its own
// result (the outcome of a handler is the outcome of the call) gives the
// script that call's outcome: an exception when the handler failed.
inline constexpr HRESULT kScriptCallQueued = static_cast<HRESULT>(0x00040300u);

// The error number and text of `new ActiveXObject` for a class that cannot be created.
inline constexpr HRESULT kCannotCreateObject = static_cast<HRESULT>(0x800A01ADu);
inline constexpr const char* kCannotCreateObjectText = "Automation server can't create object";

}  // namespace zv
