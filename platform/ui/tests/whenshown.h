#pragma once
// Modal dialogs under the offscreen platform: a timer finds the dialog a call
// opened and acts on it as a user would.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace zv::test {

// Acts on the first modal dialog of type D that shows up; rejects whatever is
// open after a generous deadline so that a broken test fails instead of hanging.
template <class D> void whenShown(std::function<void(D*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(d);
        } else if (clock->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible()) dlg->reject();
        }
    });
    timer->start();
}

}  // namespace zv::test
