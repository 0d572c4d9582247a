#pragma once
// The page of a dialog: the bridge's page with the browser host's answers to
// the browser. Alerts and confirms are captioned "Zorvane Studio"; no new
// windows open; the page is never reloaded or sent back and forth in its
// history (F5, the back keys and buttons).

#include "platform/scriptbridge/webtransport.h"

namespace zv::htmldialogs {

class CDialogPage : public zv::WebScriptPage {
    Q_OBJECT

public:
    explicit CDialogPage(QWebEngineProfile* profile, QObject* parent = nullptr);

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool pagePrompt(const QUrl& origin, const QString& message, const QString& defaultValue, QString* result) override;
    bool allowNavigation(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void* owner() const;
};

}  // namespace zv::htmldialogs
