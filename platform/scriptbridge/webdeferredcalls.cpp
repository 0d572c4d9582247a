// Calls of pages that run from the event loop: the zvbridge:// scheme, whose
// requests are answered when the call has run, and the profiles of the
// nesting levels.

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "platform/scriptbridge/webtransport_p.h"

namespace zv {

namespace {

const QByteArray kScheme = QByteArrayLiteral("zvbridge");

// Schemes must be known before the application object exists; this library is
// loaded before main() runs.
[[maybe_unused]] const bool kSchemeRegistered = [] {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

struct Pending {
    QPointer<WebScriptPage> page;
    QString request;
};

QHash<QString, Pending>& pendingCalls()
{
    static QHash<QString, Pending> calls;
    return calls;
}

QString newTicket()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString ticket;
    for (quint32 w : words) ticket += QString::asprintf("%08x", w);
    return ticket;
}

void answer(QWebEngineUrlRequestJob* job, const QString& reply)
{
    auto* body = new QBuffer;
    body->setData(reply.toUtf8());
    body->open(QIODevice::ReadOnly);
    QObject::connect(job, &QObject::destroyed, body, &QObject::deleteLater);
    job->reply(QByteArrayLiteral("text/plain;charset=utf-8"), body);
}

void runWhenFree(QPointer<WebScriptPage> page, QPointer<QWebEngineUrlRequestJob> job, QString request);

// Runs the call once no page's call is being answered inside the browser:
// only then can it run a modal loop that other pages need.
void runWhenFree(QPointer<WebScriptPage> page, QPointer<QWebEngineUrlRequestJob> job, QString request)
{
    if (!page) {
        if (job) job->fail(QWebEngineUrlRequestJob::RequestAborted);
        return;
    }
    if (WebScriptPage::insideBrowserCall()) {
        QTimer::singleShot(5, page, [page, job, request] { runWhenFree(page, job, request); });
        return;
    }
    auto* d = WebScriptPage::Private::of(page);
    const QString reply = d->runDeferred(request);
    if (page) --WebScriptPage::Private::of(page)->waitingCalls;
    if (job) answer(job, reply);
}

class DeferredCallHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        auto it = pendingCalls().end();
        if (url.host() == QLatin1String("call") && job->requestMethod() == "GET")
            it = pendingCalls().find(url.path().mid(1));
        if (it == pendingCalls().end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        Pending call = *it;
        pendingCalls().erase(it);
        if (!call.page) {
            job->fail(QWebEngineUrlRequestJob::RequestAborted);
            return;
        }
        // Not from here: this runs inside the browser, which must stay free.
        ++WebScriptPage::Private::of(call.page)->waitingCalls;
        QPointer<QWebEngineUrlRequestJob> pendingJob(job);
        QTimer::singleShot(0, call.page, [page = call.page, pendingJob, request = call.request] {
            runWhenFree(page, pendingJob, request);
        });
    }
};

DeferredCallHandler* handler()
{
    static QPointer<DeferredCallHandler> h;
    if (!h) h = new DeferredCallHandler(QCoreApplication::instance());
    return h;
}

}  // namespace

namespace web {

QString deferCall(WebScriptPage* page, const QString& request)
{
    const QString ticket = newTicket();
    pendingCalls().insert(ticket, Pending{QPointer<WebScriptPage>(page), request});
    return QChar(1) + ticket;
}

void forgetCalls(WebScriptPage* page)
{
    for (auto it = pendingCalls().begin(); it != pendingCalls().end();) {
        if (!it->page || it->page == page)
            it = pendingCalls().erase(it);
        else
            ++it;
    }
}

void serveDeferredCalls(QWebEngineProfile* profile)
{
    if (!profile || profile->urlSchemeHandler(kScheme)) return;
    profile->installUrlSchemeHandler(kScheme, handler());
}

}  // namespace web

QWebEngineProfile* WebScriptPage::profileForLevel(int level)
{
    static QList<QPointer<QWebEngineProfile>> profiles;
    if (level < 0) level = 0;
    while (profiles.size() <= level) profiles.append(nullptr);
    if (!profiles[level]) {
        // Off the record: dialog pages keep nothing between runs.
        auto* profile = new QWebEngineProfile(QCoreApplication::instance());
        web::serveDeferredCalls(profile);
        profiles[level] = profile;
    }
    return profiles[level];
}

}  // namespace zv
