#pragma once
// CZVViewHelper: the frame's central window, which hosts the page view and
// passes it the keys of its accelerators. The view's calls go through
// CViewCalls (commands/viewcalls.h) over a CZVViewPort.

#include <QFrame>

#include "common/zvviews.h"
#include "platform/com/comptr.h"
#include "platform/control/controlwindow.h"

class QKeyEvent;

namespace zv {
class ControlHost;
}

namespace zv::shell {

class CZVFrameworkApp;

class CZVViewHelper : public QFrame {
    Q_OBJECT

public:
    enum class Created {
        Yes,
        NotInstalled,  // the page view's class is not registered: an empty view, the shell goes on
        No,
    };

    explicit CZVViewHelper(QWidget* parent = nullptr);
    ~CZVViewHelper() override;

    // Creates the page view, hands it the engine and keeps its interfaces.
    // Logs 46 (not created), 47 (no IZVView), 49 (no accelerator hook); a raised
    // error is reported with 50. Every failure but a missing class answers No.
    Created Create(CZVFrameworkApp& app);
    // Releases the view and its window.
    void Destroy();

    bool hasView() const { return view_ != nullptr; }
    IZVView* view() const { return view_.get(); }

    // Offers a key to the view's accelerator translation; true when it used it.
    bool TranslateAccelerator(const QKeyEvent& event);

private:
    zv::ControlHost* host_;
    ComPtr<IZVView> view_;
    ComPtr<IControlWindow> accelerators_;
};

}  // namespace zv::shell
