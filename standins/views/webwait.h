#pragma once
// Runs a script in a page's application world and waits for its result. Used
// where a caller needs the page's answer before it returns (the engine asking
// for the page's text, the edit helper reading an element); never for
// QueryStatus, which answers from kept state. User input waits meanwhile.

#include <optional>

#include <QString>
#include <QVariant>

class QWebEnginePage;

namespace zv::views {

inline constexpr int kScriptWaitMs = 5000;

// None when the page did not answer in time or went away meanwhile.
std::optional<QVariant> runScriptAndWait(QWebEnginePage* page, const QString& script, int timeoutMs = kScriptWaitMs);
// A value as a script literal (JSON), so that text from anywhere reaches the page as data.
QString scriptLiteral(const QVariant& value);

}  // namespace zv::views
