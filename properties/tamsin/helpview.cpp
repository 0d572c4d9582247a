#include "properties/tamsin/helpview.h"

#include <QApplication>
#include <QAtomicInt>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace zv::properties::tamsin {

namespace {

QAtomicInt blockedRequests;

// Help texts are local markup: nothing in them may fetch from elsewhere.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("about")) return;
        blockedRequests.ref();
        info.block(true);
    }
};

// One private, off-the-record profile for every help pane of the process.
QWebEngineProfile* helpProfile()
{
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(qApp);
        p->setUrlRequestInterceptor(new LocalOnly(p));
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

}  // namespace

int HelpView::blockedRequests() { return tamsin::blockedRequests.loadRelaxed(); }

// Lets the help page itself load and refuses every later navigation (links in help texts).
class HelpView::Page : public QWebEnginePage {
public:
    explicit Page(HelpView* view) : QWebEnginePage(helpProfile(), view), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl&, NavigationType type, bool isMainFrame) override
    {
        if (!view_->loaded_ && isMainFrame && type != NavigationTypeLinkClicked && !started_) {
            started_ = true;
            return true;
        }
        ++view_->refused_;
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        ++view_->refused_;
        return nullptr;
    }

private:
    HelpView* view_;
    bool started_ = false;
};

QString HelpView::pageHtml()
{
    return QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
        "body{background:ButtonFace;cursor:default;padding:0;margin:0 0 0 5px;"
        "font:8pt Arial,sans-serif;color:ButtonText;overflow:auto}"
        "</style></head><body oncontextmenu=\"return false\"><div id=\"HelpText\"></div></body></html>");
}

HelpView::HelpView(QWidget* parent) : QWebEngineView(parent)
{
    auto* page = new Page(this);
    // Help texts come from definition files: their markup shows, their scripts do not run.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
        loaded_ = true;
        apply();
    });
    setHtml(pageHtml(), QUrl(QStringLiteral("about:blank")));
}

void HelpView::setHelpText(const std::string& text)
{
    text_ = QString::fromStdString(text);
    if (loaded_) apply();
}

void HelpView::apply()
{
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text_}).toJson(QJsonDocument::Compact));
    // The application world runs even with page scripts off; the DOM is shared.
    page()->runJavaScript(QStringLiteral("(function(){var e=document.getElementById('HelpText');"
                                         "if(e)e.innerHTML=%1[0];})()")
                              .arg(literal),
                          QWebEngineScript::ApplicationWorld);
}

}  // namespace zv::properties::tamsin
