#pragma once
// ZVStatusBar: the message line, stretched, and two panes (line and column,
// overtype) that are shown only while the active page is edited as text. The
// message line keeps its text when the panes come and go.

#include <QStatusBar>

class QLabel;

namespace zv::shell {

class ZVStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit ZVStatusBar(QWidget* parent = nullptr);

    // Three panes (true) or the one simple pane (false).
    void setShowPanes(bool panes);
    bool showsPanes() const { return panes_; }

    // The text of pane 0 (the message line), 1 (line and column) or 2 (overtype);
    // other numbers are ignored.
    void setPaneText(int pane, const QString& text);
    QString paneText(int pane) const;
    QString messageText() const;
    // Lights the overtype pane.
    void setOvertype(bool on);

private:
    QLabel* message_;
    QLabel* position_;
    QLabel* overtype_;
    bool panes_ = false;
};

}  // namespace zv::shell
