#pragma once
// The logger's window and dialog in Qt: opens the log window on the first entry
// (with a fresh system-information header), forgets it when the user closes it,
// and runs the options dialog modally.

#include <filesystem>

#include <QObject>
#include <QPointer>

#include "logpresenter.h"
#include "logwindow.h"

namespace zv::logger {

class CQtLogPresenter : public QObject, public LogPresenter {
    Q_OBJECT

public:
    // programDir: the folder of zvs and Logger.ini (the support address).
    explicit CQtLogPresenter(std::filesystem::path programDir, QObject* parent = nullptr);
    ~CQtLogPresenter() override;

    void addWindowEntry(const std::string& text, const std::string& module) override;
    void editOptions(LoggerSettings& settings) override;

    CLogWindow* window() const { return window_; }

signals:
    void windowOpened();
    void windowClosed();

private:
    std::filesystem::path programDir_;
    QPointer<CLogWindow> window_;
};

}  // namespace zv::logger
