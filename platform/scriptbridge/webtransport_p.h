#pragma once
// Inside WebScriptPage: the state of the document shown now (its bridge and its
// native controls), the page's side of calls into the script, and the deferred
// calls that run from the event loop.

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/scriptbridge/scriptbridge.h"
#include "platform/scriptbridge/webtransport.h"

class QWebEngineUrlRequestJob;

namespace zv {

class ControlHost;

namespace web {

// The bridge's error reply for a failure of the transport itself.
QString errorReply(HRESULT number, const QString& description);
// A JSON value as text and back; values that are not objects or arrays included.
QString valueText(const QJsonValue& value);
QJsonValue parseValue(const QString& text);
// A JS string literal of s.
QString jsString(const QString& s);

// The event loop levels at which the calls being answered inside the browser
// started, innermost last.
std::vector<int>& browserCalls();

// Calls of pages that must run from the event loop, by ticket.
QString deferCall(WebScriptPage* page, const QString& request);
// Drops the calls of a page that goes away.
void forgetCalls(WebScriptPage* page);
// Makes sure the page's profile answers zvbridge:// requests.
void serveDeferredCalls(QWebEngineProfile* profile);

}  // namespace web

class WebScriptPage::Private : public ScriptBridgeHost {
public:
    explicit Private(WebScriptPage* page);
    ~Private() override;
    static Private* of(WebScriptPage* page) { return page->d.get(); }

    // One native control of the document shown now.
    struct Control {
        int id = 0;
        QPointer<ControlHost> host;
        std::vector<std::pair<ComPtr<IUnknown>, DWORD>> links;  // connection point, cookie
    };

    QString bridgeCall(const QString& request);
    QString transportCall(const QString& name, const QString& data);
    QString runDeferred(const QString& request);
    // Answers one call of the page's script. Calls into the script that the call
    // made meanwhile (the script was waiting for it) travel with the reply, and
    // the page runs them, in order, before the call returns to its script.
    QString answerCall(const QString& request);

    // Whether the document shown now may use the bridge.
    bool documentTrusted();
    void endDocument();

    // Controls (webpagecontrols.cpp).
    QString createControl(const QJsonValue& data);
    void placeControls(const QJsonValue& data);
    void destroyControls();
    void fireEvent(int controlId, const QString& name, const std::vector<Variant>& args);

    // Runs code in the page and answers its result; when the page cannot answer
    // now (it is waiting in a call of its own, or the browser is busy), the code
    // runs later and the answer is empty.
    QString runInPage(const QString& code, bool* answered);

    // ScriptBridgeHost
    QString sendToScript(const QString& request) override;

    WebScriptPage* q;
    QString token;
    QString folder;
    ComPtr<IUnknown> external;
    std::unique_ptr<ScriptBridge> bridge;
    std::vector<Control> controls;
    int nextControlId = 1;
    int promptDepth = 0;                        // the page waits in a prompt() being answered
    int waitingCalls = 0;                       // the page waits for a deferred call
    std::vector<QJsonArray> queuedScriptCalls;  // one list for each call of the page being answered
    QString trustedUrl;                         // the last URL found inside the folder
};

}  // namespace zv
