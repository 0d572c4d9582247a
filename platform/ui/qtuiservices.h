#pragma once
// The Qt implementation of the user-interface services: QMessageBox with the
// box's buttons, icon and default button, QFileDialog, QColorDialog and
// QFontDialog. Owners are QWidget* passed as void*; a null owner means
// QApplication::activeWindow(). Calls from other threads run on the GUI thread
// (the caller waits). Without a QApplication the console fallback answers.

#include "platform/ui/uiservices.h"

class QWidget;

namespace zv::ui {

// Installs the Qt implementation for the rest of the process (a Qt program does
// it at start-up, after creating its QApplication).
void installQtServices();

// The Qt implementation itself, for code that wants it without installing it.
UiServices* qtServices();

// Window handles of this layer and Qt widgets.
inline void* windowHandle(QWidget* w) { return static_cast<void*>(w); }
inline QWidget* widgetOf(void* handle) { return static_cast<QWidget*>(handle); }

}  // namespace zv::ui
