#pragma once
// The script bridge over Qt's JavaScript engine: the shim runs in the engine
// and reaches the bridge through a native function, so every call is
// synchronous; native code calls script functions directly.
//
//   QJSEngine engine;
//   zv::JsEngineBridge bridge(&engine);
//   bridge.install();
//   bridge.setGlobalObject("zvPage", page);
//   engine.evaluate(script);
//   bridge.close();                  // before the engine is released

#include <QJSValue>
#include <QString>
#include <functional>
#include <memory>

#include "platform/scriptbridge/scriptbridge.h"

class QJSEngine;

namespace zv {

class JsEngineBridge : public ScriptBridgeHost {
public:
    explicit JsEngineBridge(QJSEngine* engine, ScriptBridge::Options options = {});
    ~JsEngineBridge() override;  // closes
    JsEngineBridge(const JsEngineBridge&) = delete;
    JsEngineBridge& operator=(const JsEngineBridge&) = delete;

    // Evaluates the shim (defining ActiveXObject and Enumerator); false, with
    // the engine's message in *error, when that fails.
    bool install(QString* error = nullptr);

    // A native value as a script value (objects become proxies), and back
    // (script functions and objects become IDispatch objects).
    QJSValue toScriptValue(const Variant& value);
    HRESULT fromScriptValue(const QJSValue& value, Variant* out);
    // Makes object (null: null) a global of the script.
    bool setGlobalObject(const QString& name, IUnknown* object);

    // Told true when control passes into script code and false when it passes
    // into native code (a bridged call), so that a time limit counts script time only.
    void setActivityObserver(std::function<void(bool inScript)> observer);
    // What the observer was last told; the caller sets it around its own evaluate().
    void setInScript(bool inScript);

    // Releases every object the script holds and disconnects script objects
    // held by native code. The engine may be released afterwards.
    void close();

    ScriptBridge& bridge();

    QString sendToScript(const QString& request) override;

    class Private;

private:
    std::unique_ptr<Private> d;
};

}  // namespace zv
