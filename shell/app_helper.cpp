/*
 * Shows and ends window-modal sheets, and composes window titles from two Qt dynamic properties: a
 * base title on each window and a badge label on the application. Changing either property
 * rebuilds the affected titles from both.
 */
#include "shell/app_helper.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace tandrel::shell {
namespace {

constexpr const char* badge_property = "tandrelBadgeLabel";
constexpr const char* title_property = "tandrelBaseTitle";

// "dailies.xml — Opening — Tandrel": the program's name once, at the end,
// where the desktop would add it.
void show_title(QWidget& window) {
  QStringList parts;
  for (const QString& part :
       {window.property(title_property).toString(), qApp->property(badge_property).toString()}) {
    if (!part.isEmpty()) {
      parts << part;
    }
  }
  parts << QObject::tr("Tandrel");
  window.setWindowTitle(parts.join(QStringLiteral(" \u2014 ")));
}

}  // namespace

void app_begin_sheet(QDialog& sheet, QWidget& window) {
  if (sheet.parentWidget() != &window) {
    // setParent replaces the window flags, so the sheet's own are passed along with Qt::Sheet.
    sheet.setParent(&window, sheet.windowFlags() | Qt::Sheet);
  }
  sheet.setWindowModality(Qt::WindowModal);
  sheet.open();
}

void app_end_sheet(QDialog& sheet) {
  if (sheet.isVisible()) {
    sheet.done(QDialog::Accepted);
  }
}

void app_set_badge_label(const QString& text) {
  qApp->setProperty(badge_property, text);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Only windows given a base title here are rewritten. An empty base title is still a valid
    // property, so such a window shows the badge too.
    if (window->property(title_property).isValid()) {
      show_title(*window);
    }
  }
}

void app_set_window_title(QWidget& window, const QString& title) {
  window.setProperty(title_property, title);
  show_title(window);
}

void app_terminate() {
  QCoreApplication::quit();
}

}  // namespace tandrel::shell
