#include "gotolinedialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editorrules.h"

namespace zv::editor {

GoToLineDialog::GoToLineDialog(int line, std::function<void()> message, QWidget* parent)
    : QDialog(parent), message_(std::move(message)), line_(line)
{
    setWindowTitle(tr("Go To Line"));
    edit_ = new QLineEdit(QString::number(line), this);
    edit_->setObjectName(QStringLiteral("lineEdit"));
    edit_->selectAll();
    edit_->installEventFilter(this);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    // The dialog's own English texts, as its labels: Qt's standard buttons would speak the interface language.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToLineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Enter line number"), this));
    layout->addWidget(edit_);
    layout->addWidget(rule);
    layout->addWidget(buttons);
}

bool GoToLineDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // A typed character that is no digit goes nowhere (control characters are editing keys).
        if (!command && !text.isEmpty() && text[0].isPrint()) {
            for (QChar c : text)
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GoToLineDialog::accept()
{
    GoToInput in = parseGoToLine(edit_->text());
    switch (in.kind) {
    case GoToInput::Empty: return;
    case GoToInput::Invalid:
        if (message_) message_();
        return;
    case GoToInput::Number:
        line_ = in.number;
        QDialog::accept();
        return;
    }
}

}  // namespace zv::editor
