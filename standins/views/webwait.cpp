/*
 * Runs a script in a page and waits for its answer in a local event loop, which ends on the
 * callback, a timer or the page's destruction. The callback and the caller share the Answer, so a
 * late answer lands in it and never in the finished frame. scriptLiteral turns any value into a
 * JSON literal.
 */
#include "webwait.h"

#include <memory>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace zv::views {

std::optional<QVariant> runScriptAndWait(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    if (!page) return std::nullopt;
    // The answer may come after we gave up: it must not reach a finished frame.
    struct Answer {
        bool done = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    QPointer<QWebEnginePage> guard(page);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
        answer->done = true;
        answer->value = v;
        if (answer->loop) answer->loop->quit();
    });
    if (!answer->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Cleared before returning, so a callback arriving after this frame ends quits no loop.
    answer->loop = nullptr;
    // A page destroyed during the wait gives none even if it answered.
    if (!answer->done || !guard) return std::nullopt;
    return answer->value;
}

QString scriptLiteral(const QVariant& value)
{
    QJsonArray wrapper;
    wrapper.append(QJsonValue::fromVariant(value));
    QByteArray json = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    // A JSON document cannot hold a bare scalar, so the value is wrapped in an array and the
    // brackets are stripped: 5 gives "[5]", which becomes "5".
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

}  // namespace zv::views
