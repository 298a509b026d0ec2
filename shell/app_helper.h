#pragma once
// The application's helpers for the window controller: a window-modal sheet
// on a window, its end, the badge label and quitting. Qt 6.4 on Linux has no
// launcher badge, so the label is shown in the title of every window that
// set a base title here.

#include <QString>

class QDialog;
class QWidget;

namespace tandrel::shell {

// Shows `sheet` modal to `window` only, without waiting for it.
void app_begin_sheet(QDialog& sheet, QWidget& window);
// Closes a sheet begun with app_begin_sheet; nothing when it is not shown.
void app_end_sheet(QDialog& sheet);
// Sets the badge label; the empty text clears it.
void app_set_badge_label(const QString& text);
// The title of `window` without the badge or the program's name (empty for
// none); the badge and the name follow it.
void app_set_window_title(QWidget& window, const QString& title);
// Ends the application's event loop.
void app_terminate();

}  // namespace tandrel::shell
