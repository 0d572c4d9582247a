#pragma once
// CZVViewHelper: the frame's central window, which hosts the page view and
// passes it the frame's view commands.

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

    // ExecCommand(command, 0, in, out); on error 51 and an empty result.
    Variant Exec(LONG command, const Variant& in = Variant::missing());
    // QueryStatus answers 3, 7 or 11 (enabled) or 7 (checked); on error 52 and false.
    bool IsEnabled(LONG command);
    bool IsChecked(LONG command);
    // The view lets its page go (error 55: false). Without a view: true.
    bool CanClose();
    void ClosePage();  // error 56
    void Activate();   // Activate(1); error 57
    // Offers a key to the view's accelerator translation; true when it used it.
    bool TranslateAccelerator(const QKeyEvent& event);

private:
    bool queryStatus(LONG command, LONG* status);

    CZVFrameworkApp* app_ = nullptr;
    zv::ControlHost* host_;
    ComPtr<IZVView> view_;
    ComPtr<IControlWindow> accelerators_;
};

}  // namespace zv::shell
