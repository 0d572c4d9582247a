#include <QPointer>
#include <QPushButton>

#include "platform/com/connectionpoint.h"
#include "platform/com/module.h"
#include "platform/control/controlwindowqt.h"
#include "platform/scriptbridge/eventtableinfo.h"
#include "testobjects.h"

namespace zv::htmldialogs::test {
namespace {

class CTestCounter : public ComObject<CTestCounter, ITestCounter> {
public:
    HRESULT Add(LONG n, LONG* total) override
    {
        total_ += n;
        *total = total_;
        return S_OK;
    }
    HRESULT get_Name(Bstr* pVal) override
    {
        *pVal = name_;
        return S_OK;
    }
    HRESULT put_Name(const Bstr& newVal) override
    {
        name_ = newVal;
        return S_OK;
    }

private:
    LONG total_ = 0;
    Bstr name_ = Bstr(u"counter");
};

class CTestButton
    : public ComObject<CTestButton, ITestButton, ControlWindowImpl, ConnectionPointContainerImpl, IEventTableInfo> {
public:
    CTestButton() { addConnectionPoint(uuidof<_ITestButtonEvents>()); }

    HRESULT get_Caption(Bstr* pVal) override
    {
        *pVal = caption_;
        return S_OK;
    }
    HRESULT put_Caption(const Bstr& newVal) override
    {
        caption_ = newVal;
        if (button_) button_->setText(QString::fromStdU16String(caption_.str()));
        return S_OK;
    }
    HRESULT Click() override
    {
        fire(uuidof<_ITestButtonEvents>(), 1, {Variant(caption_)});
        return S_OK;
    }
    const DispatchTable* GetEventTable(REFIID events) override
    {
        return events == uuidof<_ITestButtonEvents>() ? &DispatchTableOf<_ITestButtonEvents>::get() : nullptr;
    }
    void finalRelease() { disconnectAll(); }

protected:
    QWidget* createControlWidget(QWidget* parent) override
    {
        button_ = new QPushButton(QString::fromStdU16String(caption_.str()), parent);
        button_->setObjectName(QStringLiteral("ZVDialogTestButton"));
        QObject::connect(button_, &QPushButton::clicked, [this] { Click(); });
        return button_;
    }

private:
    Bstr caption_ = Bstr(u"Press");
    QPointer<QPushButton> button_;
};

const zv::ClassInfo kClasses[] = {
    {CLSID_TestCounter, "ZVDialogTest", "Counter", "Counter Class", &zv::factoryFor<CTestCounter>,
     zv::kCreatableFromPages},
    {CLSID_TestSecret, "ZVDialogTest", "Secret", "Secret Class", &zv::factoryFor<CTestCounter>, zv::kNoFlags},
    {CLSID_TestButton, "ZVDialogTest", "Button", "Button Class", &zv::factoryFor<CTestButton>,
     zv::kControl | zv::kCreatableFromPages},
    {CLSID_TestLocked, "ZVDialogTest", "Locked", "Locked Class", &zv::factoryFor<CTestButton>, zv::kControl},
};

}  // namespace
}  // namespace zv::htmldialogs::test

ZV_MODULE(zv::htmldialogs::test::kClasses)
