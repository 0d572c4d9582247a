#pragma once
// A floating tool window that adopts a pane's host widget as its only child.
// Closing it only tells its owner (which hides it); activation goes to the add-in.

#include <string>

#include <QPointer>
#include <QWidget>

namespace zv::frontpage {

class IWorkspaceHost;
class CToolWindow;

class IToolWindowOwner {
public:
    virtual void OnToolWindowClose(CToolWindow* frame) = 0;
    virtual void OnToolWindowShow(CToolWindow* frame, bool shown) = 0;

protected:
    ~IToolWindowOwner() = default;
};

class CToolWindow : public QWidget {
    Q_OBJECT

public:
    CToolWindow(std::string tag, IWorkspaceHost* host, IToolWindowOwner* owner);
    // Creates the window (hidden and disabled) over parent.
    QWidget* Create(QWidget* parent);
    const std::string& tag() const { return tag_; }
    bool activated() const { return activated_; }
    bool visibleInLayout() const { return visibleInLayout_; }
    void SetVisibleInLayout(bool v) { visibleInLayout_ = v; }
    // Takes w as the only child, sized to the client area; false when w is null.
    bool Adopt(QWidget* w);
    QWidget* content() const { return content_; }

    static constexpr const char* kLoadingText = "View is loading...";

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    std::string tag_;
    IWorkspaceHost* host_;
    IToolWindowOwner* owner_;
    bool activated_ = false;
    bool visibleInLayout_ = false;
    QPointer<QWidget> content_;
};

}  // namespace zv::frontpage
