#include "optionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "logwindow.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtuiservices.h"

namespace zv::logger {

CLoggerOptionsDialog::CLoggerOptionsDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Logger Options"));
    setModal(true);

    showInWindow_ = new QCheckBox(QStringLiteral("Show in window"), this);
    showInWindow_->setObjectName(QStringLiteral("showInWindow"));
    writeToFile_ = new QCheckBox(QStringLiteral("Write to file"), this);
    writeToFile_->setObjectName(QStringLiteral("writeToFile"));

    // Sending to a log server has no function: the controls are there, disabled.
    auto* sendToServer = new QCheckBox(QStringLiteral("Send to server"), this);
    sendToServer->setEnabled(false);
    auto* addressLabel = new QLabel(QStringLiteral("Address:"), this);
    addressLabel->setEnabled(false);
    auto* address = new QLineEdit(this);
    address->setEnabled(false);
    auto* portLabel = new QLabel(QStringLiteral("Port:"), this);
    portLabel->setEnabled(false);
    auto* port = new QSpinBox(this);
    port->setRange(0, 65535);
    port->setEnabled(false);

    level_ = new QComboBox(this);
    level_->setObjectName(QStringLiteral("debugLevel"));
    for (const char* name : kLevelNames) level_->addItem(QString::fromUtf8(name));
    auto* levelLabel = new QLabel(QStringLiteral("Debug level:"), this);
    levelLabel->setBuddy(level_);

    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("path"));
    path_->setMaxLength(kMaxLogPath);
    auto* pathLabel = new QLabel(QStringLiteral("Path:"), this);
    pathLabel->setBuddy(path_);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CLoggerOptionsDialog::browseForFolder);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(showInWindow_, 0, 0, 1, 4);
    grid->addWidget(writeToFile_, 1, 0, 1, 4);
    grid->addWidget(sendToServer, 2, 0, 1, 4);
    grid->addWidget(addressLabel, 3, 0);
    grid->addWidget(address, 3, 1);
    grid->addWidget(portLabel, 3, 2);
    grid->addWidget(port, 3, 3);
    grid->addWidget(levelLabel, 4, 0);
    grid->addWidget(level_, 4, 1, 1, 3);
    grid->addWidget(pathLabel, 5, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(browse);
    grid->addLayout(pathRow, 5, 1, 1, 3);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);

    resize(dialogUnitsToPixels(this, 195, 119).expandedTo(sizeHint()));
}

void CLoggerOptionsDialog::setChoice(const OptionsChoice& c)
{
    showInWindow_->setChecked(c.showInWindow);
    writeToFile_->setChecked(c.writeToFile);
    // A stored folder longer than the edit's limit must not be cut by showing it.
    path_->setMaxLength(std::max<int>(kMaxLogPath, static_cast<int>(c.path.size())));
    path_->setText(QString::fromStdString(c.path));
    level_->setCurrentIndex(c.levelIndex >= 0 && c.levelIndex < level_->count() ? c.levelIndex : -1);
}

OptionsChoice CLoggerOptionsDialog::choice() const
{
    OptionsChoice c;
    c.showInWindow = showInWindow_->isChecked();
    c.writeToFile = writeToFile_->isChecked();
    c.path = path_->text().toStdString();
    c.levelIndex = level_->currentIndex();
    return c;
}

void CLoggerOptionsDialog::browseForFolder()
{
    auto folder = ui::browseForFolder(ui::windowHandle(this), "", path_->text().toStdString());
    if (folder) path_->setText(QString::fromStdString(*folder));
}

}  // namespace zv::logger
