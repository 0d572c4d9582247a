#include "wbhost.h"

#include <QResizeEvent>
#include <QUrl>

#include "dialogpage.h"
#include "dialogview.h"

namespace zv::htmldialogs {

namespace {

// The host window keeps the browser over its whole area.
class HostWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
};

}  // namespace

QWidget* CWBHost::createWindow(QWidget* dialog, const QString& text)
{
    if (!window_) {
        window_ = new HostWindow(dialog);
        window_->setObjectName(text);
        window_->setGeometry(dialog->rect());
        window_->show();
    }
    return window_;
}

HRESULT CWBHost::Initialize()
{
    if (!window_ || view_) return E_FAIL;
    auto* view = new CDialogView(window_);
    auto* page = new CDialogPage(zv::WebScriptPage::profileForLevel(level_), view);
    page->setTrustedFolder(folder_);
    page->setExternal(external_.get());
    view->setPage(page);
    view->setGeometry(window_->rect());
    view->show();
    view_ = view;
    page_ = page;
    return S_OK;
}

HRESULT CWBHost::Navigate(const Bstr& sPath)
{
    if (!page_) return E_FAIL;
    page_->load(QUrl::fromLocalFile(QString::fromStdString(sPath.toUtf8())));
    return S_OK;
}

void CWBHost::destroy()
{
    delete page_.data();
    delete view_.data();
    delete window_.data();
}

void CWBHost::finalRelease()
{
    destroy();
    external_.reset();
}

}  // namespace zv::htmldialogs
