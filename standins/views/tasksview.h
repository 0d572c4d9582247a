#pragma once
// ZVViews.ZVTasksViewCtrl: the messages view. It lists what the engine's
// messages window is told (information, warnings, errors) and follows it as
// messages are added or cleared.

#include <string>
#include <vector>

#include <QPointer>

#include "common/zvom.h"
#include "common/zvviews.h"
#include "platform/com/comobject.h"
#include "platform/com/sink.h"
#include "platform/control/controlwindowqt.h"

class QListWidget;

namespace zv::views {

class CZVTasksViewCtrl : public ComObject<CZVTasksViewCtrl, IZVTasksViewCtrl, ControlWindowImpl> {
public:
    HRESULT SetApplication(IUnknown* application) override;

    void finalRelease();

protected:
    QWidget* createControlWidget(QWidget* parent) override;
    bool translateKey(const QKeyEvent& event) override;

private:
    struct Message {
        LONG kind = zvMessageInfo;
        QString text;
    };

    HRESULT onEvent(DISPID id, std::vector<Variant>& args);
    void append(const Message& m);
    void clear();
    void copySelection();

    ComPtr<IZVMessagesWindow> window_;
    zv::EventConnection events_;
    std::vector<Message> messages_;
    QPointer<QListWidget> list_;
};

}  // namespace zv::views
