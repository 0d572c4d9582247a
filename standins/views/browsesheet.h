#pragma once
// The browse sheet: the page as a browser shows it, at its published address,
// with back, forward, stop, refresh and navigate. Its pages run their own
// scripts like any web page, and get nothing of the system's. When there is
// nothing to browse, a short text says why.

#include <QStackedWidget>
#include <QString>
#include <QUrl>

#include "viewstatus.h"

class QLabel;
class QWebEngineView;

namespace zv::views {

class BrowseSheet : public QStackedWidget {
    Q_OBJECT

public:
    explicit BrowseSheet(QWidget* parent = nullptr);

    void navigate(const QUrl& url);
    void showMessage(const QString& text);
    void back();
    void forward();
    void stop();
    void reload();

    QWebEngineView* view() const { return view_; }
    const BrowseState& state() const { return state_; }
    // The address shown; empty while a message is shown.
    QString address() const;

signals:
    void stateChanged();
    void addressChanged(const QString& address);

private:
    void refreshState();

    QWebEngineView* view_;
    QLabel* message_;
    BrowseState state_;
};

}  // namespace zv::views
