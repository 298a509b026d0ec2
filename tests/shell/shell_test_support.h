#pragma once
// What the desktop program's tests share: a window with its own settings
// file, waiting for the engine, and answering the window's alerts.

#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "shell/window_controller.h"

namespace tandrel::shell::testing {

QString example_project();
QString shell_data(const QString& name);

// A main window whose preferences live in `folder`.
std::unique_ptr<WindowController> make_window(const QTemporaryDir& folder);

// Waits (running the event loop) until the window's operation has ended;
// false after `timeout_ms`.
[[nodiscard]] bool wait_until_idle(const WindowController& window, int timeout_ms = 120000);

// The visible message box named `object_name`, waiting up to `timeout_ms`
// for it; null when none appeared.
QMessageBox* wait_for_message_box(const QString& object_name, int timeout_ms = 60000);

// The texts of a message box's buttons, in the order they are shown.
QStringList button_texts(const QMessageBox& box);

// Clicks the button of `box` whose text is `text`; false when there is none.
bool click_button(QMessageBox& box, const QString& text);

// Runs the command-line program with `arguments`; its exit status, or -1
// when it could not be run.
int run_cli(const QStringList& arguments);

QByteArray read_all(const QString& path);

}  // namespace tandrel::shell::testing
