#pragma once
// The browser view of a dialog: the browser's own context menu only on text
// fields and the other form controls that are not buttons.

#include <QWebEngineView>

namespace zv::htmldialogs {

class CDialogView : public QWebEngineView {
    Q_OBJECT

public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace zv::htmldialogs
