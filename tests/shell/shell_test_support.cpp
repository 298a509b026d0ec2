/*
 * Support for the desktop tests, built around the Qt event loop: both waits go through
 * QTest::qWaitFor, which keeps delivering events while it polls, so operations and alerts can move
 * on in the meantime. A test makes a window, starts an operation, waits for idle or for a named
 * alert, and answers the alert by its button's text. Files the window saved can then be compared
 * with those of the command-line program.
 */
#include "tests/shell/shell_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace tandrel::shell::testing {

QString example_project() {
  return QStringLiteral(TANDREL_SOURCE_DIR "/examples/dailies/dailies.xml");
}

QString shell_data(const QString& name) {
  return QStringLiteral(TANDREL_TEST_DATA_DIR "/shell/") + name;
}

std::unique_ptr<WindowController> make_window(const QTemporaryDir& folder) {
  auto settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")),
                                              QSettings::IniFormat);
  auto window = std::make_unique<WindowController>(std::move(settings));
  window->resize(1280, 800);
  window->show();
  return window;
}

bool wait_until_idle(const WindowController& window, int timeout_ms) {
  return QTest::qWaitFor([&] { return !window.busy(); }, timeout_ms);
}

QMessageBox* wait_for_message_box(const QString& object_name, int timeout_ms) {
  QMessageBox* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          auto* box = qobject_cast<QMessageBox*>(widget);
          // A box that exists but is not shown yet, or one with another name, keeps the wait
          // going.
          if (box != nullptr && box->isVisible() && box->objectName() == object_name) {
            found = box;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return found;
}

QStringList button_texts(const QMessageBox& box) {
  QStringList texts;
  const auto* row = box.findChild<QDialogButtonBox*>();
  if (row == nullptr) {
    return texts;
  }
  QList<QAbstractButton*> buttons = row->buttons();
  // Screen position decides the order: buttons at x 90 and x 10 are listed as 10, 90.
  std::sort(buttons.begin(), buttons.end(),
            [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
  for (const QAbstractButton* button : buttons) {
    texts << button->text();
  }
  return texts;
}

bool click_button(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) {
      button->click();
      return true;
    }
  }
  return false;
}

int run_cli(const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(QStringLiteral(TANDREL_CLI_PATH), arguments);
  // A failed start, a crash and a run of more than 120 seconds all give -1.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
    return -1;
  }
  return process.exitCode();
}

QByteArray read_all(const QString& path) {
  QFile file(path);
  // An unreadable file gives the same empty array as an empty file, so callers that compare two
  // files need a check for content too.
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return file.readAll();
}

}  // namespace tandrel::shell::testing
