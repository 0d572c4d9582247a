#include "htmldialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>
#include <algorithm>
#include <cstdlib>

#include "dialogpage.h"
#include "dialogrunner.h"
#include "external.h"
#include "platform/logclient/logclient.h"
#include "platform/scriptbridge/scriptbridge.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/monitors.h"
#include "resizegeometry.h"
#include "wbhost.h"

namespace zv::htmldialogs {

namespace {

// How long a page that never sizes itself stays out of sight (one that is still
// loading, or busy, included).
int revealDelayMs()
{
    if (const char* v = std::getenv("ZV_DIALOG_REVEAL_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(v, &end, 10);
        if (end != v && ms >= 0 && ms <= 600000) return static_cast<int>(ms);
    }
    return 5000;
}

// The dialog's own size (its template's, 188 x 94 or 186 x 95 dialog units).
QSize ownSize(DialogKind kind) { return kind == DialogKind::Fixed ? QSize(282, 153) : QSize(279, 154); }

// The small caption icon: a page under a title bar.
QIcon captionIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(1, 2, 14, 12, QColor(255, 255, 255));
    p.fillRect(1, 2, 14, 3, QColor(0, 84, 166));
    p.setPen(QColor(64, 64, 64));
    p.drawRect(1, 2, 13, 11);
    p.setPen(QColor(120, 120, 120));
    for (int y = 7; y <= 11; y += 2) p.drawLine(3, y, 12, y);
    return QIcon(pixmap);
}

}  // namespace

CHTMLDialog::CHTMLDialog(DialogKind kind, QWidget* owner, CTamsinExternal* external)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint |
                         (kind == DialogKind::Resizable ? Qt::WindowMaximizeButtonHint : Qt::WindowType(0))),
      kind_(kind),
      external_(external)
{
    setObjectName(QStringLiteral("TamsinHTMLDialog"));
    setSizeGripEnabled(false);
    if (external_) external_->link(this);
}

CHTMLDialog::~CHTMLDialog()
{
    // The page may keep its window.external; it no longer acts on anything.
    if (external_) external_->unlink();
    if (host_) host_->destroy();
}

int CHTMLDialog::run(const std::string& file, const std::string& components, int level)
{
    file_ = file;
    url_ = QUrl::fromLocalFile(QString::fromStdString(file));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowIcon(captionIcon());

    host_ = CWBHost::create();
    host_->createWindow(this, kind_ == DialogKind::Fixed ? QStringLiteral("Tamsin::HTMLDialog")
                                                         : QStringLiteral("Tamsin::ResizableHTMLDialog"));
    host_->setLevel(level);
    host_->setTrustedFolder(QString::fromStdString(components));
    host_->setExternal(external_.get());
    if (FAILED(host_->Initialize()) || !host_->page()) {
        MessageBox(host_->window(), "CoCreateInstance failed", "", MB_OK);
        failure_ = E_FAIL;
        failureText_ = "The browser for the dialog page " + file_ + " cannot be created.";
        return kFailed;
    }
    CDialogPage* page = host_->page();
    connect(page, &QWebEnginePage::loadingChanged, this, &CHTMLDialog::loadingChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    fail(E_FAIL, "The dialog page " + file_ + " stopped working.");
            });

    hideUntilResized();
    QTimer::singleShot(revealDelayMs(), this, [this] {
        if (!revealed_ && !ending_) revealAtOwnSize();
    });
    host_->Navigate(Bstr(file));
    // Escape belongs to the dialog wherever the focus is inside it, the page and its controls included.
    qApp->installEventFilter(this);
    QPointer<CHTMLDialog> self(this);
    const int shown = exec();
    if (!self) return kFailed;
    qApp->removeEventFilter(this);
    if (code_ == 0) code_ = shown == IDOK ? IDOK : IDCANCEL;
    // The page goes before the caller sees the result: nothing of it may run later.
    host_->destroy();
    return code_;
}

