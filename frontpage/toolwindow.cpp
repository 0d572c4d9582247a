#include "toolwindow.h"

#include <QCloseEvent>
#include <QPainter>

#include "workspacehost.h"

namespace zv::frontpage {

CToolWindow::CToolWindow(std::string tag, IWorkspaceHost* host, IToolWindowOwner* owner)
    : QWidget(nullptr), tag_(std::move(tag)), host_(host), owner_(owner)
{}

QWidget* CToolWindow::Create(QWidget* parent)
{
    // A tool window floats beside the host window. The workspace owns it, so the
    // host window is not made its Qt parent (that would delete it with the window).
    (void)parent;
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Dialog");
    resize(162, 274);  // 81 by 137 dialog units
    setEnabled(false);
    hide();
    return this;
}

bool CToolWindow::Adopt(QWidget* w)
{
    if (!w) return false;
    if (w->parentWidget() != this) w->setParent(this);
    w->setGeometry(rect());
    content_ = w;
    w->show();
    update();
    return true;
}

void CToolWindow::closeEvent(QCloseEvent* e)
{
    // The close button hides the window through its owner; it is never destroyed here.
    e->ignore();
    if (owner_) owner_->OnToolWindowClose(this);
}

void CToolWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (content_) content_->setGeometry(0, 0, width(), height());
}

void CToolWindow::paintEvent(QPaintEvent*)
{
    if (content_) return;
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.drawText(rect(), Qt::AlignCenter, QString::fromLatin1(kLoadingText));
}

void CToolWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (owner_) owner_->OnToolWindowShow(this, true);
}

void CToolWindow::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (owner_) owner_->OnToolWindowShow(this, false);
}

void CToolWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        activated_ = true;
        if (host_) host_->SetActivePane(this, true);
    }
}

}  // namespace zv::frontpage
