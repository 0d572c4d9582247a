/*
 * Builds a status bar with a stretched message label and two fixed labels on the right, for line
 * and column and for overtype. setShowPanes only hides or shows the two right labels, so their
 * texts and the message survive a switch. Pane numbers are mapped to labels in setPaneText and
 * paneText. The overtype label always reads OVR, and setOvertype lights it by enabling the label.
 */
#include "statusbar.h"

#include <QLabel>

#include "commandids.h"

namespace zv::shell {

ZVStatusBar::ZVStatusBar(QWidget* parent)
    : QStatusBar(parent), message_(new QLabel(this)), position_(new QLabel(this)), overtype_(new QLabel(this))
{
    // The object names come from the command ids, so code that looks widgets up by name can find
    // the bar and its panes.
    setObjectName(QStringLiteral("StatusBar%1").arg(kStatusBarId));
    message_->setObjectName(QStringLiteral("StatusPane59143"));
    position_->setObjectName(QStringLiteral("StatusPane59142"));
    overtype_->setObjectName(QStringLiteral("StatusPane59145"));
    // Plain text keeps any text from being read as rich text.
    message_->setTextFormat(Qt::PlainText);
    position_->setTextFormat(Qt::PlainText);
    overtype_->setTextFormat(Qt::PlainText);
    // The line-and-column pane is as wide as its widest usual text.
    position_->setMinimumWidth(position_->fontMetrics().horizontalAdvance(QStringLiteral("Ln 1, Col 1        ")));
    overtype_->setText(QStringLiteral("OVR"));
    // The 8 extra pixels leave a margin around OVR.
    overtype_->setMinimumWidth(overtype_->fontMetrics().horizontalAdvance(QStringLiteral("OVR")) + 8);
    overtype_->setAlignment(Qt::AlignCenter);
    // Starts unlit, drawn greyed until setOvertype(true).
    overtype_->setEnabled(false);
    // Stretch 1 gives the message label all spare width. The permanent widgets stay at the right
    // and are not covered by temporary messages.
    addWidget(message_, 1);
    addPermanentWidget(position_);
    addPermanentWidget(overtype_);
    // A new bar starts with only the message line.
    setShowPanes(false);
}

void ZVStatusBar::setShowPanes(bool panes)
{
    panes_ = panes;
    position_->setVisible(panes);
    overtype_->setVisible(panes);
}

void ZVStatusBar::setPaneText(int pane, const QString& text)
{
    switch (pane) {
    case kStatusMessage: message_->setText(text); break;
    case kStatusPosition: position_->setText(text); break;
    case kStatusOvertype: overtype_->setText(text); break;
    // Unknown pane numbers do nothing here, and paneText returns an empty string for them.
    default: break;
    }
}

QString ZVStatusBar::paneText(int pane) const
{
    switch (pane) {
    case kStatusMessage: return message_->text();
    case kStatusPosition: return position_->text();
    case kStatusOvertype: return overtype_->text();
    default: return {};
    }
}

QString ZVStatusBar::messageText() const { return message_->text(); }

void ZVStatusBar::setOvertype(bool on) { overtype_->setEnabled(on); }

}  // namespace zv::shell
