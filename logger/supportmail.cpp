#include "supportmail.h"

#include <QProcess>
#include <QStandardPaths>

namespace zv::logger {

bool sendSupportMail(const QString& body, const QString& address)
{
    // The address comes from the installation's files: it must not pass for an option.
    if (address.isEmpty() || address.startsWith(u'-') || !address.contains(u'@')) return false;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) return false;
    const QStringList args = {QStringLiteral("--utf8"),
                              QStringLiteral("--subject"),
                              QString::fromUtf8(kSupportSubject),
                              QStringLiteral("--body"),
                              body,
                              address};
    return QProcess::startDetached(program, args);
}

}  // namespace zv::logger
