#pragma once
// WBHost: puts the browser in place inside a child window of a dialog and keeps
// the external object the page sees as window.external. Made only by the
// dialog, which creates its window, then calls Initialize and Navigate once.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "common/tamsindialog.h"
#include "platform/com/comobject.h"

class QWebEngineView;

namespace zv::htmldialogs {

class CDialogPage;

class CWBHost : public ComObject<CWBHost, IWBHost> {
public:
    // The host window: a child of dialog that fills its client area; text is the window's name.
    QWidget* createWindow(QWidget* dialog, const QString& text);
    QWidget* window() const { return window_; }

    // What Initialize sets up: the nesting level (for the browser's profile), the
    // folder whose pages get the bridge, the page's window.external.
    void setLevel(int level) { level_ = level; }
    void setTrustedFolder(const QString& folder) { folder_ = folder; }
    void setExternal(ITamsinExternal* external) { external_ = external; }
    ComPtr<ITamsinExternal> external() const { return external_; }

    HRESULT Initialize() override;
    HRESULT Navigate(const Bstr& sPath) override;

    CDialogPage* page() const { return page_; }
    QWebEngineView* view() const { return view_; }
    // Destroys the browser (page first) and the window.
    void destroy();

    void finalRelease();

private:
    QPointer<QWidget> window_;
    QPointer<QWebEngineView> view_;
    QPointer<CDialogPage> page_;
    ComPtr<ITamsinExternal> external_;
    QString folder_;
    int level_ = 0;
};

}  // namespace zv::htmldialogs
