#pragma once
// "Send e-mail to support": a message the user edits and sends in their own
// mail program, started through xdg-email.

#include <QString>

namespace zv::logger {

inline constexpr char kSupportSubject[] = "Zorvane Studio Bug report";

// Starts xdg-email with the subject, body and recipient; false (nothing
// happens) when xdg-email is not installed or the address is not one.
bool sendSupportMail(const QString& body, const QString& address);

}  // namespace zv::logger