void CHTMLDialog::hideUntilResized()
{
    // Shown, so that the page runs at full speed, but out of sight: transparent,
    // one pixel large and outside every screen.
    setWindowOpacity(0.0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 0, 0);
    setGeometry(desktop.left() - 20000, desktop.top() - 20000, 1, 1);
    // A window manager frames a window of fixed size otherwise than one the user may size (no
    // handle to drag): the fixed kind is fixed from its first frame on, so that the frame
    // measured when the page sizes it is the one it keeps.
    if (kind_ == DialogKind::Fixed) setFixedSize(1, 1);
}

void CHTMLDialog::reveal(const QRect& frame)
{
    if (kind_ == DialogKind::Resizable) setMinimumSize(0, 0);
    // The size asked for is the frame's; a window not framed yet is placed again once it is.
    zv::ui::setFrameGeometry(this, frame);
    setWindowOpacity(1.0);
    revealed_ = true;
    setProperty("revealed", true);
    raise();
    activateWindow();
}

void CHTMLDialog::revealAtOwnSize()
{
    const QSize own = ownSize(kind_);
    const int dw = std::max(0, frameGeometry().width() - width());
    const int dh = std::max(0, frameGeometry().height() - height());
    resizeByPage(own.width() + dw, own.height() + dh);
}

void CHTMLDialog::loadingChanged(const QWebEngineLoadingInfo& info)
{
    // Only the page's own load decides; what it does later (or tries to) is its business.
    if (loaded_ || ending_ || info.status() == QWebEngineLoadingInfo::LoadStartedStatus ||
        info.url().adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) != url_)
        return;
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) {
        // A page that already runs has loaded: this is a reload or a return that was refused.
        if (revealed_ || host_->page()->isBridged()) return;
        loaded_ = true;
        fail(E_FAIL, "The dialog page " + file_ + " could not be loaded.");
        return;
    }
    loaded_ = true;
    // A page outside the components folder has no window.external to size itself with.
    if (!host_->page()->isBridged() && !revealed_) revealAtOwnSize();
}

void CHTMLDialog::fail(HRESULT hr, const std::string& text)
{
    if (ending_) return;
    failure_ = hr;
    failureText_ = text;
    logTrace(0, "TamsinDialog", text);
    ending_ = true;
    code_ = kFailed;
    done(kFailed);
}

void CHTMLDialog::endDialog(int code)
{
    if (ending_) return;
    ending_ = true;
    code_ = code;
    done(code);
}

void CHTMLDialog::resizeByPage(LONG cx, LONG cy)
{
    if (ending_) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    reveal(resizedFrame(frameGeometry(), cx, cy, screen->geometry(), screen->availableGeometry()));
}

void CHTMLDialog::setCaption(const Bstr& title)
{
    if (!ending_) setWindowTitle(QString::fromStdU16String(title.str()));
}

HRESULT CHTMLDialog::openNested(const DialogRequest& request, Variant* result)
{
    QWidget* owner = QApplication::activeWindow();
    if (!owner) owner = this;
    Variant value;
    const HRESULT hr = runDialog(request, owner, &value);
    setCurrentDialog(this);
    if (hr != kWebCallMustWait && result) *result = std::move(value);
    return hr;
}

void CHTMLDialog::reject()
{
    if (ending_) return;
    // The page's OnQueryUnload handler takes over Escape and the close box.
    if (ComPtr<ITamsinExternal> external = host_ ? host_->external() : nullptr) {
        // A handler that runs once the page's own call returns keeps the dialog open too.
        const HRESULT hr = external->QueryUnload();
        if (hr == S_OK || hr == zv::kScriptCallQueued) return;
    }
    endDialog(IDCANCEL);
}

bool CHTMLDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget)) {
            event->accept();
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CHTMLDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();  // Enter never closes the dialog
        return;
    default: QDialog::keyPressEvent(event);
    }
}

void CHTMLDialog::resizeEvent(QResizeEvent* event)
{
    if (host_ && host_->window()) host_->window()->setGeometry(rect());
    QDialog::resizeEvent(event);
}

}  // namespace zv::htmldialogs
