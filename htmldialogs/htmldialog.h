#pragma once
// CHTMLDialog: one modal dialog box showing one page, for one call. It stays
// out of sight until the page calls window.external's Resize; Enter never
// closes it; Escape and the close box ask the page (QueryUnload) first.
// Unlike a bare browser it never leaves the caller waiting on an invisible
// dialog: a page that fails to load or whose browser stops ends the call with
// a failure, and a page that never sizes itself is shown at the dialog's own
// size after a while.

#include <QDialog>
#include <QUrl>
#include <string>

#include "dialoglink.h"
#include "platform/com/comptr.h"

class QWebEngineLoadingInfo;

namespace zv::htmldialogs {

class CTamsinExternal;
class CWBHost;

class CHTMLDialog : public QDialog, public DialogLink {
    Q_OBJECT

public:
    // What run() answers besides IDOK and IDCANCEL.
    static constexpr int kFailed = -1;

    // The dialog acts for external (its page's window.external) while it exists.
    CHTMLDialog(DialogKind kind, QWidget* owner, CTamsinExternal* external);
    ~CHTMLDialog() override;

    // Shows file modally; nesting level counts the dialogs open below this one.
    // When the dialog is destroyed meanwhile (its owner went), nothing of it is touched afterwards.
    int run(const std::string& file, const std::string& components, int level);
    // Why run() answered kFailed.
    HRESULT failure() const { return failure_; }
    const std::string& failureText() const { return failureText_; }
    bool revealed() const { return revealed_; }

    void endDialog(int code) override;
    void resizeByPage(LONG cx, LONG cy) override;
    void setCaption(const Bstr& title) override;
    HRESULT openNested(const DialogRequest& request, Variant* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hideUntilResized();
    void reveal(const QRect& frame);
    void revealAtOwnSize();
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void fail(HRESULT hr, const std::string& text);

    DialogKind kind_;
    ComPtr<CTamsinExternal> external_;
    ComPtr<CWBHost> host_;
    std::string file_;
    QUrl url_;
    int code_ = 0;
    bool ending_ = false;
    bool loaded_ = false;
    bool revealed_ = false;
    HRESULT failure_ = S_OK;
    std::string failureText_;
};

}  // namespace zv::htmldialogs
