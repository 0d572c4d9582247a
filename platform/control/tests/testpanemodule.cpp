/*
 * Builds the module the tests load: CTestPane shows a QLabel, claims only F2 and relabels the
 * label when it gets it; kClasses lists it for ZV_MODULE with its CLSID, ProgID parts and
 * zv::kControl.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include "platform/com/module.h"
#include "platform/control/controlwindowqt.h"
#include "testpane.h"

namespace {

class CTestPane : public ComObject<CTestPane, ControlWindowImpl> {
protected:
    QWidget* createControlWidget(QWidget* parent) override
    {
        label_ = new QLabel("Test pane", parent);
        return label_;
    }
    bool translateKey(const QKeyEvent& e) override
    {
        if (e.key() != Qt::Key_F2) return false;
        label_->setText("F2");
        return true;
    }

private:
    // A QPointer, since the host may delete the label while the control lives.
    QPointer<QLabel> label_;
};

const zv::ClassInfo kClasses[] = {
    {CLSID_TestPane, "ZVTestPane", "Pane", "Test pane", &zv::factoryFor<CTestPane>, zv::kControl},
};

}  // namespace

ZV_MODULE(kClasses)
