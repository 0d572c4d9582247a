#pragma once
// A small host for the three view controls, the way the shell and the add-in
// host them: each created by its ProgID inside a control host and handed the
// engine's application. The code files view follows the page the engine shows.

#include <QWidget>

#include "common/zvom.h"
#include "common/zvviews.h"
#include "platform/com/comptr.h"
#include "platform/com/sink.h"
#include "platform/control/controlhost.h"

namespace zv::views {

class DemoHost : public QWidget {
    Q_OBJECT

public:
    explicit DemoHost(QWidget* parent = nullptr);
    ~DemoHost() override;

    // Creates the controls and hands them app; false (with why) when one cannot be made.
    bool start(IZVApplication* app, QString* why = nullptr);
    void stop();

    zv::ControlHost* pageHost() const { return page_; }
    zv::ControlHost* messagesHost() const { return messages_; }
    zv::ControlHost* codeHost() const { return code_; }
    ComPtr<IZVView> pageView() const;
    ComPtr<ICodeFilesView> codeView() const;

private:
    zv::ControlHost* page_;
    zv::ControlHost* messages_;
    zv::ControlHost* code_;
    ComPtr<IZVApplication> app_;
    zv::EventConnection showEvents_;
};

}  // namespace zv::views
