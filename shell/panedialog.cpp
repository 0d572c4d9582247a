#include "panedialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/com/dispcall.h"
#include "platform/control/controlhost.h"
#include "platform/logclient/logclient.h"
#include "shellcodes.h"

namespace zv::shell {

CPaneDialog::CPaneDialog(const PaneInfo& info, IPaneKeyTarget* keys, QWidget* parent)
    : QWidget(parent), info_(info), keys_(keys), host_(new zv::ControlHost(this))
{
    setObjectName(QStringLiteral("PaneDialog%1").arg(info.dialog));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_);
    qApp->installEventFilter(this);
}

CPaneDialog::~CPaneDialog()
{
    qApp->removeEventFilter(this);
    accelerators_.reset();
}

bool CPaneDialog::createControl(IUnknown* application)
{
    if (!host_->createControl(QString::fromUtf8(info_.clsid.data(), static_cast<int>(info_.clsid.size()))))
        return false;
    if (auto dispatch = host_->queryControl<IDispatch>()) {
        try {
            zv::disp::invoke(dispatch.get(), info_.setApplication, DISPATCH_METHOD, {Variant(application)});
        } catch (const ComError& e) {
            // The control reports its own failures; the pane stays.
            zv::logTrace(0, kLogModule,
                         "Pane " + std::to_string(info_.pane) + ": the control refused the engine: " +
                             (e.description().isEmpty() ? zv::hresultText(e.hr()) : e.description().toUtf8()));
        }
    }
    accelerators_ = host_->queryControl<IControlWindow>();
    // Again after the host's own filter, so that this one sees the keys first.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    return true;
}

QSize CPaneDialog::sizeHint() const
{
    // Dialog units of the template's 8-point font: a quarter of the average
    // character width across, an eighth of the line height down.
    const QFontMetrics fm(font());
    const int charWidth = std::max(1, fm.averageCharWidth());
    const QSize byTemplate(info_.widthDlu * charWidth / 4 + 8, info_.heightDlu * fm.height() / 8);
    // Wider where the control needs more to show itself whole (its tab strip).
    return byTemplate.expandedTo(QSize(host_->sizeHint().width(), 0));
}

bool CPaneDialog::isFrameKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_F8 || key == Qt::Key_F9 || key == Qt::Key_F10) return true;
    if (!(event.modifiers() & Qt::ControlModifier)) return false;
    return key == Qt::Key_Tab || key == Qt::Key_N || key == Qt::Key_O || key == Qt::Key_S;
}

bool CPaneDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* w = watched && watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    if (!w || (w != this && !isAncestorOf(w)) || !keys_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isFrameKey(*key)) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, so that neither the control nor a shortcut takes it
        // before the key press comes back to this filter.
        key->accept();
        return true;
    }
    if (keys_->translateFrameAccelerator(*key) || keys_->translateViewAccelerator(*key)) {
        key->accept();
        return true;
    }
    return false;
}

}  // namespace zv::shell
