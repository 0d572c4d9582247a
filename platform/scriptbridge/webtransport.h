#pragma once
// The script bridge for pages shown in QtWebEngine. A WebScriptPage injects a
// small script at document creation; a document whose real path lies inside
// the trusted folder gets the bridge's shim (ActiveXObject for classes
// registered as creatable from pages, Enumerator), window.external, and its
// OBJECT elements with a classid as native controls laid over the elements.
// Any other document gets none of it, and the page never leaves the trusted
// folder by navigation, except for the load its owner asks for.
//
// Calls arrive synchronously through prompt(). The browser cannot run other
// pages while it waits in one, so a native call that needs a modal loop with
// pages of its own (a nested dialog) answers kWebCallMustWait when
// calledFromPage() is true; the page then repeats the call through a request
// that leaves the browser free, and it runs from the event loop.
//
//   auto* page = new MyPage(zv::WebScriptPage::profileForLevel(0), view);
//   page->setTrustedFolder(componentsFolder);
//   page->setExternal(external);
//   page->load(QUrl::fromLocalFile(path));

#include <QList>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <memory>

#include "platform/com/unknown.h"

class QWebEngineProfile;
class QWidget;

namespace zv {

// Answered by a native call that cannot run now because a page's call is being
// handled inside the browser; never shown to a page.
inline constexpr HRESULT kWebCallMustWait = static_cast<HRESULT>(0x8004E0A1u);

class WebScriptPage : public QWebEnginePage {
    Q_OBJECT

public:
    // The profile for pages opened while `level` others wait below them. Each
    // level has its own, so that a page blocked in a call never shares its
    // renderer with a page it opened. Kept for the life of the application.
    static QWebEngineProfile* profileForLevel(int level);

    explicit WebScriptPage(QWebEngineProfile* profile, QObject* parent = nullptr);
    ~WebScriptPage() override;

    // Documents whose real path lies inside this folder get the bridge; empty: none does.
    void setTrustedFolder(const QString& folder);
    QString trustedFolder() const;
    // What trusted documents see as window.external (null: an empty object).
    void setExternal(IUnknown* external);

    // Whether the document shown now has the bridge.
    bool isBridged() const;
    // The native controls of the document shown now, in creation order.
    QList<QWidget*> controls() const;

    // True while a call of any page is being answered inside the browser.
    static bool insideBrowserCall();
    // True when the code running now was called by a page's call directly, with no
    // event loop started since: a native call that needs a modal loop with pages of
    // its own answers kWebCallMustWait then, and the page repeats it later.
    static bool calledFromPage();
    // Whether file lies inside folder once both are fully resolved (links included).
    static bool isInsideFolder(const QString& file, const QString& folder);
    // How long native code waits for a page to answer a call into it (a handler,
    // an event) before it counts the call as failed; 10 seconds unless set.
    static void setScriptWaitLimit(int milliseconds);
    static int scriptWaitLimit();

    class Private;  // webtransport_p.h

Q_SIGNALS:
    // A trusted document has connected its bridge.
    void bridgeConnected();

protected:
    // Marks a stretch of code that runs inside the browser's own call (a JS
    // dialog being answered), so that nothing opens nested pages meanwhile.
    class BrowserCallScope {
    public:
        BrowserCallScope();
        ~BrowserCallScope();
        BrowserCallScope(const BrowserCallScope&) = delete;
        BrowserCallScope& operator=(const BrowserCallScope&) = delete;
    };

    // The page's own prompt() (anything that is not a bridge call); cancelled by default.
    virtual bool pagePrompt(const QUrl& origin, const QString& message, const QString& defaultValue, QString* result);
    // Further navigation rules of a subclass; the folder rule is checked first.
    virtual bool allowNavigation(const QUrl& url, NavigationType type, bool isMainFrame);

    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue,
                          QString* result) final;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) final;

private:
    std::unique_ptr<Private> d;
};

}  // namespace zv
