#pragma once
// The key handling of the toolbar's combo and edit boxes: editing keys stay in
// the box instead of reaching the frame's accelerators, Ctrl+A selects the
// whole text and Enter notifies the frame with the box's control number.

#include <QObject>

class QLineEdit;

namespace zv::shell {

class CBoxKeyFilter : public QObject {
    Q_OBJECT
public:
    CBoxKeyFilter(QLineEdit* edit, int control);

signals:
    void notify(int control, int notification);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    int control_;
};

}  // namespace zv::shell
