#pragma once
// tamsin::LookupList: the popup choice list a tree list opens under or over a
// value cell. The highlight follows the mouse and the arrow keys; a release or
// Enter chooses (lookupChosen), losing the focus closes (lookupClosed).

#include <QFont>
#include <QWidget>
#include <string>
#include <vector>

#include "properties/tamsin/notices.h"
#include "properties/tamsin/rules.h"

class QScrollBar;

namespace zv::properties::tamsin {

class LookupList : public QWidget {
    Q_OBJECT
public:
    explicit LookupList(QWidget* parent = nullptr);

    void setOwner(LookupListOwner* owner) { owner_ = owner; }
    void Clear();
    void addEntry(const std::string& text);
    void setInitial(int index);  // highlighted, current and in view when valid; call after placing it
    // Widens the list (keeping its right edge) to its widest entry, but never
    // past its parent's client width. Call after placing it.
    void fitWidth();
    void updateScrollBar();

    int currentIndex() const { return current_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }
    int highlighted() const { return highlighted_; }
    int firstShown() const { return first_; }
    const std::vector<std::string>& entries() const { return entries_; }

    // Input entry points (client coordinates).
    void mouseMoveAt(int x, int y);
    void pressAt(int x, int y);
    void releaseAt(int x, int y);
    void keyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void scrollBy(rules::ScrollCode code, int track = 0);
    // What losing the focus does, then hides: used when the list closes itself.
    void closeList();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void focusLost();
    void sizeLogic();
    int entryAt(int y) const;
    int pageRows() const;

    std::vector<std::string> entries_;
    LookupListOwner* owner_ = nullptr;
    int first_ = 0;
    int current_ = -1;
    int highlighted_ = -1;
    bool tracking_ = false;
    bool closing_ = false;
    QFont font_;
    QScrollBar* scrollBar_ = nullptr;
};

}  // namespace zv::properties::tamsin
