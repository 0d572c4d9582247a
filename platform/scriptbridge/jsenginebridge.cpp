/*
 * Connects a ScriptBridge to a QJSEngine. install evaluates the shim and hands it a script
 * function that forwards each request to a BridgeChannel QObject, whose send runs handleMessage
 * synchronously and returns the reply. The shim's wrap, unwrap and receive functions are kept for
 * converting values and for native calls into the script, which arrive through sendToScript
 * because the object registers itself as the bridge's host. Private records whether control is in
 * script or native code and reports each change to an optional observer. close closes the bridge
 * and drops the shim functions, after which conversions give undefined or RPC_E_DISCONNECTED.
 */
#include "platform/scriptbridge/jsenginebridge.h"

#include <QJSEngine>
#include <QObject>
#include <QPointer>

namespace zv {

namespace {

// The native function the shim sends its requests through. It lives only in
// the shim's closure, never as a global.
class BridgeChannel : public QObject {
    Q_OBJECT
public:
    explicit BridgeChannel(std::function<QString(const QString&)> handler) : handler_(std::move(handler)) {}
    // Invoked from script through the adaptor function, because it is Q_INVOKABLE.
    Q_INVOKABLE QString send(const QString& request) { return handler_(request); }

private:
    std::function<QString(const QString&)> handler_;
};

// Builds the error reply by hand so that it stays valid JSON. Quotes and backslashes get a
// backslash before them, and control characters become spaces: a"b is written as a\"b.
QString scriptFailure(const QJSValue& error)
{
    // The engine itself failed the call (interrupted, out of stack): an error reply.
    QString text = error.toString();
    QString json = QStringLiteral("{\"ok\":false,\"number\":%1,\"description\":\"").arg(static_cast<int>(E_ABORT));
    for (QChar c : text) {
        if (c == u'"' || c == u'\\') json += u'\\';
        if (c.unicode() < 0x20)
            json += u' ';
        else
            json += c;
    }
    return json + QStringLiteral("\"}");
}

}  // namespace

class JsEngineBridge::Private {
public:
    // The channel's handler captures this, so every request from the shim goes through
    // Private::send.
    Private(QJSEngine* engine, ScriptBridge::Options options)
        : engine(engine), bridge(options), channel([this](const QString& r) { return send(r); })
    {}

    QString send(const QString& request)
    {
        // Marks native time only while handleMessage runs, then restores the previous state.
        // Nested transitions (script, native, script, native) are each reported in turn.
        const bool previous = inScript;
        setInScript(false);
        QString reply = bridge.handleMessage(request);
        setInScript(previous);
        return reply;
    }

    void setInScript(bool value)
    {
        // Only real changes reach the observer, so setting the same state twice reports nothing.
        if (value == inScript) return;
        inScript = value;
        if (observer) observer(value);
    }

