// tandrel-app: the launcher. It starts the host layer, which holds the window
// controller, and then runs the application's event loop until the
// application is told to end.
#include <QApplication>
#include <QIcon>
#include <QStringList>

#include "shell/host_layer.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Tandrel"));
  QApplication::setApplicationName(QStringLiteral("tandrel-app"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tandrel"));
  QApplication::setApplicationVersion(QStringLiteral(TANDREL_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tandrel-app"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tandrel/tandrel-app.svg")));

  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  const tandrel::shell::HostLayer host_layer(arguments);
  return QApplication::exec();
}
