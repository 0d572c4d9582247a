#include "findbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace zv::views {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), find_(new QLineEdit(this)), replace_(new QLineEdit(this)), line_(new QSpinBox(this)),
      findLabel_(new QLabel(tr("Find:"), this)), replaceLabel_(new QLabel(tr("Replace with:"), this)),
      lineLabel_(new QLabel(tr("Line:"), this)), note_(new QLabel(this)), next_(new QPushButton(tr("Next"), this)),
      previous_(new QPushButton(tr("Previous"), this)), replaceOne_(new QPushButton(tr("Replace"), this)),
      replaceAll_(new QPushButton(tr("Replace All"), this)), go_(new QPushButton(tr("Go"), this))
{
    setObjectName(QStringLiteral("findBar"));
    find_->setObjectName(QStringLiteral("findText"));
    replace_->setObjectName(QStringLiteral("replaceText"));
    line_->setObjectName(QStringLiteral("gotoLine"));
    note_->setObjectName(QStringLiteral("findNote"));
    next_->setObjectName(QStringLiteral("findNext"));
    replaceOne_->setObjectName(QStringLiteral("replaceOne"));
    replaceAll_->setObjectName(QStringLiteral("replaceAll"));
    go_->setObjectName(QStringLiteral("gotoGo"));
    line_->setRange(1, 1);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u00d7"));
    close->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{findLabel_, find_, next_, previous_, replaceLabel_, replace_,
                                                      replaceOne_, replaceAll_, lineLabel_, line_, go_, note_})
        layout->addWidget(w);
    layout->addStretch(1);
    layout->addWidget(close);

    connect(find_, &QLineEdit::returnPressed, this, [this] { emit findRequested(findText(), true); });
    connect(next_, &QPushButton::clicked, this, [this] { emit findRequested(findText(), true); });
    connect(previous_, &QPushButton::clicked, this, [this] { emit findRequested(findText(), false); });
    connect(replace_, &QLineEdit::returnPressed, this, [this] { emit replaceRequested(findText(), replaceText()); });
    connect(replaceOne_, &QPushButton::clicked, this, [this] { emit replaceRequested(findText(), replaceText()); });
    connect(replaceAll_, &QPushButton::clicked, this, [this] { emit replaceAllRequested(findText(), replaceText()); });
    connect(go_, &QPushButton::clicked, this, [this] { emit gotoRequested(line_->value()); });
    connect(line_, &QSpinBox::editingFinished, this, [this] {
        if (line_->hasFocus()) emit gotoRequested(line_->value());
    });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    hide();
}

void FindBar::open(Mode mode)
{
    mode_ = mode;
    const bool finding = mode != Mode::Goto;
    const bool replacing = mode == Mode::Replace;
    for (QWidget* w : std::initializer_list<QWidget*>{findLabel_, find_, next_, previous_}) w->setVisible(finding);
    for (QWidget* w : std::initializer_list<QWidget*>{replaceLabel_, replace_, replaceOne_, replaceAll_})
        w->setVisible(replacing);
    for (QWidget* w : std::initializer_list<QWidget*>{lineLabel_, line_, go_}) w->setVisible(!finding);
    note_->clear();
    show();
    QWidget* focus = finding ? static_cast<QWidget*>(find_) : static_cast<QWidget*>(line_);
    focus->setFocus();
    if (finding) find_->selectAll();
    else line_->selectAll();
}

QString FindBar::findText() const { return find_->text(); }
QString FindBar::replaceText() const { return replace_->text(); }

void FindBar::setMaximumLine(int lines) { line_->setMaximum(std::max(1, lines)); }

void FindBar::setNote(const QString& note) { note_->setText(note); }

void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        emit closed();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zv::views
