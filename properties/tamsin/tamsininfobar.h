#pragma once
// tamsin::TamsinInfoBar: the caption bar above a pane: bold text, with an
// optional 16 by 16 icon in front of it (the icon belongs to the caller).

#include <QFont>
#include <QIcon>
#include <QWidget>
#include <string>

namespace zv::properties::tamsin {

class TamsinInfoBar : public QWidget {
    Q_OBJECT
public:
    explicit TamsinInfoBar(QWidget* parent = nullptr);

    void SetText(const std::string& text);
    void SetIcon(const QIcon& icon);
    void ShowIcon(bool show) { showIcon_ = show; }  // takes effect at the next paint
    void Clear();

    const std::string& text() const { return text_; }
    const QIcon& icon() const { return icon_; }
    int textX() const;  // where the text starts

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    QIcon icon_;
    bool showIcon_ = false;
    QFont bold_;
};

}  // namespace zv::properties::tamsin
