/*
 * Runs the page side of the script bridge: each page injects a script that carries a random token,
 * and page code reaches native code by calling prompt() with a message that starts with that
 * token. javaScriptPrompt sends a bare token to the bridge and "token/name" to transportCall,
 * whose "hello" rebuilds the bridge for a new document once its path passes the folder check.
 * Native code calls back into the page through sendToScript and runInPage. These wait in a nested
 * event loop only when no prompt, deferred call or browser call is active; otherwise the call is
 * queued into the current reply or sent without waiting. A stack of event loop levels, pushed by
 * BrowserCallScope, tells whether code runs inside the browser's own call.
 */
#include "platform/scriptbridge/webtransport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <filesystem>
#include <system_error>

#include "platform/scriptbridge/webtransport_p.h"

namespace zv {

// Generated from webpage.js.
extern const char16_t kWebPageScriptSource[];

namespace {

// Milliseconds runInPage waits for a script result; one value shared by all pages.
int g_scriptWaitLimit = 10000;

// 128 bits from the system generator, written as 32 hex digits.
QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (quint32 w : words) token += QString::asprintf("%08x", w);
    return token;
}

// Wraps the generated script as a function called with the token as a JS string and the shim
// source.
QString pageScript(const QString& token)
{
    return QLatin1Char('(') + QString::fromUtf16(kWebPageScriptSource) + QLatin1String(")(") + web::jsString(token) +
           QLatin1String(", ") + ScriptBridge::shimSource() + QLatin1String(");");
}

}  // namespace