    // A QPointer, so it becomes null when the engine is deleted; install, setGlobalObject and
    // sendToScript check it.
    QPointer<QJSEngine> engine;
    ScriptBridge bridge;
    BridgeChannel channel;
    QJSValue wrap, unwrap, receive;
    bool installed = false;
    bool inScript = false;
    std::function<void(bool)> observer;
};

JsEngineBridge::JsEngineBridge(QJSEngine* engine, ScriptBridge::Options options)
    : d(std::make_unique<Private>(engine, options))
{}

JsEngineBridge::~JsEngineBridge() { close(); }

bool JsEngineBridge::install(QString* error)
{
    auto failed = [&](const QJSValue& v, const char* what) {
        if (error) *error = v.isError() ? v.toString() : QString::fromLatin1(what);
        return false;
    };
    QJSEngine* engine = d->engine;
    // Once closed, the bridge cannot be installed again; this also refuses an engine that is gone.
    if (!engine || d->bridge.isClosed()) return failed(QJSValue(), "The script engine is gone");
    // A second install keeps the shim functions already taken.
    if (d->installed) return true;

    QJSValue factory = engine->evaluate(ScriptBridge::shimSource(), QStringLiteral("zv-bridge-shim.js"));
    if (factory.isError() || !factory.isCallable()) return failed(factory, "The bridge shim did not load");
    // The engine must never delete the channel: it belongs to this bridge.
    QJSEngine::setObjectOwnership(&d->channel, QJSEngine::CppOwnership);
    // The shim receives a plain script function that calls the channel's send, not the QObject
    // itself.
    QJSValue adaptor =
        engine->evaluate(QStringLiteral("(function (c) { return function (m) { return c.send(m); }; })"));
    if (adaptor.isError()) return failed(adaptor, "The bridge shim did not load");
    QJSValue send = adaptor.call({engine->newQObject(&d->channel)});
    // The factory takes the global object and the send function and answers an object carrying
    // wrap, unwrap and receive.
    QJSValue api = factory.call({engine->globalObject(), send});
    if (api.isError() || !api.isObject()) return failed(api, "The bridge shim did not load");
    d->wrap = api.property(QStringLiteral("wrap"));
    d->unwrap = api.property(QStringLiteral("unwrap"));
    d->receive = api.property(QStringLiteral("receive"));
    // The bridge gets its host only once installation has succeeded.
    d->bridge.setHost(this);
    d->installed = true;
    return true;
}

QJSValue JsEngineBridge::toScriptValue(const Variant& value)
{
    if (!d->installed || d->bridge.isClosed()) return QJSValue(QJSValue::UndefinedValue);
    // encodeValue takes handles for the objects in value; wrap turns the JSON text into proxies.
    return d->wrap.call({d->bridge.encodeValue(value)});
}

HRESULT JsEngineBridge::fromScriptValue(const QJSValue& value, Variant* out)
{
    if (!out) return E_POINTER;
    out->clear();
    if (!d->installed || d->bridge.isClosed()) return RPC_E_DISCONNECTED;
    // unwrap answers the value's JSON text; an exception thrown while converting becomes a type
    // mismatch.
    QJSValue json = d->unwrap.call({value});
    if (json.isError()) return DISP_E_TYPEMISMATCH;
    return d->bridge.decodeValue(json.toString(), out);
}

bool JsEngineBridge::setGlobalObject(const QString& name, IUnknown* object)
{
    if (!d->installed || !d->engine || d->bridge.isClosed()) return false;
    // A null object becomes a script null rather than a proxy.
    QJSValue v = toScriptValue(object ? Variant(object) : Variant::null());
    if (v.isError()) return false;
    d->engine->globalObject().setProperty(name, v);
    return true;
}

void JsEngineBridge::setActivityObserver(std::function<void(bool inScript)> observer)
{
    d->observer = std::move(observer);
}

void JsEngineBridge::setInScript(bool inScript) { d->setInScript(inScript); }

void JsEngineBridge::close()
{
    // The bridge is closed before the shim functions are dropped, so anything reaching it
    // meanwhile already fails.
    d->bridge.close();
    d->wrap = QJSValue();
    d->unwrap = QJSValue();
    d->receive = QJSValue();
    d->installed = false;
}

ScriptBridge& JsEngineBridge::bridge() { return d->bridge; }

QString JsEngineBridge::sendToScript(const QString& request)
{
    if (!d->installed || !d->engine) return scriptFailure(QJSValue(QStringLiteral("The script engine is gone")));
    // Script time for the duration of receive; the previous state comes back afterwards, so a call
    // made from inside native code ends in native time again.
    const bool previous = d->inScript;
    d->setInScript(true);
    QJSValue reply = d->receive.call({request});
    d->setInScript(previous);
    // A reply that is not a string is turned into an error reply, just like an exception.
    if (reply.isError() || !reply.isString()) return scriptFailure(reply);
    return reply.toString();
}

}  // namespace zv

#include "jsenginebridge.moc"
