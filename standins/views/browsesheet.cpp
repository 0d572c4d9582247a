/*
 * Shows a page in a QWebEngineView stacked with a text label, and brings the label to the front
 * when showMessage is called or this sheet's page starts a download. The page uses the profile
 * from viewProfile(), opens no pop-ups, runs no plugins, is denied every feature permission, and
 * drops console messages. Load, selection and URL signals all go through refreshState, which
 * rebuilds BrowseState from the view and emits stateChanged. Back, forward, reload and navigate
 * bring the view to the front before acting.
 */
#include "browsesheet.h"

#include <QLabel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "webprofile.h"

namespace zv::views {

namespace {

class BrowsePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Pop-ups stay closed.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // Console messages from the page's scripts are dropped.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

}  // namespace

BrowseSheet::BrowseSheet(QWidget* parent)
    : QStackedWidget(parent), view_(new QWebEngineView(this)), message_(new QLabel(this))
{
    setObjectName(QStringLiteral("browseSheet"));
    view_->setObjectName(QStringLiteral("browseView"));
    message_->setObjectName(QStringLiteral("browseMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    addWidget(view_);
    addWidget(message_);

    // The page is parented to the view, so Qt deletes it with the view.
    auto* p = new BrowsePage(viewProfile(), view_);
    p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    p->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    view_->setPage(p);
    // Each feature request, whatever the origin, is answered as denied.
    connect(p, &QWebEnginePage::featurePermissionRequested, p,
            [p](const QUrl& origin, QWebEnginePage::Feature feature) {
                p->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(p, &QWebEnginePage::loadStarted, this, [this] {
        state_.loading = true;
        refreshState();
    });
    connect(p, &QWebEnginePage::loadFinished, this, [this] {
        state_.loading = false;
        refreshState();
    });
    connect(p, &QWebEnginePage::selectionChanged, this, [this] { refreshState(); });
    // A server page read from disk comes as a file to save: say why it is not shown.
    connect(viewProfile(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        // The profile's signal can fire for downloads from any page on that profile; only this
        // sheet's own page gets the message.
        if (download->page() != view_->page()) return;
        showMessage(tr("\"%1\" is a page for a web server and cannot be shown from the disk. Give the project a "
                       "publish address on a web server to browse it there.")
                        .arg(download->url().toDisplayString()));
    });
    connect(p, &QWebEnginePage::urlChanged, this, [this](const QUrl&) {
        refreshState();
        emit addressChanged(address());
    });
}

void BrowseSheet::navigate(const QUrl& url)
{
    setCurrentWidget(view_);
    view_->load(url);
    refreshState();
}

void BrowseSheet::showMessage(const QString& text)
{
    message_->setText(text);
    setCurrentWidget(message_);
    // The load is stopped so it does not go on behind the label; loading is cleared here so that
    // the state reads idle at once.
    view_->stop();
    state_.loading = false;
    refreshState();
}

void BrowseSheet::back()
{
    setCurrentWidget(view_);
    view_->back();
}

void BrowseSheet::forward()
{
    setCurrentWidget(view_);
    view_->forward();
}

void BrowseSheet::stop() { view_->stop(); }

void BrowseSheet::reload()
{
    setCurrentWidget(view_);
    view_->reload();
}

QString BrowseSheet::address() const
{
    // While the label is in front there is no address, and an empty URL also gives an empty
    // string.
    if (currentWidget() != view_) return {};
    QUrl u = view_->url();
    return u.isEmpty() ? QString() : u.toString();
}

void BrowseSheet::refreshState()
{
    // Going forward and the selection only count while the view is in front.
    const bool browsing = currentWidget() == view_;
    state_.url = address().toStdString();
    state_.canBack = view_->history()->canGoBack();
    state_.canForward = browsing && view_->history()->canGoForward();
    state_.hasSelection = browsing && view_->page()->hasSelection();
    emit stateChanged();
}

}  // namespace zv::views
