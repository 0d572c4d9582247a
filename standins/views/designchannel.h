#pragma once
// The object the design sheet's page script talks to through the web channel:
// it says when a document is ready and reports the editing state.

#include <QObject>
#include <QVariantMap>

namespace zv::views {

class DesignChannel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void ready(int generation) { emit documentReady(generation); }
    void report(const QVariantMap& state) { emit stateReported(state); }

signals:
    void documentReady(int generation);
    void stateReported(const QVariantMap& state);
};

}  // namespace zv::views
