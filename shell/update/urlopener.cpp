#include "urlopener.h"

#include <QProcess>
#include <QString>

namespace zv::shell {

bool CXdgUrlOpener::open(const std::string& address)
{
    // Every address the shell opens starts with its scheme, so the opener never
    // takes it for an option.
    if (address.empty() || address.front() == '-') return false;
    return QProcess::startDetached(QString::fromStdString(program_), {QString::fromStdString(address)});
}

}  // namespace zv::shell
