#include "joindesignerctrl.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "canvaswidget.h"
#include "fields.h"
#include "platform/com/outparam.h"

namespace zv::joindesigner {

namespace {

// The toolbar's 16 by 15 buttons, drawn here rather than shipped as images.
QIcon toolIcon(int command)
{
    QPixmap pm(16, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    switch (command) {
    case cmdAddTable:
        p.fillRect(1, 2, 10, 10, Qt::white);
        p.drawRect(1, 2, 10, 10);
        p.fillRect(1, 2, 10, 3, QColor(0x0A, 0x24, 0x6A));
        p.fillRect(12, 6, 4, 2, QColor(0x00, 0x80, 0x00));
        p.fillRect(13, 5, 2, 4, QColor(0x00, 0x80, 0x00));
        break;
    case cmdEditLink:
        p.fillRect(3, 1, 10, 13, Qt::white);
        p.drawRect(3, 1, 10, 13);
        for (int y = 4; y < 13; y += 3) p.drawLine(5, y, 11, y);
        break;
    default:
        p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    }
    return QIcon(pm);
}

}  // namespace

// The control's window: the toolbar at the top, the canvas filling the rest.
class ControlWidget : public QWidget {
public:
    ControlWidget(CJoinDesignerCtrl* control, QWidget* parent) : QWidget(parent), control_(control)
    {
        setObjectName(QStringLiteral("joinDesigner"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* toolbar = new QToolBar(this);
        toolbar->setObjectName(QStringLiteral("toolbar"));
        toolbar->setIconSize(QSize(16, 15));
        auto add = [&](int command, const char* text, const char* name) {
            QAction* action = toolbar->addAction(toolIcon(command), QString::fromLatin1(text));
            action->setObjectName(QString::fromLatin1(name));
            action->setToolTip(QString::fromLatin1(text));
            action->setStatusTip(QString::fromLatin1(text));
            QObject::connect(action, &QAction::triggered, this, [this, command] { control_->runCommand(command); });
            return action;
        };
        add(cmdAddTable, "Add table", "addTable");
        control_->properties_ = add(cmdEditLink, "Properties", "properties");
        control_->delete_ = add(cmdDelete, "Delete", "delete");
        layout->addWidget(toolbar);
        layout->addWidget(new CanvasWidget(&control_->canvas(), this), 1);
        control_->updateToolbar();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The container sizing the control first: what was filled in before is no user's edit. Later
        // sizes (the page reflowing) must not hide the user's edits from the page.
        if (!control_->sized_ && !event->size().isEmpty()) {
            control_->sized_ = true;
            control_->modified_ = false;
        }
    }

private:
    CJoinDesignerCtrl* control_;
};

CJoinDesignerCtrl::CJoinDesignerCtrl() : canvas_(this) { addConnectionPoint(uuidof<_DJoinDesignerEvents>()); }

void CJoinDesignerCtrl::finalRelease()
{
    DestroyControlWindow();
    disconnectAll();
}

QWidget* CJoinDesignerCtrl::createControlWidget(QWidget* parent) { return new ControlWidget(this, parent); }

const DispatchTable* CJoinDesignerCtrl::GetEventTable(REFIID events)
{
    return events == uuidof<_DJoinDesignerEvents>() ? &DispatchTableOf<_DJoinDesignerEvents>::get() : nullptr;
}

void CJoinDesignerCtrl::fireEvent(DISPID id, std::vector<Variant> args)
{
    // A handler may release the host's last reference.
    ComPtr<IUnknown> keep(identity());
    fire(uuidof<_DJoinDesignerEvents>(), id, std::move(args));
}

void CJoinDesignerCtrl::updateToolbar()
{
    const bool any = canvas_.selectedTable() >= 0 || canvas_.selectedLink() >= 0;
    if (properties_) properties_->setEnabled(any);
    if (delete_) delete_->setEnabled(any);
}

void CJoinDesignerCtrl::runCommand(int command)
{
    if (command == cmdEditLink) {
        // Properties: of the selected table, then of the selected link.
        if (const int t = canvas_.selectedTable(); t >= 0)
            fireEvent(dispid::OnQueryTableProperties, {Variant(canvas_.table(t)->dispatch())});
        if (const int l = canvas_.selectedLink(); l >= 0)
            fireEvent(dispid::OnQueryLinkProperties, {Variant(int32_t(l))});
        return;
    }
    canvas_.runCommand(command);
}

HRESULT CJoinDesignerCtrl::get_Modified(VARIANT_BOOL* pVal)
{
    return zv::copyOut(modified_ ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

HRESULT CJoinDesignerCtrl::put_Modified(VARIANT_BOOL newVal)
{
    modified_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT CJoinDesignerCtrl::GetTablesCount(LONG* pCount) { return zv::copyOut(canvas_.tableCount(), pCount); }

HRESULT CJoinDesignerCtrl::GetLinksCount(LONG* pCount) { return zv::copyOut(canvas_.linkCount(), pCount); }

HRESULT CJoinDesignerCtrl::GetLink(LONG nIndex, IDispatch** ppLink)
{
    if (!ppLink) return E_POINTER;
    *ppLink = nullptr;
    if (nIndex < 0 || nIndex >= canvas_.linkCount()) return raiseError(kJoinErrInvalidIndex);
    *ppLink = canvas_.link(nIndex)->dispatch();
    (*ppLink)->AddRef();
    return S_OK;
}

HRESULT CJoinDesignerCtrl::GetTable(LONG nIndex, IDispatch** ppTable)
{
    if (!ppTable) return E_POINTER;
    *ppTable = nullptr;
    if (nIndex < 0 || nIndex >= canvas_.tableCount()) return raiseError(kJoinErrInvalidIndex);
    *ppTable = canvas_.table(nIndex)->dispatch();
    (*ppTable)->AddRef();
    return S_OK;
}

HRESULT CJoinDesignerCtrl::AddTable(const Bstr& sName, const Bstr& sAlias, LONG x, LONG y, LONG cx, LONG cy,
                                    const Bstr& sCondition, IDispatch** ppTable)
{
    if (ppTable) *ppTable = nullptr;
    ComPtr<CViewWnd> table;
    HRESULT hr = canvas_.addTable(sName, sAlias, x, y, cx, cy, sCondition, &table);
    if (FAILED(hr)) return hr;
    if (ppTable) {
        *ppTable = table->dispatch();
        (*ppTable)->AddRef();
    }
    return S_OK;
}

HRESULT CJoinDesignerCtrl::AddLink(IDispatch* pLeft, const Bstr& sLeft, IDispatch* pRight, const Bstr& sRight,
                                   LONG nType, const Bstr& sCondition, IDispatch** ppLink)
{
    if (ppLink) *ppLink = nullptr;
    ComPtr<CWndLink> link;
    HRESULT hr = canvas_.addLink(pLeft, sLeft, pRight, sRight, nType, sCondition, &link);
    if (FAILED(hr)) return hr;
    if (ppLink) {
        *ppLink = link->dispatch();
        (*ppLink)->AddRef();
    }
    return S_OK;
}

HRESULT CJoinDesignerCtrl::OnKey(LONG nChar)
{
    if (nChar == 46) canvas_.deleteSelection();
    return S_OK;
}

}  // namespace zv::joindesigner