namespace web {

QString errorReply(HRESULT number, const QString& description)
{
    QJsonObject o;
    o.insert("ok", false);
    // The number goes in as a double since JSON has no integer type; negative HRESULTs stay
    // negative.
    o.insert("number", static_cast<double>(number));
    o.insert("description", description);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString valueText(const QJsonValue& value)
{
    // A bare value is written inside a one-element array and the brackets are cut off: the string
    // a becomes ["a"], then "a".
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

QJsonValue parseValue(const QString& text)
{
    // Only text holding exactly one value parses; empty or invalid text, or "1,2", gives
    // undefined.
    const QJsonDocument doc = QJsonDocument::fromJson((QLatin1Char('[') + text + QLatin1Char(']')).toUtf8());
    return doc.isArray() && doc.array().size() == 1 ? doc.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

QString jsString(const QString& s) { return valueText(QJsonValue(s)); }

// One entry per open BrowserCallScope: the event loop level at which it opened.
std::vector<int>& browserCalls()
{
    static std::vector<int> calls;
    return calls;
}

}  // namespace web

// ---------------------------------------------------------------------------

WebScriptPage::BrowserCallScope::BrowserCallScope()
{
    web::browserCalls().push_back(QThread::currentThread()->loopLevel());
}

WebScriptPage::BrowserCallScope::~BrowserCallScope() { web::browserCalls().pop_back(); }

bool WebScriptPage::insideBrowserCall() { return !web::browserCalls().empty(); }

bool WebScriptPage::calledFromPage()
{
    const std::vector<int>& calls = web::browserCalls();
    // A nested event loop raises the level above the recorded one, so code inside it no longer
    // counts as called from the page.
    return !calls.empty() && calls.back() == QThread::currentThread()->loopLevel();
}

// Negative limits become 0.
void WebScriptPage::setScriptWaitLimit(int milliseconds) { g_scriptWaitLimit = milliseconds < 0 ? 0 : milliseconds; }
int WebScriptPage::scriptWaitLimit() { return g_scriptWaitLimit; }

bool WebScriptPage::isInsideFolder(const QString& file, const QString& folder)
{
    namespace fs = std::filesystem;
    if (file.isEmpty() || folder.isEmpty()) return false;
    std::error_code ec;
    // The folder must exist (canonical), while the file may not yet (weakly_canonical); any
    // filesystem error refuses.
    const fs::path base = fs::canonical(fs::path(folder.toStdString()), ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(fs::path(file.toStdString()), ec);
    if (ec) return false;
    const fs::path rel = full.lexically_relative(base);
    // A path outside starts with "..", and the folder itself gives "."; both are refused. E.g.
    // folder /a with file /a/b/c.html gives "b/c.html", which is accepted.
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

WebScriptPage::WebScriptPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), d(std::make_unique<Private>(this))
{
    // Pages on profiles from elsewhere also get the zvbridge scheme; nothing happens if a handler
    // is already installed.
    web::serveDeferredCalls(this->profile());
    QWebEngineScript script;
    script.setName(QStringLiteral("zv-web-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(pageScript(d->token));
    scripts().insert(script);
}

WebScriptPage::~WebScriptPage()
{
    // Controls and bridge end first; then deferred calls still waiting for this page are dropped.
    d->endDocument();
    web::forgetCalls(this);
}

void WebScriptPage::setTrustedFolder(const QString& folder)
{
    d->folder = folder;
    // Dropping the cached URL makes the next call test the document against the new folder.
    d->trustedUrl.clear();
}

QString WebScriptPage::trustedFolder() const { return d->folder; }

void WebScriptPage::setExternal(IUnknown* external) { d->external = external; }

bool WebScriptPage::isBridged() const { return d->bridge && d->documentTrusted(); }

bool WebScriptPage::pagePrompt(const QUrl&, const QString&, const QString&, QString*) { return false; }

bool WebScriptPage::allowNavigation(const QUrl&, NavigationType, bool) { return true; }

bool WebScriptPage::javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue,
                                     QString* result)
{
    // Opened before anything else, so even the page's own prompt counts as a browser call.
    BrowserCallScope scope;
    if (!message.startsWith(d->token)) return pagePrompt(origin, message, defaultValue, result);
    // A call may run a modal loop in which the page's owner lets it go.
    QPointer<WebScriptPage> self(this);
    // While above zero, sendToScript queues and runInPage never waits.
    ++d->promptDepth;
    QString reply;
    // Exactly the token is a bridge call whose request is defaultValue; the token plus '/' names a
    // transport call, e.g. token + "/hello"; anything else after the token is an error.
    if (message.size() == d->token.size())
        reply = d->bridgeCall(defaultValue);
    else if (message.at(d->token.size()) == QLatin1Char('/'))
        reply = d->transportCall(message.mid(d->token.size() + 1), defaultValue);
    else
        reply = web::errorReply(E_UNEXPECTED, QStringLiteral("Unknown request"));
    // If the page was deleted during the call, d went with it: nothing may be touched, and false
    // cancels the prompt.
    if (!self) return false;
    --d->promptDepth;
    if (result) *result = reply;
    return true;
}

bool WebScriptPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    bool allowed = false;
    // A typed main-frame load and about: subframes skip the folder rule; everything else must be a
    // local file inside the folder, and the subclass then has its say.
    if (isMainFrame && type == NavigationTypeTyped)
        allowed = true;  // the owner's own load
    else if (!isMainFrame && url.scheme() == QLatin1String("about"))
        allowed = true;  // an empty frame of the page's own making
    else
        allowed = url.isLocalFile() && isInsideFolder(url.toLocalFile(), d->folder);
    return allowed && allowNavigation(url, type, isMainFrame);
}

// ---------------------------------------------------------------------------

WebScriptPage::Private::Private(WebScriptPage* page) : q(page), token(newToken()) {}

WebScriptPage::Private::~Private() = default;

bool WebScriptPage::Private::documentTrusted()
{
    const QUrl url = q->url();
    if (!url.isLocalFile() || folder.isEmpty()) return false;
    // The last URL that passed is cached without query and fragment, so repeated calls skip the
    // filesystem check.
    const QString text = url.toString(QUrl::RemoveFragment | QUrl::RemoveQuery);
    if (text == trustedUrl) return true;
    if (!isInsideFolder(url.toLocalFile(), folder)) return false;
    trustedUrl = text;
    return true;
}

void WebScriptPage::Private::endDocument()
{
    destroyControls();
    if (bridge) {
        bridge->close();
        bridge.reset();
    }
}

QString WebScriptPage::Private::bridgeCall(const QString& request)
{
    if (!bridge || !documentTrusted())
        return web::errorReply(E_ACCESSDENIED, QStringLiteral("This page has no access to native objects"));
    const QString reply = answerCall(request);
    // The code is matched as decimal text with no fraction first, a cheap test before the reply is
    // parsed.
    static const QString mustWait = QString::number(static_cast<double>(kWebCallMustWait), 'f', 0);
    if (reply.contains(mustWait)) {
        const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
        if (!o.value("ok").toBool(true) && o.value("number").toDouble() == static_cast<double>(kWebCallMustWait))
            return web::deferCall(q, request);
    }
    return reply;
}

QString WebScriptPage::Private::runDeferred(const QString& request)
{
    // Trust is checked again, since the document may have changed while the call waited.
    if (!bridge || !documentTrusted())
        return web::errorReply(E_ACCESSDENIED, QStringLiteral("This page has no access to native objects"));
    return answerCall(request);
}

QString WebScriptPage::Private::answerCall(const QString& request)
{
    // Each call pushes its own list, so script calls made during handleMessage queue into the
    // innermost call.
    queuedScriptCalls.emplace_back();
    const QString reply = bridge->handleMessage(request);
    QJsonArray queued = std::move(queuedScriptCalls.back());
    queuedScriptCalls.pop_back();
    if (queued.isEmpty()) return reply;
    QJsonObject wrapped;
    wrapped.insert("then", queued);
    wrapped.insert("reply", reply);
    return QChar(2) + QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
}

QString WebScriptPage::Private::transportCall(const QString& name, const QString& data)
{
    const QJsonValue value = web::parseValue(data);
    if (name == QLatin1String("hello")) {
        // A new document: whatever the last one held goes.
        endDocument();
        const QUrl claimed(value.toObject().value("url").toString());
        QJsonObject reply;
        const bool trusted =
            claimed.isLocalFile() && documentTrusted() && isInsideFolder(claimed.toLocalFile(), folder);
        reply.insert("ok", trusted);
        if (trusted) {
            bridge = std::make_unique<ScriptBridge>(ScriptBridge::Options{true});
            bridge->setHost(this);
            ComPtr<IDispatch> object;
            if (external) external->QueryInterface(IID_IDispatch, object.putVoid());
            reply.insert("external", web::parseValue(bridge->encodeValue(object ? Variant(object.get()) : Variant())));
            // Queued, so receivers run after this prompt has been answered.
            QMetaObject::invokeMethod(q, &WebScriptPage::bridgeConnected, Qt::QueuedConnection);
        }
        return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    }
    // Every other request needs a live bridge and a trusted document.
    if (!bridge || !documentTrusted())
        return web::errorReply(E_ACCESSDENIED, QStringLiteral("This page has no access to native objects"));
    if (name == QLatin1String("control")) return createControl(value);
    if (name == QLatin1String("rects")) {
        placeControls(value);
        return QStringLiteral("{\"ok\":true}");
    }
    if (name == QLatin1String("focus")) {
        // A control's handler focused an element of the page: the keys go to the page, not the control.
        if (QWebEngineView* view = QWebEngineView::forPage(q)) view->setFocus(Qt::OtherFocusReason);
        return QStringLiteral("{\"ok\":true}");
    }
    return web::errorReply(E_UNEXPECTED, QStringLiteral("Unknown request"));
}

QString WebScriptPage::Private::sendToScript(const QString& request)
{
    const QString code = QLatin1String("window.__zvWebBridge.receive(") + web::jsString(request) + QLatin1Char(')');
    // Letting go of a script value needs no answer: never wait for one.
    if (request.contains(QLatin1String("\"op\":\"forget\""))) {
        q->runJavaScript(code, QWebEngineScript::MainWorld);
        return QString();
    }
    // The page waits for a call of its own: this one runs as soon as that call
    // returns to the page, before the page's script goes on.
    if (promptDepth + waitingCalls > 0 && !queuedScriptCalls.empty()) {
        queuedScriptCalls.back().append(request);
        return QStringLiteral("{\"ok\":true,\"queued\":true}");
    }
    bool answered = false;
    QString reply = runInPage(code, &answered);
    // Sent without waiting, so there is no reply to give.
    if (!answered) return QString();
    // A page that did not answer in time counts as failed.
    return reply.isEmpty() ? web::errorReply(E_ABORT, QStringLiteral("The page did not answer")) : reply;
}

QString WebScriptPage::Private::runInPage(const QString& code, bool* answered)
{
    *answered = false;
    // Waiting is allowed only outside every prompt, deferred call and browser call of any page;
    // otherwise the code is sent and an empty result returned.
    const bool canWait = promptDepth == 0 && waitingCalls == 0 && web::browserCalls().empty();
    if (!canWait) {
        q->runJavaScript(code, QWebEngineScript::MainWorld);
        return QString();
    }
    struct Wait {
        QString result;
        bool done = false;
        QEventLoop* loop = nullptr;
    };
    // Shared, so a callback that comes after a timeout still finds a live Wait.
    auto wait = std::make_shared<Wait>();
    q->runJavaScript(code, QWebEngineScript::MainWorld, [wait](const QVariant& v) {
        wait->result = v.toString();
        wait->done = true;
        if (wait->loop) wait->loop->quit();
    });
    // The callback may already have run, and then no loop starts.
    if (!wait->done) {
        QEventLoop loop;
        wait->loop = &loop;
        // The loop ends on the result, the time limit or the page's destruction, whichever comes
        // first.
        QTimer::singleShot(g_scriptWaitLimit, &loop, &QEventLoop::quit);
        QObject::connect(q, &QObject::destroyed, &loop, &QEventLoop::quit);
        // The user's input waits: it would otherwise reach the page or its dialog halfway through a call.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Cleared so a late callback does not quit a loop that no longer exists.
        wait->loop = nullptr;
    }
    *answered = true;
    // answered is set even after a timeout; the empty result tells the caller.
    return wait->done ? wait->result : QString();
}

}  // namespace zv
